#pragma once

class WindowRegistry;

// Registers the password dialog and the operator list.
void registerAccessWindows(WindowRegistry &registry);
