#include "bench/benchcases.h"

#include "bench/billingcase.h"

QList<BenchCase> benchCases()
{
    return {
        {QStringLiteral("billing an area"), billingAnArea},
    };
}
