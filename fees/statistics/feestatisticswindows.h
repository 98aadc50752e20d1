#pragma once

class WindowRegistry;

// The payable-fee statistics of the main window's report centre.
void registerFeeStatisticsWindows(WindowRegistry &registry);
