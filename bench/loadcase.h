#pragma once

#include "bench/benchcase.h"

// Eight workstations on a demonstration estate of its own at once for 30 s
// (PostgreSQL only): each is the load test's client program (loadclient),
// doing the office's mix through the windows' rules. Ours: the payments per
// second the eight held, with every client free of errors and the money and
// the stock reconciled afterwards; the totals go to the error output.
CaseResult loadOfEightWorkstations(BenchContext &context);

// The same with eight cash desks that only take payments: how many payments
// a second the company's server holds, the receipt-number lock being the
// one thing they all wait for.
CaseResult paymentsOfEightCashDesks(BenchContext &context);
