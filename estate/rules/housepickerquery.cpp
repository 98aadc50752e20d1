/*
 * Builds the house picker's statement and reads back a picked house. build selects only houses
 * whose status is not unsold, within the scope's clause. It narrows them by each non-empty text
 * filter and by the selected tree area and building, ordered by room code. result chooses between
 * the picked row and the caller's value. soldHouse re-reads one house by id through readHouse,
 * which reads that seven-column select.
 */
#include "estate/rules/housepickerquery.h"

#include "app/rules/clausebuilder.h"
#include "db/dialect.h"
#include "estate/rules/housestatus.h"

#include <QSqlQuery>

namespace estate {

BoundStatement HousePickerQuery::build(const AreaTreeSelection *node, const HousePickerFilters &filters,
                                       const AreaScope &scope, const db::Dialect &dialect)
{
    BoundStatement out;
    // With no node the sql stays empty.
    if (!node)
        return out;
    const QString nocase = dialect.nocase();
    // The comparison with :unsold is not true for a NULL status, so status-less rows are left out
    // too.
    out.sql = QStringLiteral("select F_ID,F_curStatus,F_XQname,F_LDcode,F_DYcode,F_code,F_FXtype,F_LouCeng,"
                             "F_chaoXiang,F_buildArea,F_useArea,F_chanquan,F_mem1 from T_FCinfo "
                             "where (F_curStatus <> :unsold) ");
    // The scope's clause is appended together with its own binds.
    out.append(scope.clause(), scope.binds());
    out.binds.insert(QStringLiteral(":unsold"), HouseStatus::unsold());

    ClauseBuilder where;
    // Pairs each filter text with its column. Whitespace-only text counts as empty, but a
    // non-empty text is passed as typed, untrimmed.
    const QPair<QString, const char *> texts[] = {{filters.area, "F_XQname"},
                                                  {filters.building, "F_LDcode"},
                                                  {filters.room, "F_code"},
                                                  {filters.propertyRight, "F_chanquan"}};
    for (const auto &t : texts) {
        if (!t.first.trimmed().isEmpty())
            where.addLike(QString::fromLatin1(t.second), ClauseBuilder::Match::Contains, t.first);
    }
    where.addCondition(QStringLiteral(" and F_XQname = :treeArea") + nocase + QLatin1Char(' '),
                       {{QStringLiteral(":treeArea"), node->area.trimmed()}});
    // Unlike the house list there is no COALESCE, so a NULL area or building never matches the
    // tree node.
    if (node->isBuilding)
        where.addCondition(QStringLiteral(" and F_LDcode = :treeBuilding") + nocase + QLatin1Char(' '),
                           {{QStringLiteral(":treeBuilding"), node->building}});
    where.appendTo(out);
    out.append(QStringLiteral(" order by F_code"));
    return out;
}

int HousePickerQuery::result(int callerValue, bool accepted, std::optional<int> currentRowId)
{
    // For example, result(7, true, 12) is 12, while result(7, false, 12) and result(7, true,
    // nullopt) are both 7.
    return accepted && currentRowId ? *currentRowId : callerValue;
}

std::optional<SoldHouse> HousePickerQuery::soldHouse(int id, const AreaScope *scope, QSqlDatabase db)
{
    QSqlQuery q(db);
    // Without a scope only the status and the id limit the row.
    q.prepare(QStringLiteral("select F_ID,F_code,F_XQname,F_LDcode,F_FZname,F_buildArea,F_ZHnum from T_FCinfo "
                             "where (F_curStatus <> :unsold) and F_ID = :id ")
              + (scope ? scope->clause() : QString()));
    q.bindValue(QStringLiteral(":unsold"), HouseStatus::unsold());
    q.bindValue(QStringLiteral(":id"), id);
    if (scope)
        scope->bindTo(q);
    return readHouse(q);
}

std::optional<SoldHouse> HousePickerQuery::readHouse(QSqlQuery &q)
{
    // A failed exec and an empty result both give none.
    if (!q.exec() || !q.next())
        return std::nullopt;
    SoldHouse h;
    h.id = q.value(0).toInt();
    h.code = q.value(1).toString();
    h.area = q.value(2).toString();
    h.building = q.value(3).toString();
    h.owner = q.value(4).toString();
    h.buildArea = q.value(5).toDouble();
    // F_ZHnum is read as a double, like the build area.
    h.residents = q.value(6).toDouble();
    return h;
}

}  // namespace estate
