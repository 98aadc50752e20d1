/*
 * Lists every case velbench runs, in run order, each with the name printed in the report, the
 * function that runs it and the target shown beside it.
 */
#include "bench/benchcases.h"

#include "bench/billingcase.h"
#include "bench/connectcase.h"
#include "bench/importcase.h"
#include "bench/loadcase.h"
#include "bench/paymentcase.h"
#include "bench/statisticscase.h"
#include "bench/windowcases.h"

QList<BenchCase> benchCases()
{
    // An entry with no third value takes the BenchCase default target, "ratio <= 2". The order of
    // this list is the order of the report and of the runs, so a new case goes in where its line
    // should appear.
    return {
        {QStringLiteral("connecting, to the first query"), connectingToTheFirstQuery, QStringLiteral("< 200 ms")},
        {QStringLiteral("billing an area"), billingAnArea},
        {QStringLiteral("payment of 12 records"), paymentOfTwelveRecords, QStringLiteral("ratio <= 1.5")},
        {QStringLiteral("payable-fee statistics by area"), payableFeesByArea, QStringLiteral("ratio <= 1.5")},
        {QStringLiteral("payment summary by area"), paymentsByArea, QStringLiteral("ratio <= 1.5")},
        {QStringLiteral("house list, first rows"), houseListFirstRows},
        {QStringLiteral("payable-fee list, first rows"), payableFeeListFirstRows},
        {QStringLiteral("preview of 20,000 rows, first page"), printPreviewFirstPage, QStringLiteral("< 1000 ms")},
        {QStringLiteral("preview of 20,000 rows, memory"), printPreviewMemory, QStringLiteral("< 200 MB")},
        {QStringLiteral("export of 20,000 rows to .xlsx"), exportOfTheLongList, QStringLiteral("< 3000 ms")},
        {QStringLiteral("start to the login dialog"), startToLoginDialog, QStringLiteral("< 500 ms")},
        {QStringLiteral("payable-fee window, memory"), payableFeeWindowMemory, QStringLiteral("< 200 MB")},
        {QStringLiteral("import 10,000 households from .xlsx"), importOfHouseholds, QStringLiteral("ratio <= 3")},
        {QStringLiteral("load of 8 workstations, payments"), loadOfEightWorkstations, QStringLiteral("no errors")},
        {QStringLiteral("8 cash desks, payments only"), paymentsOfEightCashDesks, QStringLiteral(">= 20 pay/s at 20 ms")},
    };
}
