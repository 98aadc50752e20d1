#pragma once

#include "access/rules/areascope.h"
#include "db/boundstatement.h"
#include "app/rules/ruleoutcome.h"

#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class PendingBatch;

namespace fees {

// A shared meter as its edit window shows it (a row of T_GTinfo).
struct SharedMeter {
    QString code;
    QString name;
    QString feeItem;    // F_type: the by-usage fee item the meter is charged as
    double reading = 0;
    QString area;
    QString memo;
};

// The rules of the shared meters and the households that share each of them
// (T_GTdetail, rows bound to the meter by its code): the household chooser's
// offer, and the meter written together with its household list.
namespace SharedMeters {

inline const QString kTable = QStringLiteral("T_GTinfo");
inline const QString kHouseholdTable = QStringLiteral("T_GTdetail");

QString emptyCodeMessage();     // "项目编号不能为空！"
QString codeTakenMessage();     // "费项编号重复，请修改！"
QString nameTakenMessage();     // "费项名称重复，请修改！"
QString saveFailedMessage();    // "保存失败，请检测数据库连接！"
QString deleteFailedMessage();  // "操作失败，请检查连接..."

// Loads the household rows of a meter into the batch, no pending change
// after it; an empty code loads none (a new meter), even where old rows
// without a code exist.
bool loadHouseholds(QSqlDatabase db, const QString &code, PendingBatch &batch, QString *error = nullptr);

// A column of a row read from either engine (PostgreSQL names columns in
// lower case); null when the row has no such column.
QVariant fieldOf(const QVariantMap &row, const QString &column);

// The household row of a house as the chooser lists it (F_ID, F_code,
// F_XQname, F_LDcode, F_FZname).
QVariantMap householdOf(const QVariantMap &house);
// The houses in a household list, by their F_ID.
QSet<int> housesIn(const PendingBatch &households);

// What the household chooser lists: the houses of the operator's areas that
// are not yet in the meter's list (by house, not by room code: room 101
// repeats in every building), narrowed by its filters.
struct HouseFilter {
    bool occupiedOnly = false;  // "只显示有住户房间": houses with a status other than unsold
    QString area;               // contained in the area name
    QString building;           // contained in the building number
};
BoundStatement houseOffer(QSqlDatabase db, const HouseFilter &filter, const QSet<int> &excluded,
                          const AreaScope &scope);

// The meter chooser of the shared-fee window: the meters of the operator's
// areas, and the households of one of them narrowed by area and building
// (contained in either), in area and building order.
BoundStatement meterList(const AreaScope &scope);
BoundStatement meterHouseholds(const QString &code, const QString &area, const QString &building);

// Saves a meter (id null for a new one) with its household list in one
// transaction. The code must not be empty and neither code nor name may be
// another meter's; every household row takes the code as saved, whatever
// was typed when it was added. On success the batch holds the rows as stored
// and the outcome's id is the meter's F_ID; otherwise nothing is written and
// the batch keeps its changes.
// An area outside the operator's areas is refused too.
RuleOutcome save(QSqlDatabase db, const SharedMeter &meter, const QVariant &id, PendingBatch &households,
                 const AreaScope &scope = AreaScope());

// Deletes a meter and its household list in one transaction. Payable-fee
// records already billed from the meter stay.
RuleOutcome remove(QSqlDatabase db, const QString &code);

}  // namespace SharedMeters

}  // namespace fees
