/*
 * Fills an empty database with a seeded, made-up estate and its billing history. generate checks
 * the requested size and that four business tables are empty, and adds missing charge kinds. It
 * then draws every area and house before writing them, reads the new house IDs back to pair them
 * with the drawn houses by position, and writes the fee items. It bills each house for each item
 * month by month, carrying meter readings and each household's unpaid rows forward. Its payments
 * become receipts and money-trail lines, and the counts end up in the GeneratedEstate handed back.
 */
#include "maintenance/rules/estategenerator.h"

#include "collection/rules/moneytrail.h"
#include "db/rowinserter.h"
#include "db/tables.h"
#include "db/transactionguard.h"
#include "maintenance/rules/demohouses.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

#include <cmath>
#include <functional>

namespace maintenance {

namespace {

// Stores text only when the caller passed an error pointer, and returns false so a caller can
// return fail(...) directly.
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// A generated estate starts from nothing: merging it into real records would
// mix made-up households with real ones.
bool estateIsEmpty(QSqlDatabase db, QString *error)
{
    // A failed count query, or one without a row, reports the driver's error text.
    for (const QString &table : {QStringLiteral("T_XQinfo"), QStringLiteral("T_FCinfo"), QStringLiteral("T_FYinfo"),
                                 QStringLiteral("T_wyFYrec")}) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next())
            return fail(error, q.lastError().text());
        if (q.value(0).toInt() > 0)
            return fail(error, QStringLiteral("%1 already holds rows: a made-up estate goes only into an empty one")
                                   .arg(table));
    }
    return true;
}

// The code list of charge kinds must offer every kind the fee items use.
bool ensureChargeKinds(QSqlDatabase db, QString *error)
{
    // Names are trimmed and compared case-insensitively, so a kind already present with stray
    // spaces is not added again; only missing kinds are inserted, and nothing when all are
    // present.
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select F_name from t_code where F_type = :type"));
    q.bindValue(QStringLiteral(":type"), QStringLiteral("sftype"));
    if (!q.exec())
        return fail(error, q.lastError().text());
    QStringList present;
    while (q.next())
        present << q.value(0).toString().trimmed();
    QStringList missing;
    for (const QString &kind : EstateGenerator::chargeKinds())
        if (!present.contains(kind, Qt::CaseInsensitive))
            missing << kind;
    if (missing.isEmpty())
        return true;
    return db::insertRowsAtOnce(db, QStringLiteral("t_code"), {QStringLiteral("F_type"), QStringLiteral("F_name")},
                      [&](db::RowInserter &insert) {
                          for (const QString &kind : std::as_const(missing))
                              if (!insert.insert({QStringLiteral("sftype"), kind}))
                                  return false;
                          return true;
                      },
                      error);
}

// The F_ID of every house, in the order written: the table held no house before.
bool readHouseIds(QSqlDatabase db, QList<QVariant> *ids, QString *error)
{
    // generate pairs these IDs with the drawn houses by index, which relies on the IDs ascending
    // in insert order, and compares the two counts.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select F_ID from T_FCinfo order by F_ID")))
        return fail(error, q.lastError().text());
    while (q.next())
        ids->append(q.value(0));
    return true;
}

// Monthly usage of a by-usage item, in tenths, and the reading a meter starts from.
struct MeterRange {
    int usageFrom;
    int usageTo;
    int startAtMost;
};

// Any by-usage item not named "水费" takes the second range. Water usage runs 4.0 to 29.9 a month
// from a start below 900.0; the other runs 60.0 to 399.9 from a start below 9000.0.
MeterRange meterRange(const fees::CurrentFee &fee)
{
    // Water is read in cubic metres, electricity in kilowatt hours.
    return fee.name == QStringLiteral("水费") ? MeterRange{40, 300, 900} : MeterRange{600, 4000, 9000};
}

// One payment of one household for one month, settling that month's rows.
struct Payment {
    // Index into the drawn houses and the ID list, not a database ID.
    int house = 0;
    QString code;
    QDate date;
    // Rows of one month this payment settled; amount is their sum.
    int settled = 0;
    double amount = 0;
    int unpaidCount = 0;       // the household's unpaid rows when it paid, these included
    double unpaidAmount = 0;
};

