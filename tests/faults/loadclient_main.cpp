// One office workstation under load, for the load test and the load case of
// velbench: a separate process with its own connection that, for a bounded
// time, does what the staff of a busy office do, through the same rules as
// the windows: browses the house list and the payable-fee list, bills an
// area for a month, takes and cancels payments, receives and returns parts,
// saves and deletes repairs, changes the dates of an area's unpaid fees, and runs the fee statistics.
//
//   loadclient --seconds S --seed N [--only pay]  (engine options as for cashierclient)
//
// It prints one line an error, "ERROR <action> <message>", and at the end
// one line an action, "DONE <action> <times> <refused>", then
// "PAYMENTS <stored>".

#include "access/rules/areascope.h"
#include "db/boundstatement.h"
#include "app/rules/pendingbatch.h"
#include "app/rules/dataservices.h"
#include "collection/rules/cashdesklists.h"
#include "collection/rules/payment.h"
#include "collection/rules/prepaymentaccounts.h"
#include "collection/rules/receiptcancellation.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "estate/rules/areatree.h"
#include "estate/rules/houselistquery.h"
#include "fees/rules/feecrosstable.h"
#include "fees/rules/ledgergeneration.h"
#include "fees/rules/payablefees.h"
#include "repairs/rules/partstore.h"
#include "repairs/rules/repairrecords.h"
#include "tests/support/clientsettings.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace {

using clientsettings::option;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

struct Tally {
    int times = 0;
    int refused = 0;
};

class Workstation {
public:
    Workstation(QSqlDatabase db, quint32 seed) : m_db(db), m_random(seed) {}

    void run(const QDeadlineTimer &until, bool paymentsOnly);
    void report() const;

private:
    using Action = bool (Workstation::*)();
    bool browseHouses();
    bool browseFees();
    bool bill();
    bool redate();
    bool pay();
    bool cancel();
    bool moveParts();
    bool repair();
    bool statistics();

    // Reads every row of a statement, as a list window does before it shows
    // its count and footer sums; false (and an error line) when it failed.
    bool readAll(const QString &action, const BoundStatement &statement);
    QStringList column(const QString &sql, const QVariantMap &binds = {});
    // The fee items as the payable-fee window offers them.
    QList<fees::CurrentFee> feeItems(const QString &action);
    template <typename T>
    T pick(const QList<T> &values)
    {
        return values.at(m_random.bounded(int(values.size())));
    }
    // Counts an outcome; a failure is an error, a refusal is a check at work.
    bool counted(const QString &action, const RuleOutcome &outcome);
    bool error(const QString &action, const QString &text);

    QSqlDatabase m_db;
    QRandomGenerator m_random;
    AreaScope m_scope = AreaScope::unrestricted();
    QMap<QString, Tally> m_tally;
    int m_payments = 0;
};

void Workstation::run(const QDeadlineTimer &until, bool paymentsOnly)
{
    // How often each action comes, roughly as at an office's desks: the
    // cashier's payments and the lists most, billing and statistics seldom.
    // A cash desk on a busy morning only takes payments.
    const QList<QPair<Action, int>> mix =
        paymentsOnly ? QList<QPair<Action, int>>{{&Workstation::pay, 1}}
                     : QList<QPair<Action, int>>{{&Workstation::browseHouses, 3}, {&Workstation::browseFees, 3},
                                                 {&Workstation::bill, 1},         {&Workstation::redate, 1},
                                                 {&Workstation::pay, 8},          {&Workstation::cancel, 2},
                                                 {&Workstation::moveParts, 2},    {&Workstation::repair, 2},
                                                 {&Workstation::statistics, 1}};
    int weights = 0;
    for (const auto &m : mix)
        weights += m.second;
    while (!until.hasExpired()) {
        int n = m_random.bounded(weights);
        for (const auto &[action, weight] : mix) {
            if (n < weight) {
                (this->*action)();
                break;
            }
            n -= weight;
        }
    }
}

