#pragma once

class WindowRegistry;

// Registers the prepayment list with the main window's action "预收款管理".
void registerPrepaymentWindows(WindowRegistry &registry);
