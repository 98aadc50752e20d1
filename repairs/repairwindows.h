#pragma once

class WindowRegistry;

// The windows of repairs and spare parts: the repair list, the parts store
// and their statistics.
void registerRepairWindows(WindowRegistry &registry);
