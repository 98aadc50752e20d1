#pragma once

#include "access/rules/areascope.h"
#include "app/rules/ruleoutcome.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace repairs {

// A part used by a repair, as the edit window's parts list holds it.
struct RepairPart {
    QVariant partId;      // F_ID of the part in T_PJinfo (F_PJid)
    QString code;
    QString name;
    QString type;
    QString spec;
    QString brand;
    QString address;
    QString unit;
    double amount = 0;
    double price = 0;
    double total = 0;     // price × amount
    QString memo;
};

// A repair request as the edit window enters it.
struct Repair {
    QString code;
    int house = -1;       // F_mainID; -1 when no house was chosen
    QString area;
    QString building;
    QString room;
    QString owner;
    QDate reported;
    QString receiver;     // F_JDemp
    QString fault;        // F_memo1, as typed
    double serviceFee = 0;
    QString repairman;    // F_WXemp
    QDate repaired;       // null: not repaired yet
    QString satisfaction;
    QString result;       // F_memo2, as typed
    double materials = 0; // of a changed repair: its stored materials cost
};

// The repairs and the stock they use. A new repair, its parts rows and the
// stock they take are written in one transaction: when any part is short or
// any statement fails nothing is saved. A repair's code is proposed and, when
// another client took it meanwhile, replaced by the next free one. Deleting a
// repair returns exactly its parts to stock, in the same transaction. A
// changed repair keeps its parts and changes no stock.
class RepairRecords {
public:
    RepairRecords(QSqlDatabase db, const AreaScope &scope);

    static constexpr int kCodeWidth = 3;
    static QString ownerRequiredMessage() { return QStringLiteral("当前业主姓名不能为空！"); }
    static QString deleteFailedMessage() { return QStringLiteral("操作失败，请检查连接..."); }
    static QString negativeAmountMessage() { return QStringLiteral("配件数量不能小于零，请检查！"); }
    static double materialsOf(const QList<RepairPart> &parts);

    // Saves a new repair with its parts (rows without a part code are left
    // out); the outcome's id is its F_ID and *storedCode the code stored.
    RuleOutcome create(const Repair &repair, const QList<RepairPart> &parts, QString *storedCode = nullptr) const;
    // Changes a stored repair; its parts and the stock stay as they are.
    RuleOutcome change(int id, const Repair &repair) const;
    // Deletes a repair and returns its parts to stock.
    RuleOutcome remove(int id) const;

private:
    QSqlDatabase m_db;
    AreaScope m_scope;
};

}  // namespace repairs
