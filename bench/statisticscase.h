#pragma once

#include "bench/benchcase.h"

// The fee statistics per area over every payable-fee record of the estate
// (with --houses 10000 --months 20 a million). Ours: the cross table of the
// statistics windows, filled stage by stage in the connection's tempFYrec
// and read back. Bare: one hand-written GROUP BY giving the same figures.
CaseResult payableFeesByArea(BenchContext &context);   // every record, paid or not
CaseResult paymentsByArea(BenchContext &context);      // the paid records with their receipts
