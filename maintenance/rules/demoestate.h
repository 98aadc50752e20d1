#pragma once

#include "maintenance/rules/estategenerator.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

namespace maintenance {

struct DemoRequest {
    int houses = 300;
    int months = 12;
    QDate today = QDate::currentDate();
};

struct DemoSummary {
    GeneratedEstate estate;
    int parkingSpaces = 0;
    int facilities = 0;
    int registerRows = 0;       // cleaning, patrol and suggestion rows
    int prepayments = 0;
    int sharedMeters = 0;
    int repairs = 0;
};

// A demonstration estate that lives: the made-up areas, houses and months of
// billing and payments, with most fees paid and some in arrears, and around
// them the parking spaces, public facilities, cleaning and patrol registers,
// residents' suggestions and prepayments an office keeps, a shared meter of
// every area read and split over its households, and the spare parts store
// with repairs that used its parts. Meters, parts and repairs go through the
// same rules as their windows. The months billed
// end a month before today, so the newest bills are the ones still open.
class DemoEstate {
public:
    // The business tables a demonstration writes or depends on, children
    // before parents; the code lists, operators and settings are not among them.
    static QStringList businessTables();
    // True when any business table holds a row; *ok false when the database failed.
    static bool holdsData(QSqlDatabase db, bool *ok);
    // Why a database that holds data gets no demonstration.
    static QString holdsDataMessage();

    // Only into a database without business rows: a demonstration never
    // mixes with an office's data, nor replaces it.
    bool create(QSqlDatabase db, const DemoRequest &request, DemoSummary *summary, QString *error);

private:
    static bool addSharedMeters(QSqlDatabase db, const DemoRequest &request, DemoSummary *out, QString *error);
    static bool addRepairs(QSqlDatabase db, const DemoRequest &request, DemoSummary *out, QString *error);
};

}  // namespace maintenance
