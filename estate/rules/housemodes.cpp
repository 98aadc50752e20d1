/*
 * Maps each HouseMode to its window caption and to the status proposed at opening. It also lists
 * the columns of the house group and of the contract page.
 */
#include "estate/rules/housemodes.h"

#include "estate/rules/housestatus.h"

namespace estate {

QString HouseModes::caption(HouseMode mode)
{
    // Every enumerator has a case; the empty string after the switch is reached only by a value
    // outside the enum.
    switch (mode) {
    case HouseMode::New:
        return QStringLiteral("房产住户档案 - 新增");
    case HouseMode::Change:
        return QStringLiteral("房产住户档案 - 修改");
    case HouseMode::Copy:
        return QStringLiteral("房产住户档案 - 复制");
    case HouseMode::Sale:
        return QStringLiteral("房产销售 - 编辑");
    case HouseMode::MoveIn:
        return QStringLiteral("住户入住 - 编辑");
    }
    return QString();
}

QString HouseModes::statusAtOpening(HouseMode mode, const QString &stored)
{
    // New proposes unsold, Sale sold and MoveIn occupied. Change and Copy keep the stored status.
    switch (mode) {
    case HouseMode::New:
        return HouseStatus::unsold();
    case HouseMode::Sale:
        return HouseStatus::sold();
    case HouseMode::MoveIn:
        return HouseStatus::occupied();
    default:
        return stored;
    }
}

// The same twelve columns, in the same order, as the first twelve of HouseRules::editColumns.
QStringList HouseModes::houseGroupColumns()
{
    return {QStringLiteral("F_XQname"),   QStringLiteral("F_LDcode"),    QStringLiteral("F_DYcode"),
            QStringLiteral("F_code"),     QStringLiteral("F_FXtype"),    QStringLiteral("F_LouCeng"),
            QStringLiteral("F_chaoXiang"), QStringLiteral("F_curStatus"), QStringLiteral("F_buildArea"),
            QStringLiteral("F_useArea"),  QStringLiteral("F_chanquan"),  QStringLiteral("F_mem1")};
}

// The same twelve columns as places 13 to 24 of HouseRules::editColumns, in a different order.
QStringList HouseModes::contractColumns()
{
    return {QStringLiteral("F_HTcode"),   QStringLiteral("F_HTprice"),   QStringLiteral("F_HTdate"),
            QStringLiteral("F_HTtype"),   QStringLiteral("F_FZname"),    QStringLiteral("F_SFZcode"),
            QStringLiteral("F_FZsex"),    QStringLiteral("F_FZphone"),   QStringLiteral("F_handphone"),
            QStringLiteral("F_FZaddress"), QStringLiteral("F_FZunit"),   QStringLiteral("F_mem2")};
}

}  // namespace estate
