#pragma once

class WindowRegistry;

// Registers the notices, receipts and arrears queries with the main
// window's actions "缴费通知单", "交费收款单" and "个人欠费查询".
void registerQueryWindows(WindowRegistry &registry);
