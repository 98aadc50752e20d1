// velctl demo: a demonstration estate in the configured database, only when
// that database holds no business rows (a freshly installed one): no
// subcommand empties a database that holds an office's data.

#include "app/cli/commandline.h"
#include "app/cli/commands.h"

#include "maintenance/rules/demoestate.h"

#include <QElapsedTimer>

namespace cli {

// The settings are not used: the database comes from the arguments' --config path, because it may
// have to be created before anyone can log in.
int demo(const Arguments &args, const db::DbSettings &)
{
    maintenance::DemoRequest request;
    bool housesOk = true, monthsOk = true;
    if (args.has(QStringLiteral("--houses")))
        request.houses = args.text(QStringLiteral("--houses")).toInt(&housesOk);
    if (args.has(QStringLiteral("--months")))
        request.months = args.text(QStringLiteral("--months")).toInt(&monthsOk);
    // A value toInt cannot read whole, such as "--houses ten", or any plain word gives the usage
    // error (BadInput).
    if (!housesOk || !monthsOk || !args.words().isEmpty())
        return args.usage();

    bool created = false;
    if (!connectCreatingDatabase(args.all(), &created))
        return DatabaseFailed;
    // The login is only checked when the arguments name an operator; its nonzero exit code is
    // returned as it is.
    if (const int refused = logInWhenGiven(args))
        return refused;
    bool ok = false;
    const bool holdsData = maintenance::DemoEstate::holdsData(database(), &ok);
    // ok false means the check itself failed, so no estate is made on a database whose contents
    // are unknown.
    if (!ok)
        return fail(DatabaseFailed, QStringLiteral("the database cannot be read"));
    if (holdsData)
        return fail(Refused, maintenance::DemoEstate::holdsDataMessage());
    QElapsedTimer clock;
    clock.start();
    maintenance::DemoSummary made;
    QString error;
    if (!maintenance::DemoEstate().create(database(), request, &made, &error))
        return fail(BadInput, error);
    // Whole seconds, truncated: a run of 2999 ms reports 2 s.
    const qint64 seconds = clock.elapsed() / 1000;
    // The JSON carries fewer figures than the line: no months, parking spaces, prepayments, meters
    // or repairs.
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