// Twenty columns, in the order of the values generate inserts into T_wyFYrec.
QStringList feeRecordColumns()
{
    return {QStringLiteral("F_mainID"),   QStringLiteral("F_FZcode"),     QStringLiteral("F_XQname"),
            QStringLiteral("F_LDcode"),   QStringLiteral("F_FZname"),     QStringLiteral("F_SFtype"),
            QStringLiteral("F_SFname"),   QStringLiteral("F_fromDate"),   QStringLiteral("F_toDate"),
            QStringLiteral("F_SFdate"),   QStringLiteral("F_Bamount"),    QStringLiteral("F_Eamount"),
            QStringLiteral("F_amount"),   QStringLiteral("F_price"),      QStringLiteral("F_totalPrice"),
            QStringLiteral("F_memo1"),    QStringLiteral("F_editDate"),   QStringLiteral("F_JFflag"),
            QStringLiteral("F_JFcode"),   QStringLiteral("F_GTflag")};
}

QStringList receiptColumns()
{
    return {QStringLiteral("F_mainID"),  QStringLiteral("F_XQname"),  QStringLiteral("F_LDcode"),
            QStringLiteral("F_FZcode"),  QStringLiteral("F_FZname"),  QStringLiteral("F_QFnum"),
            QStringLiteral("F_QFprice"), QStringLiteral("F_XDnum"),   QStringLiteral("F_FKprice"),
            QStringLiteral("F_bankPrice"), QStringLiteral("F_YSprice"), QStringLiteral("F_YHprice"),
            QStringLiteral("F_SKtype"),  QStringLiteral("F_SKprice"), QStringLiteral("F_ZLprice"),
            QStringLiteral("F_memo1"),   QStringLiteral("F_JFdate"),  QStringLiteral("F_code"),
            QStringLiteral("F_OperName")};
}

}  // namespace

// Must hold every kind feeItems() uses, since ensureChargeKinds adds exactly these to the code
// list.
QStringList EstateGenerator::chargeKinds()
{
    return {QStringLiteral("按用量"), QStringLiteral("按面积"), QStringLiteral("按住户"), QStringLiteral("按自定义")};
}

// Each item with its unit price; the order fixes the item codes, the first getting "001".
QList<fees::CurrentFee> EstateGenerator::feeItems()
{
    return {{QStringLiteral("按用量"), QStringLiteral("水费"), 3.2},
            {QStringLiteral("按用量"), QStringLiteral("电费"), 0.56},
            {QStringLiteral("按面积"), QStringLiteral("物业管理费"), 1.2},
            {QStringLiteral("按住户"), QStringLiteral("垃圾处理费"), 6},
            {QStringLiteral("按自定义"), QStringLiteral("二次供水费"), 2.5}};
}