void Workstation::report() const
{
    for (auto it = m_tally.cbegin(); it != m_tally.cend(); ++it)
        say(QStringLiteral("DONE %1 %2 %3").arg(it.key()).arg(it->times).arg(it->refused));
    say(QStringLiteral("PAYMENTS %1").arg(m_payments));
}

bool Workstation::error(const QString &action, const QString &text)
{
    ++m_tally[action].times;
    say(QStringLiteral("ERROR %1 %2").arg(action, text.simplified()));
    return false;
}

bool Workstation::counted(const QString &action, const RuleOutcome &outcome)
{
    if (outcome.status == RuleOutcome::Failed)
        return error(action, outcome.message);
    Tally &t = m_tally[action];
    ++t.times;
    if (outcome.status == RuleOutcome::Refused)
        ++t.refused;
    return outcome.isDone();
}

bool Workstation::readAll(const QString &action, const BoundStatement &statement)
{
    QSqlQuery q(m_db);
    if (!DataServices::Execute(q, statement.sql, statement.binds, true))
        return error(action, q.lastError().text());
    while (q.next())
        q.value(0);
    ++m_tally[action].times;
    return true;
}

QStringList Workstation::column(const QString &sql, const QVariantMap &binds)
{
    QSqlQuery q(m_db);
    QStringList out;
    if (!DataServices::Execute(q, sql, binds, true)) {
        error(QStringLiteral("read"), q.lastError().text());
        return out;
    }
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QList<fees::CurrentFee> Workstation::feeItems(const QString &action)
{
    QList<fees::CurrentFee> items;
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select F_SFtype, F_name, F_SFprice from T_FYinfo order by F_ID"))) {
        error(action, q.lastError().text());
        return items;
    }
    while (q.next())
        items.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toDouble()});
    return items;
}

bool Workstation::browseHouses()
{
    bool ok = false;
    const QList<estate::AreaTreeNode> tree = estate::AreaTree::load(m_scope, true, m_db, &ok);
    if (!ok)
        return error(QStringLiteral("houses"), QStringLiteral("the area tree cannot be read"));
    if (tree.isEmpty())
        return false;
    const estate::AreaTreeNode node = pick(tree);
    const estate::AreaTreeSelection chosen =
        node.buildings.isEmpty() || m_random.bounded(2) == 0
            ? estate::AreaTreeSelection::ofArea(node.area)
            : estate::AreaTreeSelection::ofBuilding(node.area, pick(node.buildings));
    return readAll(QStringLiteral("houses"),
                   estate::HouseListQuery::build(&chosen, estate::HouseListQuery::allStatusIndex(), -1, QString(),
                                                 db::Dialect::of(m_db)));
}

bool Workstation::browseFees()
{
    const QList<fees::CurrentFee> items = feeItems(QStringLiteral("fees"));
    if (items.isEmpty())
        return false;
    return readAll(QStringLiteral("fees"),
                   fees::PayableFees::listStatement(m_db, pick(items), fees::PayableFees::ListFilter(), m_scope));
}

bool Workstation::bill()
{
    const QString action = QStringLiteral("bill");
    const QStringList areas = column(QStringLiteral("select F_name from T_XQinfo order by F_ID"));
    const QList<fees::CurrentFee> items = feeItems(action);
    if (areas.isEmpty() || items.isEmpty())
        return false;
    // The coming months: each area and item is billed once a month, and a
    // month already billed is left alone, as the billing window asks first.
    const QDate today = QDate::currentDate();
    const QDate month = QDate(today.year(), today.month(), 1).addMonths(m_random.bounded(1, 48));
    const fees::LedgerRequest request{pick(areas), month, month.addMonths(1), pick(items), today};
    fees::LedgerGeneration billing(m_db, m_scope);
    QString text;
    if (!billing.prepare(request, &text))
        return error(action, text);
    const int earlier = billing.alreadyBilled();
    if (earlier < 0)
        return error(action, QStringLiteral("the earlier bills cannot be read"));
    if (earlier > 0 || billing.houseCount() == 0)
        return counted(action, RuleOutcome::refused(QStringLiteral("billed already"), 0));
    return counted(action, billing.store());
}

