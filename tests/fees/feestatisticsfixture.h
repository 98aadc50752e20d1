/*
 * Builds the fee-statistics estate straight into the test database using the estate fixture's
 * insert helpers. build() first writes the fee items, areas, houses and records, and then settles
 * three receipts. addRecord and pay both look the house up in T_FCinfo and copy its area,
 * building, room code and owner into the rows they write, so the house must exist before either is
 * called. Failures show in what comes back: addRecord returns 0 for an unknown house, and a
 * payment that cannot mark its records makes build() return an empty record list.
 */
#pragma once

#include "../estate/estatefixture.h"

#include <QDate>
#include <QStringList>
#include <QtTest>

// A small estate whose statistics are known by hand: sixteen fee items (the
// sixteenth beyond the fifteen columns templates print), four houses in two
// areas, and eight fee records, some paid on two receipts.
//
//   record  house               item     due         amount  paid on
//   r1      h1 阳光/1幢/101     item 1   2026-11-10  100     2026-11-05 (receipt A)
//   r2      h1                  item 16  2026-11-10   50     2026-11-05 (receipt A)
//   r3      h1                  item 2   2026-12-10   30     -
//   r4      h2 阳光/1幢/102     item 16  2026-12-10   20     -
//   r5      h3 阳光/2幢/201     item 1   2026-12-15   80     2026-12-20 (receipt B)
//   r6      h4 月亮/10幢/101    item 16  2026-10-10   70     -
//   r7      h4                  item 1   2026-12-05   40     2026-12-06 (receipt C)
//   r8      h1                  旧费项    2027-01-10  999     -   (no fee item carries the name)
namespace feestatisticsfixture {

using namespace estatefixture;

// Zero-pads to two digits, so item(1) is 费项01 and item(16) is 费项16. Ordering these names as text
// then follows the numbers, whereas an unpadded 费项2 would sort after 费项16.
inline QString item(int i)
{
    return QStringLiteral("费项%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Holds the house ids that addHouse returned and the fee record ids in the order r1 to r8. build()
// leaves records empty when any payment fails.
struct Estate {
    int h1 = 0, h2 = 0, h3 = 0, h4 = 0;
    QList<int> records;     // r1 .. r8
};

// Writes one unpaid record (F_JFflag 0) of quantity 1 whose price and total both equal amount. It
// returns 0 without writing when the house id is not in T_FCinfo. The billed period starts one
// month before the deadline and ends ten days before it: a deadline of 2026-11-10 gives 2026-10-10
// to 2026-10-31.
inline int addRecord(int house, const QString &name, double amount, QDate due, const QString &employee = QString())
{
    QSqlQuery q;
    q.prepare(QStringLiteral("select F_XQname,F_LDcode,F_code,F_FZname from T_FCinfo where F_ID = :id"));
    q.bindValue(QStringLiteral(":id"), house);
    if (!q.exec() || !q.next())
        return 0;
    return insertRow(QStringLiteral("T_wyFYrec"),
                     {{QStringLiteral("F_mainID"), house}, {QStringLiteral("F_XQname"), q.value(0)},
                      {QStringLiteral("F_LDcode"), q.value(1)}, {QStringLiteral("F_FZcode"), q.value(2)},
                      {QStringLiteral("F_FZname"), q.value(3)}, {QStringLiteral("F_SFname"), name},
                      {QStringLiteral("F_fromDate"), due.addMonths(-1)}, {QStringLiteral("F_toDate"), due.addDays(-10)},
                      {QStringLiteral("F_SFdate"), due}, {QStringLiteral("F_amount"), 1.0},
                      {QStringLiteral("F_price"), amount}, {QStringLiteral("F_totalPrice"), amount},
                      {QStringLiteral("F_empName"), employee}, {QStringLiteral("F_JFflag"), 0}});
}

// A receipt of the house settling the records, with the copies of the household.
inline bool pay(int house, const QString &code, QDate paidOn, const QList<int> &records)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("select F_XQname,F_LDcode,F_code,F_FZname from T_FCinfo where F_ID = :id"));
    q.bindValue(QStringLiteral(":id"), house);
    if (!q.exec() || !q.next())
        return false;
    // The receipt counts the records it settles in F_XDnum, e.g. 2 for receipt A, which settles r1
    // and r2.
    if (!insertRow(QStringLiteral("T_wyFKrec"),
                   {{QStringLiteral("F_mainID"), house}, {QStringLiteral("F_XQname"), q.value(0)},
                    {QStringLiteral("F_LDcode"), q.value(1)}, {QStringLiteral("F_FZcode"), q.value(2)},
                    {QStringLiteral("F_FZname"), q.value(3)}, {QStringLiteral("F_code"), code},
                    {QStringLiteral("F_JFdate"), paidOn}, {QStringLiteral("F_XDnum"), int(records.size())},
                    {QStringLiteral("F_SKtype"), QStringLiteral("现  金")}}))
        return false;
    for (int id : records) {
        QSqlQuery mark;
        mark.prepare(QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = :code where F_ID = :id"));
        mark.bindValue(QStringLiteral(":code"), code);
        mark.bindValue(QStringLiteral(":id"), id);
        // Exactly one row must change. An id of 0 from a failed addRecord, or any id not in the
        // table, matches no row and fails the payment.
        if (!mark.exec() || mark.numRowsAffected() != 1)
            return false;
    }
    return true;
}

inline Estate build()
{
    Estate e;
    // Writes sixteen items with codes 001 to 016, padded to three digits, all charged per
    // household at price 1.0. The record amounts come from addRecord's price, not from these.
    for (int i = 1; i <= 16; ++i)
        insertRow(QStringLiteral("T_FYinfo"), {{QStringLiteral("F_code"), QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'))},
                                               {QStringLiteral("F_name"), item(i)},
                                               {QStringLiteral("F_SFtype"), QStringLiteral("按住户")},
                                               {QStringLiteral("F_SFprice"), 1.0}});
    addArea(QStringLiteral("阳光小区"));
    addArea(QStringLiteral("月亮小区"));
    // Gives addHouse only the owner name as extra fields, converted from the UTF-8 literal.
    const auto owner = [](const char *name) { return QVariantMap{{QStringLiteral("F_FZname"), QString::fromUtf8(name)}}; };
    e.h1 = addHouse(QStringLiteral("阳光小区"), QStringLiteral("1幢"), QStringLiteral("101"), QStringLiteral("已入住"), owner("张三"));
    e.h2 = addHouse(QStringLiteral("阳光小区"), QStringLiteral("1幢"), QStringLiteral("102"), QStringLiteral("已入住"), owner("李四"));
    e.h3 = addHouse(QStringLiteral("阳光小区"), QStringLiteral("2幢"), QStringLiteral("201"), QStringLiteral("已入住"), owner("王五"));
    e.h4 = addHouse(QStringLiteral("月亮小区"), QStringLiteral("10幢"), QStringLiteral("101"), QStringLiteral("已入住"), owner("赵六"));
    // The list order is r1 to r8, and the tests and the payments below index it by position.
    e.records = {addRecord(e.h1, item(1), 100, {2026, 11, 10}, QStringLiteral("小李")),
                 addRecord(e.h1, item(16), 50, {2026, 11, 10}),
                 addRecord(e.h1, item(2), 30, {2026, 12, 10}),
                 addRecord(e.h2, item(16), 20, {2026, 12, 10}),
                 addRecord(e.h3, item(1), 80, {2026, 12, 15}),
                 addRecord(e.h4, item(16), 70, {2026, 10, 10}),
                 addRecord(e.h4, item(1), 40, {2026, 12, 5}),
                 addRecord(e.h1, QStringLiteral("旧费项"), 999, {2027, 1, 10})};
    // Payments run only after every record exists, because pay marks records by id. If any receipt
    // fails, the cleared list makes the tests' eight-record check fail instead of letting them run
    // on a half-paid estate.
    if (!pay(e.h1, QStringLiteral("20261105001"), {2026, 11, 5}, {e.records.at(0), e.records.at(1)})
        || !pay(e.h3, QStringLiteral("20261220001"), {2026, 12, 20}, {e.records.at(4)})
        || !pay(e.h4, QStringLiteral("20261206001"), {2026, 12, 6}, {e.records.at(6)}))
        e.records.clear();
    return e;
}

}  // namespace feestatisticsfixture
