#include "bench/benchcases.h"

#include "bench/billingcase.h"
#include "bench/paymentcase.h"

QList<BenchCase> benchCases()
{
    return {
        {QStringLiteral("billing an area"), billingAnArea},
        {QStringLiteral("payment of 12 records"), paymentOfTwelveRecords},
    };
}
