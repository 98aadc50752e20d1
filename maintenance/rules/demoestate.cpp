/*
 * Fills an empty database with a demonstration estate. create() checks the request's limits and
 * refuses a database that has any row in businessTables(), then sizes the estate and lets
 * EstateGenerator write its areas, houses and fees. It reads the houses back and adds parking
 * spaces, facilities, cleaning, patrol and suggestion registers, and deposits with their
 * money-trail lines, all through db::insertRowsAtOnce. Shared meters and repairs are written last
 * through the program's own fee and repair rules. Each step stops at the first failure with error
 * set, and the counts reach the caller's DemoSummary only when every step succeeds.
 */
#include "maintenance/rules/demoestate.h"

#include "collection/rules/moneytrail.h"
#include "db/rowinserter.h"
#include "app/rules/pendingbatch.h"
#include "fees/rules/sharedfees.h"
#include "fees/rules/sharedmeters.h"
#include "repairs/rules/partstore.h"
#include "repairs/rules/repairrecords.h"
#include "db/transactionguard.h"
#include "maintenance/rules/demonames.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTime>

#include <cmath>
#include <iterator>

namespace maintenance {

namespace {

// Sets error only when the caller gave one and returns false, so a failing step can end with a
// single "return fail(...)".
bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// One row of T_FCinfo as readHouses takes it: area is F_XQname, building F_LDcode, room F_code,
// owner F_FZname, and id is kept as the QVariant the database returned.
struct House {
    QVariant id;
    QString area, building, room, owner;
};

// Appends the houses in F_ID order. That order decides which houses get a parking space (every
// fifth, from index 0) and a deposit (every tenth, from index 3). When the query fails, nothing is
// appended and error gets the database's text.
bool readHouses(QSqlDatabase db, QList<House> *houses, QString *error)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select F_ID, F_XQname, F_LDcode, F_code, F_FZname from T_FCinfo order by F_ID")))
        return fail(error, q.lastError().text());
    while (q.next())
        houses->append({q.value(0), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toString()});
    return true;
}

// Pads with zeros on the left to width: code(37) gives "0037" and code(12, 5) gives "00012". A
// number with more digits than width keeps all of them, because rightJustified does not truncate
// by default.
QString code(int number, int width = 4)
{
    return QString::number(number).rightJustified(width, QLatin1Char('0'));
}

// Made-up plates of the shape a province's cars carry.
QString plate(QRandomGenerator &random)
{
    static const QString provinces = QStringLiteral("京沪粤苏浙川鄂湘");
    static const QString letters = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ");
    // The second letter comes only from the first eight entries of letters. The number after the
    // dot goes through code, so 37 is written as 0037.
    QString p = provinces.at(random.bounded(int(provinces.size())));
    p += letters.at(random.bounded(8));
    p += QStringLiteral("·");
    p += letters.at(random.bounded(int(letters.size())));
    p += code(int(random.bounded(10000)));
    return p;
}

// Picks an element with equal chance. The list must not be empty, since there would be no element
// to return.
template <typename T>
const T &oneOf(QRandomGenerator &random, const QList<T> &list)
{
    return list.at(random.bounded(int(list.size())));
}

}  // namespace

// The tables holdsData counts. One row in any of them makes a database count as holding data.
QStringList DemoEstate::businessTables()
{
    return {QStringLiteral("T_moneyTrail"), QStringLiteral("T_YSKrec"),    QStringLiteral("T_wyFKrec"),
            QStringLiteral("T_wyGTrec"),    QStringLiteral("T_wyFYrec"),   QStringLiteral("T_GTdetail"),
            QStringLiteral("T_GTinfo"),     QStringLiteral("t_ZHBXdetail"), QStringLiteral("t_ZHBX"),
            QStringLiteral("T_pjJHrec"),    QStringLiteral("T_PJinfo"),    QStringLiteral("T_carPos"),
            QStringLiteral("T_publicSet"),  QStringLiteral("T_BJinfo"),    QStringLiteral("T_XLinfo"),
            QStringLiteral("T_YJinfo"),     QStringLiteral("T_FYinfo"),    QStringLiteral("T_FCinfo"),
            QStringLiteral("T_XQinfo")};
}

