#pragma once

#include "bench/benchcase.h"

// The household import of 10,000 rows from an .xlsx written beforehand with
// every column of the shipped mapping. Ours: the workbook read, the result
// built, every value converted and the rows written as the import wizard
// does (sheets::Workbook, TableImport). Bare: one prepared insert of the same
// rows, already typed, in one transaction.
CaseResult importOfHouseholds(BenchContext &context);
