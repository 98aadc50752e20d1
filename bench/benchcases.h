#pragma once

#include "bench/benchcase.h"

#include <QList>

// Every case velbench knows, in the order they run.
QList<BenchCase> benchCases();
