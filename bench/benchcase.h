#pragma once

#include "db/dbsettings.h"
#include "maintenance/rules/estategenerator.h"

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class RoundTripProxy;

// What every case is handed: the database filled with the generated estate,
// the number of houses asked for and how often each side runs.
struct BenchContext {
    QSqlDatabase db;
    int houses = 0;
    int repeats = 3;
    maintenance::GeneratedEstate estate;
    QString configPath;   // a Config.ini naming the database, for the programs a case starts
    db::DbSettings settings;   // of the database, for a case that makes a database of its own beside it
    RoundTripProxy *proxy = nullptr;   // with --rtt: what every connection goes through
    db::DbSettings directSettings;     // the same without the proxy, for setting a case up
};

// The times of one case over its runs, in milliseconds: our own code, and
// the bare engine doing the same work with plain statements. A case may also
// time the steps of each side, to tell where the time goes.
struct CaseResult {
    QList<double> ours;
    QList<double> bare;
    QList<QPair<QString, double>> oursSteps;   // step name and time, every run appended
    QList<QPair<QString, double>> bareSteps;
    QList<qint64> oursTrips;                   // round trips of each run, through the proxy
    QList<qint64> bareTrips;
    QString error;                             // set when the case could not run or the sides disagree
    QString unit = QStringLiteral("ms");       // of ours and bare; "MB" for memory

    static CaseResult failed(const QString &error)
    {
        CaseResult r;
        r.error = error;
        return r;
    }
};

// One line of the report. A new case is one function added to benchCases().
struct BenchCase {
    QString name;
    std::function<CaseResult(BenchContext &)> run;
    QString target = QStringLiteral("ratio <= 2");   // what the case should meet, as printed
};
