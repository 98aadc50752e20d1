#pragma once

#include "bench/benchcase.h"

// Billing the generated area for the month after its last billed one with a
// by-usage fee item, whose previous readings are stored for every house.
// Ours: the ledger generation, its rows appended to a pending batch of
// payable-fee records with their field rules, and the batch written. Bare:
// one query for the houses with their previous readings and one prepared
// insert per row, in one transaction.
CaseResult billingAnArea(BenchContext &context);
