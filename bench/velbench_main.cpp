// velbench: how long the system's own code takes for a piece of work on a
// generated estate, beside the bare engine doing the same work with plain
// statements. One line per case; the ratio is ours / bare.
//
//   velbench --engine sqlite|postgres --houses N [--config FILE] [--repeat R]
//            [--rtt MS]   (PostgreSQL: through a proxy that delays each round
//                          trip by MS and counts them, as a far office)

#include "bench/benchcases.h"
#include "bench/benchdatabase.h"
#include "bench/machine.h"
#include "bench/roundtripproxy.h"
#include "bench/windowcases.h"
#include "app/snapshot.h"
#include "db/connection.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

void say(const QString &line)
{
    // Flushed at once so each case's line appears as soon as that case finishes, even when stdout
    // is a pipe.
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int fail(const QString &what)
{
    // The 1 becomes main's exit code through return fail(...).
    std::fprintf(stderr, "velbench: %s\n", qPrintable(what));
    return 1;
}

double best(const QList<double> &times)
{
    // An empty list gives 0, which the table later prints as "-".
    return times.isEmpty() ? 0 : *std::min_element(times.cbegin(), times.cend());
}

// The best time of every step of one side, in the order the steps come.
QString stepLine(const QString &side, const QList<QPair<QString, double>> &steps)
{
    // names keeps each step name in the order it first appears. fastest keeps the lowest time seen
    // under that name. For example, steps (a 5, b 3, a 4) print "a 4.0 ms, b 3.0 ms".
    QStringList names;
    QHash<QString, double> fastest;
    for (const auto &[name, ms] : steps) {
        if (!names.contains(name))
            names << name;
        fastest[name] = fastest.contains(name) ? std::min(fastest.value(name), ms) : ms;
    }
    QStringList parts;
    for (const QString &name : std::as_const(names))
        parts << QStringLiteral("%1 %2 ms").arg(name).arg(fastest.value(name), 0, 'f', 1);
    // A width of -4 left-aligns the side name in four columns, so the "ours" and "bare" lines line
    // up.
    return QStringLiteral("    %1 by step (best of each): ").arg(side, -4) + parts.join(QStringLiteral(", "));
}

QString runsLine(const QString &side, const QList<double> &times)
{
    QStringList parts;
    for (const double ms : times)
        parts << QString::number(ms, 'f', 1);
    return QStringLiteral("    %1 runs (ms): ").arg(side, -4) + parts.join(QStringLiteral(" "));
}

// The fewest round trips of a side's runs.
QString tripsFigure(const QList<qint64> &trips)
{
    // "-" stands for a side that recorded no trips.
    return trips.isEmpty() ? QStringLiteral("-")
                           : QString::number(*std::min_element(trips.cbegin(), trips.cend()));
}

}  // namespace

