#pragma once

class QWidget;
class WindowRegistry;

// Registers the company information, the backup window, the data clearing,
// the household import, the current settings and the code lists, and the compaction command.
void registerMaintenanceWindows(WindowRegistry &registry);

// "压缩修复": compacts the database in the background and says how it went.
void compactDatabase(QWidget *owner);
