#pragma once

class WindowRegistry;

// The cash desk among the main window's functions ("收取物业费").
void registerCashDeskWindows(WindowRegistry &registry);