int main(int argc, char *argv[])
{
    // The window cases open the client's windows without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A QApplication rather than a core application, because the window cases create widgets.
    QApplication app(argc, argv);
    QApplication::setFont(Snapshot::chooseFont());
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the system's own code against the bare engine."));
    parser.addHelpOption();
    const QCommandLineOption engineOption(QStringLiteral("engine"), QStringLiteral("sqlite or postgres"),
                                          QStringLiteral("engine"), QStringLiteral("sqlite"));
    const QCommandLineOption housesOption(QStringLiteral("houses"), QStringLiteral("houses of the billed area"),
                                          QStringLiteral("N"), QStringLiteral("10000"));
    const QCommandLineOption configOption(QStringLiteral("config"),
                                          QStringLiteral("Config.ini naming the PostgreSQL server to use "
                                                         "instead of a throwaway one"),
                                          QStringLiteral("FILE"));
    const QCommandLineOption repeatOption(QStringLiteral("repeat"), QStringLiteral("runs of each side"),
                                          QStringLiteral("R"), QStringLiteral("3"));
    const QCommandLineOption monthsOption(QStringLiteral("months"), QStringLiteral("months billed before"),
                                          QStringLiteral("M"), QStringLiteral("3"));
    const QCommandLineOption stepsOption(QStringLiteral("steps"), QStringLiteral("also print every run and the steps of each side"));
    const QCommandLineOption casesOption(QStringLiteral("cases"),
                                         QStringLiteral("names of the cases to run, a part of each name, joined by commas"),
                                         QStringLiteral("NAMES"));
    const QCommandLineOption childOption(QStringLiteral("child"), QStringLiteral("(started by velbench itself)"),
                                         QStringLiteral("MODE"));
    const QCommandLineOption rttOption(QStringLiteral("rtt"),
                                       QStringLiteral("PostgreSQL through a proxy adding this round-trip time, "
                                                      "counting round trips"),
                                       QStringLiteral("ms"));
    parser.addOptions({engineOption, housesOption, configOption, repeatOption, monthsOption, stepsOption, casesOption,
                       childOption, rttOption});
    // process() ends the program itself on --help or on an unknown option.
    parser.process(app);
    // Child mode runs one piece of work for the memory cases and exits. The other options are
    // neither checked nor used there.
    if (parser.isSet(childOption))
        return runBenchChild(parser.value(childOption), parser.value(configOption));

    const QString engineName = parser.value(engineOption).toLower();
    if (engineName != QStringLiteral("sqlite") && engineName != QStringLiteral("postgres"))
        return fail(QStringLiteral("--engine is sqlite or postgres"));
    bool ok = false;
    // The database outlives the context, whose handle must be gone first.
    BenchDatabase database;
    BenchContext context;
    // Each number is checked before any database work, so a bad option fails without creating
    // anything.
    context.houses = parser.value(housesOption).toInt(&ok);
    if (!ok || context.houses < 1)
        return fail(QStringLiteral("--houses wants a number above 0"));
    context.repeats = parser.value(repeatOption).toInt(&ok);
    if (!ok || context.repeats < 1)
        return fail(QStringLiteral("--repeat wants a number above 0"));
    const int months = parser.value(monthsOption).toInt(&ok);
    if (!ok || months < 1)
        return fail(QStringLiteral("--months wants a number above 0"));

    QString error;
    const db::Engine engine = engineName == QStringLiteral("postgres") ? db::Engine::Postgres : db::Engine::Sqlite;
    if (!database.create(engine, parser.value(configOption), &error))
        return fail(QStringLiteral("cannot create the database: ") + error);
    context.db = database.db();
    // directSettings keeps the server's own address. settings may later be pointed at the proxy.
    context.settings = context.directSettings = database.settings();
    // The config file is what the client session and the child processes open, so an empty path is
    // fatal.
    context.configPath = database.writeConfig(&error);
    if (context.configPath.isEmpty())
        return fail(error);

    maintenance::EstateSize size;
    size.areas = 1;
    size.housesPerArea = context.houses;
    size.months = months;
    QElapsedTimer generation;
    generation.start();
    if (!maintenance::EstateGenerator(size).generate(context.db, &context.estate, &error))
        return fail(QStringLiteral("cannot generate the estate: ") + error);
    // Sent to stderr so that stdout holds only the table.
    std::fprintf(stderr, "velbench: estate of %d houses, %d fee records generated in %.1f s\n",
                 context.estate.houses, context.estate.feeRecords, double(generation.elapsed()) / 1000);

    // Generated over the direct connection; timed through the proxy.
    std::unique_ptr<RoundTripProxy> proxy;
    QString farness;
    if (parser.isSet(rttOption)) {
        // The range 0 to 1000 ms is checked before the engine, so a bad value is reported first
        // even with SQLite.
        const int rtt = parser.value(rttOption).toInt(&ok);
        if (!ok || rtt < 0 || rtt > 1000)
            return fail(QStringLiteral("--rtt wants milliseconds from 0 to 1000"));
        if (engine != db::Engine::Postgres)
            return fail(QStringLiteral("--rtt is for a server: --engine postgres"));
        // The proxy is built from settings before they are rewritten, so it points at the real
        // server and the bench then points at the proxy.
        proxy = std::make_unique<RoundTripProxy>(context.settings.host, context.settings.port, rtt);
        if (!proxy->start(&error))
            return fail(error);
        context.settings.host = QStringLiteral("127.0.0.1");
        context.settings.port = proxy->port();
        // A separately named connection is opened through the proxy, and it replaces context.db
        // for every case that follows.
        if (!db::openConnection(context.settings, QStringLiteral("velbench-far"), &error))
            return fail(QStringLiteral("cannot connect through the proxy: ") + error);
        context.db = QSqlDatabase::database(QStringLiteral("velbench-far"), false);
        context.proxy = proxy.get();
        // The config is rewritten with the proxy's address, so ClientSession and the child
        // processes also connect through the proxy.
        context.configPath = database.writeConfig(context.settings, &error);
        if (context.configPath.isEmpty())
            return fail(error);
        farness = QStringLiteral(", through a proxy adding %1 ms per round trip").arg(rtt);
    }

    // Numbered placeholders are filled lowest first: %1 description, %2 houses, %3 machine, %4
    // repeats, %5 the proxy note, which lands right after the engine.
    say(QStringLiteral("velbench: engine %1%5, houses %2, machine %3, best of %4 runs per side")
            .arg(database.description())
            .arg(context.houses)
            .arg(machineDescription())
            .arg(context.repeats)
            .arg(farness));
    const QString tripsTitle = proxy ? QStringLiteral("  trips ours/bare") : QString();
    // Gets the same fill order as the case lines: %1 to %4 are case, ours, bare and ratio, %5 the
    // target and %6 the trips column. A width of -34 left-aligns, and positive widths right-align.
    say(QStringLiteral("%1 %2 %3 %4%6  %5")
            .arg(QStringLiteral("case"), -34)
            .arg(QStringLiteral("ours"), 12)
            .arg(QStringLiteral("bare"), 12)
            .arg(QStringLiteral("ratio"), 7)
            .arg(QStringLiteral("target"))
            .arg(tripsTitle));
    // SkipEmptyParts makes "--cases ," an empty list, so every case runs.
    const QStringList wanted = parser.value(casesOption).split(QLatin1Char(','), Qt::SkipEmptyParts);
    int failures = 0;
    for (const BenchCase &benchCase : benchCases()) {
        // A case runs when any wanted part, trimmed, occurs anywhere in its name, ignoring case;
        // "fee" matches every fee case.
        if (!wanted.isEmpty()
            && std::none_of(wanted.cbegin(), wanted.cend(),
                            [&](const QString &w) { return benchCase.name.contains(w.trimmed(), Qt::CaseInsensitive); }))
            continue;
        const CaseResult result = benchCase.run(context);
        // A failed case is counted and the rest still run. Any failure makes the exit code 1.
        if (!result.error.isEmpty()) {
            say(QStringLiteral("%1 failed: %2").arg(benchCase.name, result.error));
            ++failures;
            continue;
        }
        const double ours = best(result.ours);
        const double bare = best(result.bare);
        // Values under 10 get three decimals and the rest one: 4.56789 prints "4.568" and 123.45
        // prints "123.5", followed by the unit. A best of zero or below prints "-".
        const auto figure = [&](double value) {
            return value > 0 ? QStringLiteral("%1 %2").arg(value, 0, 'f', value < 10 ? 3 : 1).arg(result.unit)
                             : QStringLiteral("-");
        };
        // Right-justified to the title's width so the trips column lines up under its heading.
        const QString trips = proxy ? QStringLiteral("%1/%2").arg(tripsFigure(result.oursTrips),
                                                                     tripsFigure(result.bareTrips))
                                           .rightJustified(tripsTitle.size())
                                    : QString();
        say(QStringLiteral("%1 %2 %3 %4%6  %5")
                .arg(benchCase.name, -34)
                .arg(figure(ours), 12)
                .arg(figure(bare), 12)
                .arg(bare > 0 ? QString::number(ours / bare, 'f', 2) : QStringLiteral("-"), 7)
                .arg(benchCase.target)
                .arg(trips));
        // --steps adds every run's time and, where a side recorded steps, the best time of each
        // step.
        if (parser.isSet(stepsOption)) {
            say(runsLine(QStringLiteral("ours"), result.ours));
            say(runsLine(QStringLiteral("bare"), result.bare));
            if (!result.oursSteps.isEmpty())
                say(stepLine(QStringLiteral("ours"), result.oursSteps));
            if (!result.bareSteps.isEmpty())
                say(stepLine(QStringLiteral("bare"), result.bareSteps));
        }
    }
    return failures == 0 ? 0 : 1;
}
