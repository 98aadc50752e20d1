#pragma once

#include "bench/benchcase.h"

// A cashier's payment of twelve fee records of one household, in a database
// as large as the estate billed (with --houses 10000 --months 20 a million
// payable-fee records). Ours: collection::Payments::take, the whole payment
// as the cash desk stores it. Bare: the twelve conditional updates, the
// receipt row and the money-trail line, in one transaction.
CaseResult paymentOfTwelveRecords(BenchContext &context);
