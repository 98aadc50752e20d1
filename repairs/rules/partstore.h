#pragma once

#include "access/rules/areascope.h"
#include "app/rules/ruleoutcome.h"

#include <QDate>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

namespace repairs {

// A spare part as the part edit window enters it.
struct Part {
    QString code;
    QString name;
    QString type;
    QString spec;
    QString address;     // place of origin
    QString unit;
    double salePrice = 0;       // F_price1
    double purchasePrice = 0;   // F_price2
    double stock = 0;           // taken only for a new part
    QString memo;               // kept as typed
    QString area;
};

// Goods received into or returned from the store for one part.
struct GoodsMovement {
    int part = 0;
    bool isReturn = false;
    double quantity = 0;
    QString memo;
    QDate day;
};

// The spare-parts store: parts with their prices and stock, and the goods
// received and returned. A part's code is unique within its residential
// area. Its stock changes only when it is created, through receipts and
// returns, and through repairs; changing a part (its price, its name) never
// writes its stock, so a receipt saved meanwhile on another workstation
// stays. Each receipt or return changes the stock and writes its journal row
// in one transaction.
class PartStore {
public:
    PartStore(QSqlDatabase db, const AreaScope &scope);

    static QString duplicateCodeMessage() { return QStringLiteral("商品编号重复，请重新输入！"); }
    static QString negativeStockMessage() { return QStringLiteral("库存数量不能小于0！"); }

    // Removes the goods journal of a part being deleted (its row as stored),
    // in the delete's transaction: a new part given the same code and area
    // starts with a journal of its own, not the receipts of the one before.
    static bool removeJournal(QSqlDatabase db, const QSqlRecord &stored, QString *error);

    // Saves a new part (id 0, with its opening stock) or changes one; the
    // outcome's id is its F_ID. Refusals name the input concerned.
    RuleOutcome save(int id, const Part &part, const QString &operatorName, const QDate &today) const;
    // Receives or returns goods; a return larger than the stock changes nothing.
    RuleOutcome move(const GoodsMovement &movement, const QString &operatorName) const;

private:
    static RuleOutcome checkInputs(const Part &part);
    RuleOutcome moveOnce(const GoodsMovement &movement, const QString &operatorName) const;

    QSqlDatabase m_db;
    AreaScope m_scope;
};

}  // namespace repairs
