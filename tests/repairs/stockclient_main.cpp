// A workstation of its own for the tests that race several against the same
// parts: each is a separate process with its own connection, saving repairs
// that use one unit of a part at a time, or returning goods, through the same
// rules as the windows.
//
//   stockclient repair|return --part ID --count N  (engine options below)
//     --engine sqlite --file PATH
//     --engine postgres --host H --port P --database D --user U --password W
//
// It prints one line a stored repair or return, "STORED <repair code or part>",
// and one line a refused one, "REFUSED <message>", each after the commit.

#include "access/rules/areascope.h"
#include "db/connection.h"
#include "tests/support/clientsettings.h"
#include "repairs/rules/partstore.h"
#include "repairs/rules/repairrecords.h"

#include <QCoreApplication>
#include <QDate>
#include <QStringList>

#include <cstdio>

namespace {

using clientsettings::option;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!clientsettings::connectDefault(args, "stockclient"))
        return 1;
    QSqlDatabase db = QSqlDatabase::database();
    const int part = option(args, QStringLiteral("--part")).toInt();
    const int count = option(args, QStringLiteral("--count"), QStringLiteral("10")).toInt();
    const bool returns = args.value(1) == QLatin1String("return");
    for (int n = 0; n < count; ++n) {
        if (returns) {
            const RuleOutcome o = repairs::PartStore(db, AreaScope())
                                      .move({part, true, 1, QString(), QDate::currentDate()}, QStringLiteral("clerk"));
            say(o.isDone() ? QStringLiteral("STORED %1").arg(part) : QStringLiteral("REFUSED ") + o.message);
            continue;
        }
        repairs::Repair r;
        r.code = QStringLiteral("001");   // taken codes give way to the next free one
        r.area = QStringLiteral("阳光小区");
        r.owner = QStringLiteral("张三");
        r.reported = QDate::currentDate();
        repairs::RepairPart p;
        p.partId = part;
        p.code = QStringLiteral("X");
        p.amount = 1;
        p.price = p.total = 10;
        QString code;
        const RuleOutcome o = repairs::RepairRecords(db, AreaScope()).create(r, {p}, &code);
        say(o.isDone() ? QStringLiteral("STORED ") + code : QStringLiteral("REFUSED ") + o.message);
    }
    return 0;
}
