#pragma once

class WindowRegistry;

// The payment statistics and the business analysis of the report centre.
void registerPaymentStatisticsWindows(WindowRegistry &registry);