// Returns true at the first table with a row. When a count cannot be run or read (a missing table,
// say), ok becomes false and the result is false, so a false result means "empty" only when ok is
// true.
bool DemoEstate::holdsData(QSqlDatabase db, bool *ok)
{
    *ok = true;
    for (const QString &table : businessTables()) {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("select count(*) from ") + table) || !q.next()) {
            *ok = false;
            return false;
        }
        if (q.value(0).toLongLong() > 0)
            return true;
    }
    return false;
}

QString DemoEstate::holdsDataMessage()
{
    return QStringLiteral("the database holds data already; a demonstration goes only into a database without any "
                          "(a new one: another Database= in a Config.ini of its own)");
}

bool DemoEstate::create(QSqlDatabase db, const DemoRequest &request, DemoSummary *summary, QString *error)
{
    // The request is checked before anything reads or writes the database.
    if (request.houses < 1 || request.houses > 200000 || request.months < 1 || request.months > 120)
        return fail(error, QStringLiteral("a demonstration has 1 to 200000 houses and 1 to 120 months"));
    bool ok = false;
    const bool full = holdsData(db, &ok);
    if (!ok)
        return fail(error, db.lastError().text());
    if (full)
        return fail(error, holdsDataMessage());

    EstateSize size;
    // As many areas as fit the size, each of the same number of houses.
    size.areas = qBound(1, request.houses / 400 + 1, 8);
    // The area count drops until it divides the houses evenly. It stops at 1 at the latest,
    // because every number divides by 1. Example: 1000 houses give 1000/400+1 = 3 areas, 1000 % 3
    // is not 0, so 2 areas of 500 each. A prime such as 401 ends with one area.
    while (request.houses % size.areas != 0)
        --size.areas;
    // Since areas divides houses, housesPerArea times areas equals the requested houses. qMax only
    // guards the quotient.
    size.housesPerArea = qMax(1, request.houses / size.areas);
    size.months = request.months;
    // The last month billed was a month ago, and its payments came in since.
    size.firstBillDate = request.today.addDays(-30).addMonths(-(request.months - 1));
    size.paidPercent = 88;
    DemoSummary out;
    // The generator fills out.estate. Its areas and feeItems drive every step below.
    if (!EstateGenerator(size).generate(db, &out.estate, error))
        return false;

    QList<House> houses;
    if (!readHouses(db, &houses, error))
        return false;
    // Fixed seed: the same request always gives the same names, plates and amounts. DemoNames
    // draws from this same generator, so adding or moving any draw below shifts every later value.
    QRandomGenerator random(7);
    DemoNames names(random);
    // Four staff names that every register below reuses for its employee fields.
    const QList<QString> staff{names.personName(), names.personName(), names.personName(), names.personName()};

    // About one house in five rents or owns a parking space.
    const bool parked = db::insertRowsAtOnce(
        db, QStringLiteral("T_carPos"),
        {QStringLiteral("F_code"), QStringLiteral("F_address"), QStringLiteral("F_YSprice"), QStringLiteral("F_YZprice"),
         QStringLiteral("F_CQstatus"), QStringLiteral("F_SJprice"), QStringLiteral("F_fromDate"),
         QStringLiteral("F_toDate"), QStringLiteral("F_mainID"), QStringLiteral("F_FZcode"), QStringLiteral("F_FZname"),
         QStringLiteral("F_XQname"), QStringLiteral("F_LDcode"), QStringLiteral("F_CarCode"),
         QStringLiteral("F_handPhone"), QStringLiteral("F_empName"), QStringLiteral("F_flag")},
        [&](db::RowInserter &insert) {
            // Every fifth house gets a space. The address number is i/5+1 in three digits, so
            // house index 10 gets 003.
            for (int i = 0; i < houses.size(); i += 5) {
                const House &h = houses.at(i);
                // About one in three spaces is sold. A sold space has the sale prices and no end
                // date; a rented one pays 300 and ends a year after its start, which lies 1 to 24
                // months back.
                const bool sold = random.bounded(3) == 0;
                const QDate from = request.today.addMonths(-int(random.bounded(24)) - 1);
                if (!insert.insert({QStringLiteral("C") + code(++out.parkingSpaces),
                                    QStringLiteral("地下车库B%1-%2").arg(1 + random.bounded(2)).arg(code(i / 5 + 1, 3)),
                                    sold ? 120000.0 : 300.0, sold ? 0.0 : 300.0,
                                    sold ? QStringLiteral("出售") : QStringLiteral("出租"),
                                    sold ? 118000.0 : 300.0, from, sold ? QDate() : from.addYears(1), h.id, h.room,
                                    h.owner, h.area, h.building, plate(random), names.mobileNumber(), oneOf(random, staff),
                                    1}))
                    return false;
            }
            return true;
        },
        error);
    if (!parked)
        return false;

    struct Facility {
        QString name, type, brand, model;
        double price;
    };
    const QList<Facility> facilities{
        {QStringLiteral("客梯"), QStringLiteral("电梯"), QStringLiteral("恒升"), QStringLiteral("1000kg 1.75m/s"), 260000},
        {QStringLiteral("生活水泵"), QStringLiteral("给排水"), QStringLiteral("清源"), QStringLiteral("15kW"), 18000},
        {QStringLiteral("监控摄像机"), QStringLiteral("安防"), QStringLiteral("明眸"), QStringLiteral("400万像素"), 900},
        {QStringLiteral("室外健身器材"), QStringLiteral("公共设施"), QStringLiteral("康达"), QStringLiteral("八件套"), 12000}};
    const bool equipped = db::insertRowsAtOnce(
        db, QStringLiteral("T_publicSet"),
        {QStringLiteral("F_code"), QStringLiteral("F_name"), QStringLiteral("F_type"), QStringLiteral("F_pinpai"),
         QStringLiteral("F_spec"), QStringLiteral("F_address"), QStringLiteral("F_amount"), QStringLiteral("F_price"),
         QStringLiteral("F_totalprice"), QStringLiteral("F_useFlag"), QStringLiteral("F_XQname")},
        [&](db::RowInserter &insert) {
            // One row per facility per area, 2 to 11 of each, with the total as amount times
            // price: 3 lifts at 260000 give 780000.
            for (const QString &area : std::as_const(out.estate.areas))
                for (const Facility &f : facilities) {
                    const double amount = 2 + random.bounded(10);
                    if (!insert.insert({code(++out.facilities), f.name, f.type, f.brand, f.model,
                                        QStringLiteral("%1号楼").arg(1 + random.bounded(6)), amount, f.price,
                                        amount * f.price, 1, area}))
                        return false;
                }
            return true;
        },
        error);
    if (!equipped)
        return false;

    // Twice a month per area: a cleaning or greening round, a patrol, and now
    // and then a resident's suggestion or complaint with how it was handled.
    const QList<QString> places{QStringLiteral("楼道及电梯厅"), QStringLiteral("中心花园"), QStringLiteral("地下车库"),
                                QStringLiteral("小区主入口"), QStringLiteral("垃圾收集点")};
    const QList<QString> suggestions{QStringLiteral("楼道灯不亮，请尽快维修"), QStringLiteral("建议增加非机动车充电桩"),
                                     QStringLiteral("夜间车辆鸣笛扰民"), QStringLiteral("中心花园草坪需要修剪"),
                                     QStringLiteral("电梯运行有异响")};
    // These counters number the register rows (code(++cleaning, 5) gives 00001, 00002, ...) and
    // are added up afterwards for the summary.
    int cleaning = 0, patrols = 0, notes = 0;
    // The registers start a month before the first bill.
    const QDate first = size.firstBillDate.addMonths(-1);
    // Calls row for each area and each date from first onward in 15-day steps while the date is
    // before today. It stops at the first row that returns false, and that false reaches
    // insertRowsAtOnce.
    auto eachRound = [&](const std::function<bool(const QString &, const QDate &)> &row) {
        for (const QString &area : std::as_const(out.estate.areas))
            for (QDate d = first; d < request.today; d = d.addDays(15))
                if (!row(area, d))
                    return false;
        return true;
    };
    const bool registered =
        db::insertRowsAtOnce(db, QStringLiteral("T_BJinfo"),
                             {QStringLiteral("F_code"), QStringLiteral("F_type"), QStringLiteral("F_area"),
                              QStringLiteral("F_FZRemp"), QStringLiteral("F_date"), QStringLiteral("F_YSmem"),
                              QStringLiteral("F_XQname")},
                             [&](db::RowInserter &insert) {
                                 // Two rounds in three are cleaning (a nonzero draw of
                                 // bounded(3)); the rest are greening.
                                 return eachRound([&](const QString &area, const QDate &d) {
                                     return insert.insert({code(++cleaning, 5),
                                                           random.bounded(3) ? QStringLiteral("保洁") : QStringLiteral("绿化"),
                                                           oneOf(random, places), oneOf(random, staff), d,
                                                           QStringLiteral("验收合格"), area});
                                 });
                             },
                             error)
        && db::insertRowsAtOnce(db, QStringLiteral("T_XLinfo"),
                                {QStringLiteral("F_code"), QStringLiteral("F_DSRemp"), QStringLiteral("F_type"),
                                 QStringLiteral("F_area"), QStringLiteral("F_CLRemp"), QStringLiteral("F_date"),
                                 QStringLiteral("F_time"), QStringLiteral("F_CLmem"), QStringLiteral("F_XQname")},
                                [&](db::RowInserter &insert) {
                                    return eachRound([&](const QString &area, const QDate &d) {
                                        // Patrol times fall on the full hour between 8 and 21.
                                        return insert.insert({code(++patrols, 5), oneOf(random, staff),
                                                              random.bounded(2) ? QStringLiteral("日间巡逻")
                                                                                : QStringLiteral("夜间巡逻"),
                                                              oneOf(random, places), oneOf(random, staff), d,
                                                              QTime(8 + random.bounded(14), 0), QStringLiteral("正常"),
                                                              area});
                                    });
                                },
                                error)
        && db::insertRowsAtOnce(
            db, QStringLiteral("T_YJinfo"),
            {QStringLiteral("F_code"), QStringLiteral("F_YZcode"), QStringLiteral("F_YZname"), QStringLiteral("F_date"),
             QStringLiteral("F_JDemp"), QStringLiteral("F_memo1"), QStringLiteral("F_type"), QStringLiteral("F_SLdate"),
             QStringLiteral("F_SLemp"), QStringLiteral("F_memo2"), QStringLiteral("F_SLtype"), QStringLiteral("F_XQname")},
            [&](db::RowInserter &insert) {
                return eachRound([&](const QString &area, const QDate &d) {
                    // Only about one round in three gets a suggestion or complaint, so notes
                    // counts the rows actually written. It is answered two days after it came in.
                    if (random.bounded(3) != 0)
                        return true;
                    // The household is drawn from all houses, not only those of the round's area.
                    const House &h = oneOf(random, houses);
                    return insert.insert({code(++notes, 5), h.room, h.owner, d, oneOf(random, staff),
                                          oneOf(random, suggestions),
                                          random.bounded(2) ? QStringLiteral("建议") : QStringLiteral("投诉"),
                                          d.addDays(2), oneOf(random, staff), QStringLiteral("已安排处理并回访"),
                                          QStringLiteral("已处理"), area});
                });
            },
            error);
    if (!registered)
        return false;
    // The summary's register count is the total of the three tables' rows.
    out.registerRows = cleaning + patrols + notes;

    // One household in ten keeps money in advance; each deposit has its line
    // in the money trail, as the prepayment window writes it.
    struct Deposit {
        // Points into houses, which does not change after readHouses, so the pointers stay valid
        // through both inserts.
        const House *house;
        QDate day;
        QString voucher;
        double amount;
    };
    QList<Deposit> deposits;
    // Every tenth house from index 3 gets a deposit. It is made 1 to 60 days back, for 200 to 1000
    // in steps of 200, with voucher numbers in order: YS000001, YS000002, and so on.
    for (int i = 3; i < houses.size(); i += 10)
        deposits.append({&houses.at(i), request.today.addDays(-int(random.bounded(60)) - 1),
                         QStringLiteral("YS") + code(int(deposits.size()) + 1, 6), double(200 * (1 + random.bounded(5)))});
    const bool deposited =
        db::insertRowsAtOnce(
            db, QStringLiteral("T_YSKrec"),
            {QStringLiteral("F_mainID"), QStringLiteral("F_XQname"), QStringLiteral("F_LDcode"),
             QStringLiteral("F_FZname"), QStringLiteral("F_SFdate"), QStringLiteral("F_editDate"),
             QStringLiteral("F_billCode"), QStringLiteral("F_price"), QStringLiteral("F_empName"),
             QStringLiteral("F_memo1"), QStringLiteral("F_operFlag"), QStringLiteral("F_FZcode")},
            [&](db::RowInserter &insert) {
                for (const Deposit &d : std::as_const(deposits))
                    if (!insert.insert({d.house->id, d.house->area, d.house->building, d.house->owner, d.day, d.day,
                                        d.voucher, d.amount, oneOf(random, staff), QStringLiteral("预交物业费"), 1,
                                        d.house->room}))
                        return false;
                return true;
            },
            error)
        && db::insertRowsAtOnce(db, QStringLiteral("T_moneyTrail"),
                                {QStringLiteral("F_time"), QStringLiteral("F_OperName"), QStringLiteral("F_mainID"),
                                 QStringLiteral("F_receipt"), QStringLiteral("F_kind"), QStringLiteral("F_amount")},
                                [&](db::RowInserter &insert) {
                                    // Each deposit gets one trail line with the same voucher as
                                    // receipt, the same house and amount, and a time of 10:00 on
                                    // its day, so the trail adds up to the deposits.
                                    for (const Deposit &d : std::as_const(deposits))
                                        if (!insert.insert({d.day.toString(QStringLiteral("yyyy-MM-dd 10:00:00")),
                                                            QStringLiteral("admin"), d.house->id, d.voucher,
                                                            collection::MoneyTrail::prepayment(), d.amount}))
                                            return false;
                                    return true;
                                },
                                error);
    if (!deposited)
        return false;
    out.prepayments = int(deposits.size());
    // Shared meters and repairs go through the fee and repair rules rather than raw inserts, so
    // their related rows and stock are written as those rules write them.
    if (!addSharedMeters(db, request, &out, error) || !addRepairs(db, request, &out, error))
        return false;
    if (summary)
        *summary = out;
    return true;
}

