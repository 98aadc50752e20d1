#pragma once

#include "bench/benchcase.h"

// A workstation connecting, up to the answer of its first statement. Ours:
// db::openConnection, with the session's settings and scratch tables, then
// the first query. Bare: the driver's own open and the same query.
CaseResult connectingToTheFirstQuery(BenchContext &context);
