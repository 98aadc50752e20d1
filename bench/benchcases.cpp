#include "bench/benchcases.h"

#include "bench/billingcase.h"
#include "bench/paymentcase.h"
#include "bench/statisticscase.h"

QList<BenchCase> benchCases()
{
    return {
        {QStringLiteral("billing an area"), billingAnArea},
        {QStringLiteral("payment of 12 records"), paymentOfTwelveRecords},
        {QStringLiteral("payable-fee statistics by area"), payableFeesByArea},
        {QStringLiteral("payment summary by area"), paymentsByArea},
    };
}
