// A client of its own for the tests that end one with SIGKILL in the middle
// of a write: it does the same writes as the windows, through the same rules,
// over and over until it is ended or has done count of them.
//
//   faultclient batch --rows N --count K    payable-fee batches of N new records,
//                                           the k-th marked "batch k" in F_memo1
//   faultclient repair --part ID --rows N --count K
//                                           repairs using the part in N rows each
//   faultclient clear --group G             the data clearing of group G (index)
//   faultclient hold --table T [--for MS]   holds a long write: SQLite's write
//                                           lock, or table T locked on PostgreSQL;
//                                           prints "HELD", lets go after MS ms
//                                           (or holds until ended) and prints "RELEASED"
//   (engine options as tests/support/clientsettings.h)
//
// Before each write it prints "writing <k>"; after each commit "WRITTEN <k>"
// (batch), "STORED <code>" (repair) or "CLEARED"; a refused or failed write
// prints "FAILED <message>".

#include "access/rules/areascope.h"
#include "app/rules/pendingbatch.h"
#include "db/connection.h"
#include "fees/rules/payablefees.h"
#include "maintenance/rules/dataclearing.h"
#include "repairs/rules/repairrecords.h"
#include "tests/support/clientsettings.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <cstdio>

namespace {

using clientsettings::option;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void writeBatches(QSqlDatabase db, int rows, int count)
{
    for (int k = 1; k <= count; ++k) {
        PendingBatch batch(fees::PayableFees::kTable);
        QSqlQuery q(db);
        q.exec(QStringLiteral("select * from T_wyFYrec where 1=0"));
        batch.load(q);
        fees::PayableFees::installFieldRules(batch);
        for (int r = 0; r < rows; ++r)
            batch.appendRow({{QStringLiteral("F_mainID"), r + 1},
                             {QStringLiteral("F_FZcode"), QString::number(r + 1)},
                             {QStringLiteral("F_XQname"), QStringLiteral("阳光小区")},
                             {QStringLiteral("F_SFtype"), QStringLiteral("按住户")},
                             {QStringLiteral("F_SFname"), QStringLiteral("物业管理费")},
                             {QStringLiteral("F_amount"), 1.0},
                             {QStringLiteral("F_price"), 10.0 + r},
                             {QStringLiteral("F_memo1"), QStringLiteral("batch %1").arg(k)},
                             {QStringLiteral("F_editDate"), QDate::currentDate()}});
        say(QStringLiteral("writing %1").arg(k));
        const RuleOutcome o = fees::PayableFees::writeBatch(db, batch);
        say(o.isDone() ? QStringLiteral("WRITTEN %1").arg(k) : QStringLiteral("FAILED ") + o.message);
    }
}

void writeRepairs(QSqlDatabase db, int part, int rows, int count)
{
    for (int k = 1; k <= count; ++k) {
        repairs::Repair r;
        r.code = QStringLiteral("001");   // taken codes give way to the next free one
        r.area = QStringLiteral("阳光小区");
        r.owner = QStringLiteral("张三");
        r.reported = QDate::currentDate();
        QList<repairs::RepairPart> parts;
        for (int i = 0; i < rows; ++i) {
            repairs::RepairPart p;
            p.partId = part;
            p.code = QStringLiteral("X");
            p.amount = 1;
            p.price = p.total = 10;
            parts << p;
        }
        say(QStringLiteral("writing %1").arg(k));
        QString code;
        const RuleOutcome o = repairs::RepairRecords(db, AreaScope()).create(r, parts, &code);
        say(o.isDone() ? QStringLiteral("STORED ") + code : QStringLiteral("FAILED ") + o.message);
    }
}

bool hold(QSqlDatabase db, const QString &table, int milliseconds)
{
    QSqlQuery q(db);
    const bool held = db.driverName() == QLatin1String("QSQLITE")
                          ? q.exec(QStringLiteral("BEGIN IMMEDIATE"))
                          // The name comes from the test's own arguments.
                          : q.exec(QStringLiteral("BEGIN")) && q.exec(QStringLiteral("LOCK TABLE ") + table + QStringLiteral(" IN EXCLUSIVE MODE"));
    if (!held)
        return false;
    say(QStringLiteral("HELD"));
    for (int waited = 0; milliseconds <= 0 || waited < milliseconds; waited += 10)
        QThread::msleep(10);
    q.exec(QStringLiteral("ROLLBACK"));
    say(QStringLiteral("RELEASED"));
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!clientsettings::connectDefault(args, "faultclient"))
        return 1;
    QSqlDatabase db = QSqlDatabase::database();
    const QString work = args.value(1);
    const int rows = option(args, QStringLiteral("--rows"), QStringLiteral("100")).toInt();
    const int count = option(args, QStringLiteral("--count"), QStringLiteral("1")).toInt();
    if (work == QLatin1String("batch")) {
        writeBatches(db, rows, count);
    } else if (work == QLatin1String("repair")) {
        writeRepairs(db, option(args, QStringLiteral("--part")).toInt(), rows, count);
    } else if (work == QLatin1String("clear")) {
        say(QStringLiteral("writing 1"));
        QString why;
        const bool cleared = DataClearing::clear(db, {option(args, QStringLiteral("--group")).toInt()}, &why);
        say(cleared ? QStringLiteral("CLEARED") : QStringLiteral("FAILED ") + why);
    } else if (work == QLatin1String("hold")) {
        if (!hold(db, option(args, QStringLiteral("--table")), option(args, QStringLiteral("--for")).toInt()))
            return 1;
    } else {
        std::fprintf(stderr, "faultclient: unknown work %s\n", qPrintable(work));
        return 2;
    }
    return 0;
}