namespace {

// The houses of an area's first building, as the household chooser offers them.
QList<QVariantMap> firstBuildingOf(QSqlDatabase db, const QString &area, int most)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select F_ID, F_code, F_XQname, F_LDcode, F_FZname from T_FCinfo where F_XQname = :area "
                             "and F_LDcode = (select min(F_LDcode) from T_FCinfo where F_XQname = :area2) order by F_ID"));
    q.bindValue(QStringLiteral(":area"), area);
    q.bindValue(QStringLiteral(":area2"), area);
    QList<QVariantMap> houses;
    if (!q.exec())
        return houses;
    // Stops after most houses, even when the building has more.
    while (q.next() && houses.size() < most)
        houses.append({{QStringLiteral("F_ID"), q.value(0)},
                       {QStringLiteral("F_code"), q.value(1)},
                       {QStringLiteral("F_XQname"), q.value(2)},
                       {QStringLiteral("F_LDcode"), q.value(3)},
                       {QStringLiteral("F_FZname"), q.value(4)}});
    return houses;
}

// True when the rule did not complete. Then error reads as what, a colon and the rule's message,
// such as the part's name followed by the refusal.
bool refused(const RuleOutcome &outcome, const QString &what, QString *error)
{
    if (outcome.isDone())
        return false;
    if (error)
        *error = what + QStringLiteral(": ") + outcome.message;
    return true;
}

}  // namespace

