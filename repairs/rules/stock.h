#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace repairs {

// The stock of the spare parts: every change is relative to what is stored
// (F_amount = F_amount ± quantity) and addresses the part by its F_ID, inside
// the caller's transaction, so that concurrent receipts, returns and repairs
// never overwrite each other. Stock is never taken below zero: the statement
// itself refuses, so two clients cannot both use the last unit.
class Stock {
public:
    enum class Result { Done, Short, Missing, Failed };

    // The journal's kinds of movement (F_OperFlag).
    static constexpr int kReceived = 1;
    static constexpr int kReturned = -1;
    static constexpr int kOpening = 0;   // the stock a part was created with
    // What the repairs cleared by the data clearing had taken out of stock,
    // so that the journal still explains the stock they leave behind.
    static constexpr int kClearedRepairs = -2;

    explicit Stock(QSqlDatabase db);

    static QString shortageMessage() { return QStringLiteral("库存货品已经不足，请检查！"); }

    // Puts a quantity into stock (a receipt, the parts of a deleted repair).
    Result add(int partId, double quantity, QString *error = nullptr) const;
    // Takes a quantity out of stock, only while at least that much is there.
    Result take(int partId, double quantity, QString *error = nullptr) const;

    // The part a repair's part row stands for: its F_PJid; for older rows
    // without one, the only part with that code. Where several parts share
    // the code the row is ambiguous: no guess by the repair's area, which a
    // part may share with another of that code after a rename.
    struct PartOfRow {
        enum Kind { Found, Gone, Ambiguous, Failed };
        Kind kind = Failed;
        int id = 0;
    };
    PartOfRow partOfRow(const QVariant &partId, const QString &code) const;

    // A row of the goods journal T_pjJHrec for a part, with its code, area
    // and prices as stored now.
    struct JournalEntry {
        int part = 0;
        int flag = kReceived;
        double quantity = 0;    // always positive
        QString memo;
        QString operatorName;
        QDate day;
    };
    bool journal(const JournalEntry &entry, QString *error = nullptr) const;

private:
    Result move(int partId, double change, QString *error) const;

    QSqlDatabase m_db;
};

}  // namespace repairs
