// velctl demo: a demonstration estate in the configured database.

#include "app/cli/commandline.h"
#include "app/cli/commands.h"

#include "collection/rules/reconciliation.h"
#include "maintenance/rules/demoestate.h"

#include <QElapsedTimer>

namespace cli {

int demo(const QStringList &all)
{
    const Arguments args(all, {QStringLiteral("--force"), QStringLiteral("--json")});
    maintenance::DemoRequest request;
    bool housesOk = true, monthsOk = true;
    if (args.has(QStringLiteral("--houses")))
        request.houses = args.text(QStringLiteral("--houses")).toInt(&housesOk);
    if (args.has(QStringLiteral("--months")))
        request.months = args.text(QStringLiteral("--months")).toInt(&monthsOk);
    if (!housesOk || !monthsOk || !args.words().isEmpty())
        return fail(BadInput, QStringLiteral("usage: velctl demo [--houses N] [--months M] [--force] [--config PATH]"));
    request.replace = args.has(QStringLiteral("--force"));

    bool created = false;
    if (!connectCreatingDatabase(all, &created))
        return DatabaseFailed;
    QElapsedTimer clock;
    clock.start();
    maintenance::DemoSummary made;
    QString error;
    if (!maintenance::DemoEstate().create(database(), request, &made, &error)) {
        bool ok = false;
        const bool full = maintenance::DemoEstate::holdsData(database(), &ok);
        return fail(ok && full && !request.replace ? Refused : BadInput,
                    full && !request.replace ? error + QStringLiteral(" (--force)") : error);
    }
    const qint64 seconds = clock.elapsed() / 1000;
    report(args,
           QStringLiteral("%1demonstration estate: %2 areas, %3 houses, %4 months billed (%5 fee records, %6 receipts), "
                          "%7 parking spaces, %8 prepayments, %9 shared meters, %10 repairs, in %11 s")
               .arg(created ? QStringLiteral("new database, ") : QString())
               .arg(made.estate.areas.size())
               .arg(made.estate.houses)
               .arg(request.months)
               .arg(made.estate.feeRecords)
               .arg(made.estate.receipts)
               .arg(made.parkingSpaces)
               .arg(made.prepayments)
               .arg(made.sharedMeters)
               .arg(made.repairs)
               .arg(seconds),
           {{QStringLiteral("created"), created},
            {QStringLiteral("areas"), int(made.estate.areas.size())},
            {QStringLiteral("houses"), made.estate.houses},
            {QStringLiteral("feeRecords"), made.estate.feeRecords},
            {QStringLiteral("receipts"), made.estate.receipts}});
    return Done;
}

}  // namespace cli
