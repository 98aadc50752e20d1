/*
 * Decides whether an operator may save or delete a residential area, returning a refusal or
 * nothing. checkSave checks the trimmed new name against the operator's scope. For an existing
 * area it then reads the stored name, checks that too, and asks the rename cascade whether the
 * change renames anything. A rename onto a name another area already holds is a merge: only the
 * admin may make it, and only when no spare part code appears under both names. checkRemove checks
 * only the stored name against the scope.
 */
#include "estate/rules/areachanges.h"

#include "app/rules/writerefusals.h"
#include "db/dialect.h"
#include "estate/rules/arearenamecascade.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// The field every refusal built here points at.
const QString kName = QStringLiteral("F_name");

// Rule refusals carry code 0.
RecordSaver::Refusal refusal(const QString &message)
{
    return {message, 0, kName};
}

// A check that could not be read refuses: a merge cannot be undone.
RecordSaver::Refusal unread()
{
    // Code 3 marks a check whose query could not run.
    return {QStringLiteral("保存失败，请检测数据库连接！"), 3, kName};
}

}  // namespace

QString AreaChanges::mergeRefused(const QString &name)
{
    return QStringLiteral("小区名称“") + name
           + QStringLiteral("”已经存在，改成此名称会把两个小区的资料合并在一起，只有系统超级用户才能这样做！");
}

std::optional<RecordSaver::Refusal> AreaChanges::checkSave(QSqlDatabase db, const QVariant &id,
                                                           const QString &newName, const AreaScope &scope,
                                                           bool isAdmin)
{
    // Trimmed first, so " A " is checked and compared as "A".
    const QString name = newName.trimmed();
    if (!scope.allows(name))
        return refusal(WriteRefusals::areaOutOfScope());
    // A new area has no stored name or other row to compare with, so passing the scope is enough.
    if (id.isNull())
        return std::nullopt;

    QSqlQuery q(db);
    q.prepare(QStringLiteral("select F_name from T_XQinfo where F_ID = :id"));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        return unread();
    // A row gone meanwhile is left to the save, which says so.
    if (!q.next())
        return std::nullopt;
    const QString stored = q.value(0).toString();
    // The stored name is checked as well, so an operator limited to area A cannot rename area B to
    // A.
    if (!scope.allows(stored))
        return refusal(WriteRefusals::areaOutOfScope());
    // When the cascade says the change renames nothing, no other area can be merged into, so no
    // more is read.
    if (!AreaRenameCascade::applies(stored, name))
        return std::nullopt;

    // Another row already holding the new name means the rename would merge into it.
    q.prepare(QStringLiteral("select F_ID from T_XQinfo where F_name = :name and F_ID <> :id"));
    q.bindValue(QStringLiteral(":name"), name);
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        return unread();
    if (!q.next())
        return std::nullopt;
    if (!isAdmin)
        return refusal(mergeRefused(name));
    // Merged, the two areas' parts would share codes that must be unique in an area.
    const QString nocase = db::Dialect::of(db).nocase();
    // Releases the previous result before the same query object is prepared again.
    q.finish();
    // Joins a part of the old area with a part under the new name that has the same code. COALESCE
    // lets a NULL area name compare as empty, and nocase applies the dialect's case rule to both
    // comparisons. The order makes the first row the lowest clashing code.
    q.prepare(QStringLiteral("select a.F_code from T_PJinfo a where COALESCE(a.F_XQname,'') = :old") + nocase
              + QStringLiteral(" and exists (select 1 from T_PJinfo b where b.F_code = a.F_code"
                               " and COALESCE(b.F_XQname,'') = :name")
              + nocase + QStringLiteral(") order by a.F_code"));
    q.bindValue(QStringLiteral(":old"), stored);
    q.bindValue(QStringLiteral(":name"), name);
    if (!q.exec())
        return unread();
    if (q.next())
        return refusal(partsClash(stored, name, q.value(0).toString()));
    return std::nullopt;
}

QString AreaChanges::partsClash(const QString &area, const QString &other, const QString &part)
{
    return QStringLiteral("小区“%1”和“%2”都有编号为 %3 的配件，两个小区不能合并，请先修改其中一个配件的编号！")
        .arg(area, other, part);
}

// A delete is checked only against the scope, using the name as stored.
std::optional<RecordSaver::Refusal> AreaChanges::checkRemove(const QSqlRecord &stored, const AreaScope &scope)
{
    if (!scope.allows(stored.value(kName).toString()))
        return refusal(WriteRefusals::areaOutOfScopeOnDelete());
    return std::nullopt;
}
