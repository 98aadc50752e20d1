#pragma once

class WindowRegistry;

// Registers the payable-fee window with the action "生成物业费".
void registerPayableFeeWindows(WindowRegistry &registry);