// The payable-fee window's date dialog over every row listed for one area
// and fee item, saved as the window saves its batch.
bool Workstation::redate()
{
    const QString action = QStringLiteral("redate");
    const QList<fees::CurrentFee> items = feeItems(action);
    const QStringList areas = column(QStringLiteral("select F_name from T_XQinfo order by F_ID"));
    if (items.isEmpty() || areas.isEmpty())
        return false;
    fees::PayableFees::ListFilter filter;
    filter.field = fees::PayableFees::TextField::Area;
    filter.text = pick(areas);
    const BoundStatement list = fees::PayableFees::listStatement(m_db, pick(items), filter, m_scope);
    QSqlQuery rows(m_db);
    rows.prepare(list.sql);
    list.bindTo(rows);
    if (!rows.exec())
        return error(action, rows.lastError().text());
    PendingBatch batch(fees::PayableFees::kTable);
    batch.load(rows);
    fees::PayableFees::installFieldRules(batch);
    const QDate month = QDate::currentDate().addMonths(m_random.bounded(-6, 6));
    const QDate first(month.year(), month.month(), 1);
    fees::PayableFees::applyDates(batch, 0, {first, first.addMonths(1).addDays(-1), first.addMonths(1), true});
    return counted(action, fees::PayableFees::writeBatch(m_db, batch));
}

bool Workstation::pay()
{
    const QString action = QStringLiteral("pay");
    const BoundStatement areaNames = m_scope.areaNames();
    const QStringList areas = column(areaNames.sql, areaNames.binds);
    if (areas.isEmpty())
        return false;
    const BoundStatement found = collection::CashDeskLists::households(m_scope, pick(areas), QString());
    QSqlQuery h(m_db);
    if (!DataServices::Execute(h, found.sql, found.binds, true))
        return error(action, h.lastError().text());
    QList<QSqlRecord> households;
    while (h.next())
        households << h.record();
    if (households.isEmpty())
        return false;
    const QSqlRecord house = pick(households);

    collection::PaymentRequest r;
    r.household = house.value(QStringLiteral("F_ID")).toInt();
    r.area = house.value(QStringLiteral("F_XQname")).toString();
    r.building = house.value(QStringLiteral("F_LDcode")).toString();
    r.room = house.value(QStringLiteral("F_code")).toString();
    r.owner = house.value(QStringLiteral("F_FZname")).toString();
    const BoundStatement unpaid =
        collection::CashDeskLists::unpaidFees(r.household, m_scope, collection::CashDeskLists::FeeFilter::All, QDate(),
                                              QString());
    QSqlQuery fees(m_db);
    if (!DataServices::Execute(fees, unpaid.sql, unpaid.binds, true))
        return error(action, fees.lastError().text());
    // The cashier ticks what the household pays now: any few of its listed
    // records, in list order at the desk, in the order named on the command line.
    QList<QPair<int, double>> listed;
    while (fees.next()) {
        listed.append({fees.value(QStringLiteral("F_ID")).toInt(), fees.value(QStringLiteral("F_totalPrice")).toDouble()});
        ++r.listedCount;
        r.listedTotal += *Money::fromDouble(listed.last().second);
    }
    if (listed.isEmpty())
        return false;
    const int take = qMin(int(listed.size()), 1 + int(m_random.bounded(4)));
    QList<int> ticked;
    while (ticked.size() < take) {
        const int row = m_random.bounded(int(listed.size()));
        if (!ticked.contains(row))
            ticked << row;
    }
    if (m_random.bounded(4) != 0)
        std::sort(ticked.begin(), ticked.end());
    for (int row : std::as_const(ticked)) {
        r.feeIds << listed.at(row).first;
        r.selectedTotal += *Money::fromDouble(listed.at(row).second);
    }
    r.tendered = r.selectedTotal;
    r.method = m_random.bounded(5) == 0 ? collection::PrepaymentAccounts::paymentMethod() : QStringLiteral("现  金");
    r.paidOn = r.today = QDate::currentDate();
    r.operatorName = QStringLiteral("cashier");
    const collection::PaymentResult result = collection::Payments(m_db, m_scope).take(r);
    if (result.outcome.isDone())
        ++m_payments;
    return counted(action, result.outcome);
}