bool EstateGenerator::generate(QSqlDatabase db, GeneratedEstate *result, QString *error)
{
    // Zero areas, houses or months are accepted and give no such rows; only negative sizes and an
    // invalid first bill date are refused.
    if (m_size.areas < 0 || m_size.housesPerArea < 0 || m_size.months < 0 || !m_size.firstBillDate.isValid())
        return fail(error, QStringLiteral("the size of the estate is not valid"));
    if (!estateIsEmpty(db, error) || !ensureChargeKinds(db, error))
        return false;

    GeneratedEstate out;
    // One seeded generator drives every draw, so the same size and seed give the same estate.
    QRandomGenerator random(m_size.seed);
    QList<DemoArea> areas;
    QList<DemoHouse> houses;
    // Each area is drawn and then its houses, which fixes the random sequence.
    for (int i = 0; i < m_size.areas; ++i) {
        areas << drawArea(i, m_size.housesPerArea, random);
        houses << DemoHouse::draw(areas.last(), random);
        out.areas << areas.last().name;
    }
    const bool written =
        db::insertRowsAtOnce(db, QStringLiteral("T_XQinfo"), DemoArea::columns(),
                   [&](db::RowInserter &insert) {
                       for (const DemoArea &area : std::as_const(areas))
                           if (!insert.insert(area.values()))
                               return false;
                       return true;
                   },
                   error)
        && db::insertRowsAtOnce(db, QStringLiteral("T_FCinfo"), DemoHouse::columns(),
                      [&](db::RowInserter &insert) {
                          for (const DemoHouse &house : std::as_const(houses))
                              if (!insert.insert(house.values()))
                                  return false;
                          return true;
                      },
                      error);
    if (!written)
        return false;
    QList<QVariant> ids;
    if (!readHouseIds(db, &ids, error))
        return false;
    // A mismatch means the IDs cannot be paired with the drawn houses by position.
    if (ids.size() != houses.size())
        return fail(error, QStringLiteral("houses written and read back differ"));
    out.houses = int(houses.size());

    out.feeItems = feeItems();
    int itemNumber = 0;
    if (!db::insertRowsAtOnce(db, QStringLiteral("T_FYinfo"),
                    {QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_SFtype"),
                     QStringLiteral("F_SFprice"), QStringLiteral("F_SFcycle"), QStringLiteral("F_XQname")},
                    [&](db::RowInserter &insert) {
                        for (const fees::CurrentFee &fee : std::as_const(out.feeItems)) {
                            const QString code = QString::number(++itemNumber).rightJustified(3, QLatin1Char('0'));
                            if (!insert.insert({code, fee.name, fee.kind, fee.price, QStringLiteral("月"), QString()}))
                                return false;
                        }
                        return true;
                    },
                    error))
        return false;

    // Every meter starts somewhere and only ever goes up.
    QList<double> readings;
    // One reading per house and item, at h × items + i; non-usage items hold 0 and draw no number,
    // since the conditional calls bounded only for meters.
    for (int h = 0; h < houses.size(); ++h)
        for (const fees::CurrentFee &fee : std::as_const(out.feeItems))
            readings << (fee.byUsage() ? random.bounded(meterRange(fee).startAtMost * 10) / 10.0 : 0.0);
    // Running totals per household of rows billed but not yet paid.
    QList<int> unpaidCount(houses.size(), 0);
    QList<double> unpaidAmount(houses.size(), 0.0);
    QHash<QDate, int> paymentsOfDay;
    QList<Payment> payments;

    const int items = int(out.feeItems.size());
    const bool recordsWritten = db::insertRowsAtOnce(
        db, QStringLiteral("T_wyFYrec"), feeRecordColumns(),
        [&](db::RowInserter &insert) {
            for (int month = 0; month < m_size.months; ++month) {
                // Month m bills the month ending at firstBillDate plus m months; its payment
                // deadline is one month after that end.
                const QDate to = m_size.firstBillDate.addMonths(month);
                const QDate from = to.addMonths(-1);
                const QDate deadline = to.addMonths(1);
                for (int h = 0; h < houses.size(); ++h) {
                    const DemoHouse &house = houses.at(h);
                    Payment payment;
                    // A household pays a month with chance paidPercent in 100, on a day 0 to 27
                    // days after the bill's end; the code is that day as yyyyMMdd plus the day's
                    // running count, so the day's second payment ends in "002".
                    if (int(random.bounded(100)) < m_size.paidPercent) {
                        payment.house = h;
                        payment.date = to.addDays(random.bounded(28));
                        payment.code = payment.date.toString(QStringLiteral("yyyyMMdd"))
                                       + QString::number(++paymentsOfDay[payment.date])
                                             .rightJustified(3, QLatin1Char('0'));
                    }
                    // A payment settles only this month's rows; earlier unpaid months stay unpaid.
                    const bool paid = !payment.code.isEmpty();
                    for (int i = 0; i < items; ++i) {
                        const fees::CurrentFee &fee = out.feeItems.at(i);
                        double before = 0, after = 0;
                        if (fee.byUsage()) {
                            const MeterRange range = meterRange(fee);
                            double &reading = readings[h * items + i];
                            before = reading;
                            const double usage =
                                (range.usageFrom + random.bounded(range.usageTo - range.usageFrom)) / 10.0;
                            // Rounding the reading to one decimal keeps repeated additions from
                            // drifting: 120.0 plus 12.3 gives 132.3, an amount of 12.3, due 39.36
                            // at 3.2.
                            reading = std::round((reading + usage) * 10) / 10;
                            after = reading;
                        } else {
                            // Other items bill from zero up to the building area when byArea(),
                            // else up to the resident count: an area item at 1.2 on 85.3 is due
                            // 102.36, and a house with no residents gets a zero row.
                            after = fee.byArea() ? house.buildArea : house.residents;
                        }
                        const double amount = after - before;
                        const double due = amount * fee.price;
                        if (!insert.insert({ids.at(h), house.room, house.area, house.building, house.owner, fee.kind,
                                            fee.name, from, to, deadline, before, after, amount, fee.price, due,
                                            QString(), to, paid ? 1 : 0, payment.code, 0}))
                            return false;
                        ++out.feeRecords;
                        // Every row counts as unpaid first; a payment below takes its own rows
                        // back off.
                        ++unpaidCount[h];
                        unpaidAmount[h] += due;
                        if (paid) {
                            ++payment.settled;
                            payment.amount += due;
                            ++out.paidRecords;
                        }
                    }
                    // The receipt records the household's outstanding rows at paying, this month's
                    // included: after skipping a month of five rows owing 200, paying five rows of
                    // 190 shows 10 rows and 390, and 5 rows and 200 remain.
                    if (paid) {
                        payment.unpaidCount = unpaidCount.at(h);
                        payment.unpaidAmount = unpaidAmount.at(h);
                        unpaidCount[h] -= payment.settled;
                        unpaidAmount[h] -= payment.amount;
                        payments << payment;
                    }
                }
            }
            return true;
        },
        error);
    if (!recordsWritten)
        return false;

    // A receipt for every payment, paid in cash and rounded up to whole yuan.
    if (!db::insertRowsAtOnce(db, QStringLiteral("T_wyFKrec"), receiptColumns(),
                    [&](db::RowInserter &insert) {
                        for (const Payment &p : std::as_const(payments)) {
                            const DemoHouse &house = houses.at(p.house);
                            // 159.72 due gives 160 tendered and 0.28 change; the bank and discount
                            // amounts are 0 and the amount received equals the amount paid.
                            const double tendered = std::ceil(p.amount);
                            if (!insert.insert({ids.at(p.house), house.area, house.building, house.room, house.owner,
                                                p.unpaidCount, p.unpaidAmount, p.settled, p.amount, 0.0, p.amount,
                                                0.0, QStringLiteral("现  金"), tendered, tendered - p.amount,
                                                QString(), p.date, p.code, QStringLiteral("admin")}))
                                return false;
                        }
                        return true;
                    },
                    error))
        return false;
    // Every payment's line in the money trail, as the cash desk writes it.
    if (!db::insertRowsAtOnce(db, QStringLiteral("T_moneyTrail"),
                    {QStringLiteral("F_time"), QStringLiteral("F_OperName"), QStringLiteral("F_mainID"),
                     QStringLiteral("F_receipt"), QStringLiteral("F_kind"), QStringLiteral("F_amount")},
                    [&](db::RowInserter &insert) {
                        for (const Payment &p : std::as_const(payments))
                            if (!insert.insert({p.date.toString(QStringLiteral("yyyy-MM-dd 09:00:00")),
                                                QStringLiteral("admin"), ids.at(p.house), p.code,
                                                collection::MoneyTrail::payment(), p.amount}))
                                return false;
                        return true;
                    },
                    error))
        return false;
    out.receipts = int(payments.size());
    // With zero months nothing was billed and lastBillDate stays an invalid QDate; otherwise it is
    // the end of the last billed month.
    out.lastBillDate = m_size.months > 0 ? m_size.firstBillDate.addMonths(m_size.months - 1) : QDate();
    // result may be null, and is written only when every step succeeded.
    if (result)
        *result = out;
    return true;
}

}  // namespace maintenance
