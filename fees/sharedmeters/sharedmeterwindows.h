#pragma once

class WindowRegistry;

// Registers the shared-meter window ("公摊费用设置") and the shared-fee
// window ("生成公摊费").
void registerSharedMeterWindows(WindowRegistry &registry);
