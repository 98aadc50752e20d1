#pragma once

#include <QStringList>

// A window's list written to a file without a display, for the command line:
//   velmora --export WINDOW --out FILE.xlsx|FILE.pdf
//           --operator NAME (--password-stdin | --password-file PATH) [--config PATH]
// WINDOW is a window class or object name (TfrmWYQKbillTJ) or its action
// (Action403). The operator logs in (ScriptLogin), and the window, which the
// operator's permissions must include, opens in its session (its areas) with
// its default criteria (a statistics window runs its "查询"); .xlsx is its
// "导出", .pdf its first print layout rendered to the file.
class HeadlessExport {
public:
    static const int kNotAllowed = 4;
    // The exit code: 0 written, 2 bad arguments or no such window, 1 failed,
    // kNotAllowed not logged in or the window not permitted.
    static int run(const QStringList &arguments, const QString &configPath);
};