// Every area's stairwell lights on one meter for its first building, read
// last month and split equally over its households.
bool DemoEstate::addSharedMeters(QSqlDatabase db, const DemoRequest &request, DemoSummary *out, QString *error)
{
    const fees::CurrentFee &electricity = out->estate.feeItems.first();   // by usage
    for (int a = 0; a < out->estate.areas.size(); ++a) {
        const QString &area = out->estate.areas.at(a);
        const QList<QVariantMap> houses = firstBuildingOf(db, area, 24);
        if (houses.isEmpty())
            continue;
        // The households are loaded with an empty filter and then get this area's houses appended.
        // rows keeps the same maps so the shares below can be built from them.
        PendingBatch households(fees::SharedMeters::kHouseholdTable);
        if (!fees::SharedMeters::loadHouseholds(db, QString(), households, error))
            return false;
        QList<QVariantMap> rows;
        for (const QVariantMap &house : houses) {
            rows << fees::SharedMeters::householdOf(house);
            households.appendRow(rows.last());
        }
        fees::SharedMeter meter;
        // Meter codes follow the area index: GT001 for the first area, GT002 for the second.
        meter.code = QStringLiteral("GT%1").arg(a + 1, 3, 10, QLatin1Char('0'));
        meter.name = area + QStringLiteral("楼道照明");
        meter.feeItem = electricity.name;
        meter.reading = 1200;
        meter.area = area;
        if (refused(fees::SharedMeters::save(db, meter, QVariant(), households), meter.name, error))
            return false;

        // The payable shares of the households are replaced by those of rows before the reading is
        // split over them.
        PendingBatch shares(fees::PayableFees::kTable);
        if (!fees::SharedFees::loadShares(db, QString(), shares, error))
            return false;
        fees::SharedFees::replaceShares(shares, rows);
        fees::SharedFeeRecord record;
        record.serial = fees::SharedFees::nextSerial(db).code;
        record.meterCode = meter.code;
        record.meterName = meter.name;
        record.meterFeeItem = meter.feeItem;
        // The reading covers the month that ended 30 days ago, and it is due a month after that.
        record.toDate = request.today.addDays(-30);
        record.fromDate = record.toDate.addMonths(-1);
        record.deadline = record.toDate.addMonths(1);
        record.previous = meter.reading;
        // Each area uses a little more than the one before: area 0 uses 86.5 and area 2 uses 88.5.
        record.current = meter.reading + 86.5 + a;
        record.usage = record.current - record.previous;
        record.price = electricity.price;
        // Rounded to cents: a usage of 86.5 at a price of 0.6 gives 51.9.
        record.total = std::round(record.usage * record.price * 100) / 100;
        record.employee = QStringLiteral("admin");
        record.operatorName = QStringLiteral("admin");
        record.editDate = record.toDate;
        record.area = area;
        // Both the usage and the amount are divided among the shares. The shares are then stamped
        // with the record's data and saved together with it.
        fees::SharedFees::split(shares, record.usage, record.total, fees::SharedFees::Split::Both);
        fees::SharedFees::stampShares(shares, record, electricity);
        if (refused(fees::SharedFees::save(db, record, QVariant(), shares, electricity), meter.name, error))
            return false;
        ++out->sharedMeters;
    }
    return true;
}

