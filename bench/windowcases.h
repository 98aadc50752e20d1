#pragma once

#include "bench/benchcase.h"

// The cases a user feels at the screen: a list window until its first rows
// show, a long list's print preview until its first page, its export, the
// start of the client until the login dialog and the memory the client holds.
// They open the real windows (without a display) as the "admin" operator.
CaseResult houseListFirstRows(BenchContext &context);
CaseResult payableFeeListFirstRows(BenchContext &context);
CaseResult printPreviewFirstPage(BenchContext &context);
CaseResult printPreviewMemory(BenchContext &context);
CaseResult exportOfTheLongList(BenchContext &context);
CaseResult startToLoginDialog(BenchContext &context);
CaseResult payableFeeWindowMemory(BenchContext &context);

// velbench started by one of these cases as a fresh process of its own
// ("--child print|fee-window --config PATH"), so that its memory is the
// client's alone; prints "rss <MB>", its peak resident memory, and returns the exit code.
int runBenchChild(const QString &mode, const QString &configPath);