bool Workstation::cancel()
{
    // The newest receipts: a cashier cancels what was just taken in error.
    const QStringList receipts =
        column(QStringLiteral("select F_code from T_wyFKrec order by F_ID desc limit 50"));
    if (receipts.isEmpty())
        return false;
    return counted(QStringLiteral("cancel"), collection::ReceiptCancellation(m_db).cancel(
                                                 pick(receipts), QStringLiteral("admin"), QDate::currentDate()));
}

bool Workstation::moveParts()
{
    const QStringList parts = column(QStringLiteral("select F_ID from T_PJinfo order by F_ID"));
    if (parts.isEmpty())
        return false;
    const repairs::GoodsMovement m{pick(parts).toInt(), m_random.bounded(4) == 0,
                                   double(1 + m_random.bounded(5)), QString(), QDate::currentDate()};
    return counted(QStringLiteral("parts"), repairs::PartStore(m_db, m_scope).move(m, QStringLiteral("clerk")));
}

bool Workstation::repair()
{
    const QString action = QStringLiteral("repair");
    const repairs::RepairRecords records(m_db, m_scope);
    if (m_random.bounded(3) == 0) {
        const QStringList ids = column(QStringLiteral("select F_ID from t_ZHBX order by F_ID desc limit 20"));
        if (ids.isEmpty())
            return false;
        return counted(action, records.remove(pick(ids).toInt()));
    }
    QSqlQuery q(m_db);
    if (!q.exec(QStringLiteral("select F_ID, F_code, F_name, F_price1, F_XQname from T_PJinfo order by F_ID")))
        return error(action, q.lastError().text());
    QList<QSqlRecord> parts;
    while (q.next())
        parts << q.record();
    const QStringList areas = column(QStringLiteral("select F_name from T_XQinfo order by F_ID"));
    if (areas.isEmpty())
        return false;
    repairs::Repair r;
    r.code = QStringLiteral("001");   // a taken code gives way to the next free one
    r.area = pick(areas);
    r.owner = QStringLiteral("业主");
    r.reported = QDate::currentDate();
    r.fault = QStringLiteral("水管漏水");
    QList<repairs::RepairPart> used;
    // One or two parts, in any order, as the repairman lists them.
    for (int n = 1 + m_random.bounded(2); n > 0 && !parts.isEmpty(); --n) {
        const QSqlRecord part = pick(parts);
        repairs::RepairPart p;
        p.partId = part.value(0);
        p.code = part.value(1).toString();
        p.name = part.value(2).toString();
        p.amount = 1;
        p.price = p.total = part.value(3).toDouble();
        used << p;
    }
    return counted(action, records.create(r, used));
}

bool Workstation::statistics()
{
    const QString action = QStringLiteral("statistics");
    bool ok = false;
    fees::FeeCrossTable::Request r;
    r.feeItems = fees::FeeCrossTable::feeItemNames(m_db, &ok);
    if (!ok)
        return error(action, QStringLiteral("the fee items cannot be read"));
    r.level = m_random.bounded(2) == 0 ? fees::FeeCrossTable::Level::Area : fees::FeeCrossTable::Level::Building;
    QString text;
    if (!(m_random.bounded(2) == 0 ? fees::FeeCrossTable::fillPayable(m_db, r, &text)
                                   : fees::FeeCrossTable::fillPayments(m_db, r, &text)))
        return error(action, text);
    return readAll(action, {QStringLiteral("select * from tempFYrec"), {}});
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!clientsettings::connectDefault(args, "loadclient"))
        return 1;
    const int seconds = option(args, QStringLiteral("--seconds"), QStringLiteral("10")).toInt();
    Workstation desk(QSqlDatabase::database(), option(args, QStringLiteral("--seed"), QStringLiteral("1")).toUInt());
    desk.run(QDeadlineTimer(qint64(seconds) * 1000), option(args, QStringLiteral("--only"), QString()) == QLatin1String("pay"));
    desk.report();
    return 0;
}
