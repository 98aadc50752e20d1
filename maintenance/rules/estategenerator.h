#pragma once

#include "fees/rules/payablefees.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace maintenance {

// How large a made-up estate is and where its billing history starts.
struct EstateSize {
    int areas = 2;
    int housesPerArea = 200;
    // Billed months; the first ends at firstBillDate, each later one a
    // calendar month after the one before.
    int months = 3;
    QDate firstBillDate = QDate(2024, 1, 25);
    // Share of the billed house-months that were paid, in percent.
    int paidPercent = 60;
    quint32 seed = 1;
};

// What a generation wrote, for the caller to go on from.
struct GeneratedEstate {
    QStringList areas;
    int houses = 0;
    QList<fees::CurrentFee> feeItems;   // one or more of every charge kind
    int feeRecords = 0;
    int paidRecords = 0;
    int receipts = 0;
    QDate lastBillDate;                 // this-date of the latest billed month
};

// Fills an empty estate with made-up data, for demonstrations and for
// measuring the system on realistic sizes: residential areas with their
// buildings, houses with owners and residents (mostly sold or occupied, some
// unsold), fee items of every charge kind, and months of payable-fee records
// for every house and item, with meter readings that grow month by month;
// some months are paid, each payment with its receipt. The same size and seed
// always give the same estate.
//
// Each table is written in one transaction through one prepared statement.
// Nobody else should write the estate tables meanwhile: a database that
// already holds areas, houses, fee items or fee records is refused.
class EstateGenerator {
public:
    explicit EstateGenerator(const EstateSize &size) : m_size(size) {}

    bool generate(QSqlDatabase db, GeneratedEstate *result, QString *error = nullptr);

    // The charge kinds the system's billing knows.
    static QStringList chargeKinds();
    // The fee items of a generated estate, by-usage ones first.
    static QList<fees::CurrentFee> feeItems();

private:
    EstateSize m_size;
};

}  // namespace maintenance