// The parts store of every area with a few parts, and repairs of the last
// months that used them.
bool DemoEstate::addRepairs(QSqlDatabase db, const DemoRequest &request, DemoSummary *out, QString *error)
{
    struct Stocked {
        const char *code, *name, *model, *unit;
        double price;
    };
    static const Stocked kParts[] = {{"P001", "水龙头", "DN15 铜", "个", 45},
                                     {"P002", "LED灯泡", "12W E27", "只", 18},
                                     {"P003", "门锁锁芯", "C级", "个", 120},
                                     {"P004", "PPR水管", "DN20 4米", "根", 32}};
    static const char *const kFaults[] = {"厨房水龙头漏水", "楼道灯不亮", "入户门锁损坏", "卫生间水管渗水"};
    // Both rules are given AreaScope().
    const repairs::PartStore store(db, AreaScope());
    const repairs::RepairRecords records(db, AreaScope());
    // A generator of its own with a fixed seed, so the repairs do not depend on how many draws the
    // steps above made.
    QRandomGenerator random(11);
    for (const QString &area : std::as_const(out->estate.areas)) {
        QList<int> partIds;
        // Each area gets its own copy of the four parts, under the same codes, with 40 in stock.
        // The purchase price is 70% of the sale price in cents: 45 becomes 31.5 and 18 becomes
        // 12.6.
        for (const Stocked &s : kParts) {
            repairs::Part part;
            part.code = QLatin1String(s.code);
            part.name = QString::fromUtf8(s.name);
            part.type = QStringLiteral("维修材料");
            part.spec = QString::fromUtf8(s.model);
            part.unit = QString::fromUtf8(s.unit);
            part.salePrice = s.price;
            part.purchasePrice = std::round(s.price * 70) / 100;
            part.stock = 40;
            part.area = area;
            // Saved as new parts (id 0), received three months back. partIds keeps the order of
            // kParts, so partIds.at(which) is the id of kParts[which].
            const RuleOutcome saved = store.save(0, part, QStringLiteral("admin"), request.today.addMonths(-3));
            if (refused(saved, part.name, error))
                return false;
            partIds << saved.id;
        }
        const QList<QVariantMap> houses = firstBuildingOf(db, area, 12);
        // At most six repairs per area, taken from the first twelve houses of its first building.
        // A smaller building gives fewer repairs.
        for (int i = 0; i < houses.size() && i < 6; ++i) {
            const QVariantMap &house = houses.at(i);
            // One draw picks both the fault and the part, because kFaults and kParts are in the
            // same order: a leaking tap uses the tap.
            const int which = int(random.bounded(int(std::size(kParts))));
            repairs::Repair repair;
            repair.house = house.value(QStringLiteral("F_ID")).toInt();
            repair.area = area;
            repair.building = house.value(QStringLiteral("F_LDcode")).toString();
            repair.room = house.value(QStringLiteral("F_code")).toString();
            repair.owner = house.value(QStringLiteral("F_FZname")).toString();
            // Reported 5 to 84 days back and repaired the next day.
            repair.reported = request.today.addDays(-int(random.bounded(80)) - 5);
            repair.receiver = QStringLiteral("admin");
            repair.fault = QString::fromUtf8(kFaults[which]);
            repair.serviceFee = 20;
            repair.repairman = QStringLiteral("维修班");
            repair.repaired = repair.reported.addDays(1);
            repair.satisfaction = QStringLiteral("满意");
            repair.result = QStringLiteral("已修复");
            repairs::RepairPart used;
            used.partId = partIds.at(which);
            used.code = QLatin1String(kParts[which].code);
            used.name = QString::fromUtf8(kParts[which].name);
            used.spec = QString::fromUtf8(kParts[which].model);
            used.unit = QString::fromUtf8(kParts[which].unit);
            // One or two of the part are used, so the total is at most twice its price: 2 lock
            // cylinders at 120 cost 240.
            used.amount = 1 + random.bounded(2);
            used.price = kParts[which].price;
            used.total = used.amount * used.price;
            if (refused(records.create(repair, {used}), repair.fault, error))
                return false;
            ++out->repairs;
        }
    }
    return true;
}

}  // namespace maintenance
