/*
 * Reads and writes operators of OperList, and their granted permission names in OperLimit, for the
 * operator and password dialogs. save validates the input first. It then opens a transaction guard
 * on OperList, checks the name under that guard, writes the operator row, replaces its OperLimit
 * rows, and commits or rolls back everything as one unit. load decodes the stored password with
 * GetPass and save encodes it with SavePass, so records carry clear text. Each rule answers with a
 * Verdict that holds the message, its kind and the control to focus.
 */
#include "access/rules/operatorrules.h"

#include "access/rules/session.h"
#include "app/rules/dataservices.h"
#include "app/rules/passwordcodec.h"
#include "app/rules/recordsaver.h"
#include "db/transactionguard.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

const QString kSaveFailed = QStringLiteral("保存失败，请检测数据库连接！");
const QString kNameTaken = QStringLiteral("操作员名称重复，请重新输入！");
const QString kAdminUntouchable = QStringLiteral("此用户为系统默认用户，不能修改和编辑！");
const QString kAreaListUnreadable =
    QStringLiteral("“显示 部分 小区”的小区名称列表无法识别，请按 '小区一','小区二' 的格式输入，或点“...”按钮选择！");

// Reads the first column of each row as text. A failed query yields an empty list, which looks the
// same as no rows.
QStringList firstColumn(const QString &sql, const QVariantMap &binds = {})
{
    DataServices &data = dataServices();
    QSqlQuery query = data.Query();
    QStringList values;
    if (!data.OpenQuery(query, sql, binds))
        return values;
    while (query.next())
        values << query.value(0).toString();
    return values;
}

// The name of row id as stored, or empty when no row has it.
QString storedName(int id)
{
    return dataServices().LookupText(QStringLiteral("select F_Name from OperList where F_ID = :id"),
                                     {{QStringLiteral("id"), id}});
}

// Every refusal reports ok false, meaning nothing was written.
OperatorRules::Verdict refuse(const QString &message, int kind, const QString &focus = QString())
{
    return {false, message, kind, focus};
}

}  // namespace

QStringList OperatorRules::permissionNames()
{
    // Only Limits rows with flag 1 are offered, in F_ID order.
    return firstColumn(QStringLiteral("select F_name from Limits where COALESCE(F_flag,0) = 1 order by F_ID"));
}

QStringList OperatorRules::handlerNames()
{
    return firstColumn(QStringLiteral("select distinct F_name from t_code where (F_name <> '') and F_type = 'empname' "
                                      "order by F_name"));
}

bool OperatorRules::load(int id, OperatorRecord *record)
{
    DataServices &data = dataServices();
    QSqlQuery query = data.Query();
    // False when the query fails or no row has the id; the record is then left as it was.
    if (!data.OpenQuery(query,
                        QStringLiteral("select F_ID, F_Name, F_PassWord, F_Mem, F_Flag, F_XQflag, F_XQname "
                                       "from OperList where F_ID = :id"),
                        {{QStringLiteral("id"), id}})
        || !query.next())
        return false;
    record->id = query.value(0).toInt();
    record->name = query.value(1).toString();
    record->password = GetPass(query.value(2).toString());
    record->remark = query.value(3).toString();
    record->disabled = query.value(4).toInt() != 0;
    // Any flag other than 1 is read as 0, and for flag 0 the area list is dropped, so such a
    // record carries no list.
    record->areaFlag = query.value(5).toInt() == 1 ? 1 : 0;
    record->areaList = record->areaFlag == 1 ? query.value(6).toString() : QString();
    // Permissions are linked to the operator by name, not by id.
    record->permissions = firstColumn(QStringLiteral("select F_lmtName from OperLimit where F_OperName = :name "
                                                     "order by F_ID"),
                                      {{QStringLiteral("name"), record->name}});
    return true;
}

int OperatorRules::idOf(const QString &name)
{
    return dataServices().LookupInt(QStringLiteral("select F_ID from OperList where F_Name = :name"),
                                    {{QStringLiteral("name"), name.trimmed()}});
}

OperatorRules::Verdict OperatorRules::save(Mode mode, OperatorRecord *record, const QString &repetition)
{
    // The checks below run in this order (name, repetition, admin, area list) and stop at the
    // first failure. Only the admin row check reads the database.
    const QString name = record->name.trimmed();
    if (name.isEmpty())
        return refuse(QStringLiteral("操作员名称不能为空！"), MessInformation, QStringLiteral("cbbName"));
    // The repetition must equal the password exactly, blanks included.
    if (repetition != record->password)
        return refuse(QStringLiteral("验正码不正确，请重新确认输入！"), MessInformation, QStringLiteral("edtRepPass"));
    // The typed admin name is refused only in Change mode; in New mode the duplicate check under
    // the lock applies instead.
    if (mode == Change && Session::isAdminName(name))
        return refuse(kAdminUntouchable, MessError, QStringLiteral("cbbName"));
    // The row changed, not only the name typed: "admin" keeps its name too.
    if (mode == Change && Session::isAdminName(storedName(record->id)))
        return refuse(kAdminUntouchable, MessError, QStringLiteral("cbbName"));
    QString areaList;
    // With flag 1 the list is normalised. With flag 0 areaList stays null and is written as empty
    // text.
    if (record->areaFlag == 1 && !AreaScope::normaliseList(record->areaList, &areaList))
        return refuse(kAreaListUnreadable, MessInformation, QStringLiteral("edtXQname"));
    QSqlDatabase db = dataServices().ADOcnn();
    // Under the operators' lock, so that of two workstations saving one name
    // the second reads that it is taken.
    db::TransactionGuard guard(db, QStringLiteral("OperList"));
    // If the guard is not active, nothing is checked or written.
    if (!guard.isActive())
        return refuse(kSaveFailed, MessError);
    const int existing = idOf(name);
    // A Change may keep its own name. Editing id 7 named A finds existing 7 and passes, while a
    // row 9 named A refuses.
    if (existing > 0 && (mode == New || existing != record->id))
        return refuse(kNameTaken, MessInformation, QStringLiteral("cbbName"));

    QVariantMap values{{QStringLiteral("fName"), name},
                       {QStringLiteral("fPassword"), SavePass(record->password)},
                       {QStringLiteral("mem"), record->remark},
                       {QStringLiteral("fFlag"), record->disabled ? 1 : 0},
                       {QStringLiteral("XQflag"), record->areaFlag == 1 ? 1 : 0},
                       // An empty list is stored as an empty text, never as NULL.
                       {QStringLiteral("XQname"), areaList.isNull() ? QStringLiteral("") : areaList}};
    QSqlQuery query(db);
    bool ok;
    if (mode == New) {
        ok = DataServices::Execute(query,
                                   QStringLiteral("insert into OperList(F_Name,F_PassWord,F_Mem,F_Flag,F_XQflag,F_XQname) "
                                                  "values(:fName,:fPassword,:mem,:fFlag,:XQflag,:XQname)"),
                                   values);
    } else {
        values.insert(QStringLiteral("iID"), record->id);
        // In Change mode an update that matches no row counts as a failure.
        ok = DataServices::Execute(query,
                                   QStringLiteral("update OperList set F_Name = :fName, F_PassWord = :fPassword, "
                                                  "F_Mem = :mem, F_Flag = :fFlag, F_XQflag = :XQflag, "
                                                  "F_XQname = :XQname where F_ID = :iID"),
                                   values)
             && query.numRowsAffected() == 1;
    }
    const QVariantMap byName{{QStringLiteral("name"), name}};
    // The permissions are replaced: all rows of the name are deleted and the ticked ones inserted,
    // stopping at the first failed statement.
    ok = ok && DataServices::Execute(query, QStringLiteral("delete from OperLimit where F_OperName = :name"), byName);
    for (const QString &permission : record->permissions) {
        if (!ok)
            break;
        ok = DataServices::Execute(query,
                                   QStringLiteral("insert into OperLimit(F_OperName,F_lmtName) values(:name,:limit)"),
                                   {{QStringLiteral("name"), name}, {QStringLiteral("limit"), permission}});
    }
    // A unique-key violation is reported as a taken name rather than as a connection failure.
    if (!ok && RecordSaver::isUniqueViolation(query.lastError())) {
        guard.rollback();
        return refuse(kNameTaken, MessInformation, QStringLiteral("cbbName"));
    }
    // commit is tried only when every statement succeeded, and a failed commit is rolled back too.
    if (!ok || !guard.commit()) {
        guard.rollback();
        return refuse(kSaveFailed, MessError);
    }
    // The record takes the stored forms, the trimmed name and the normalised list. A new
    // operator's id is read back by name.
    record->name = name;
    record->areaList = areaList;
    if (mode == New)
        record->id = idOf(name);
    return {true, QString(), MessInformation, QString()};
}

OperatorRules::Verdict OperatorRules::remove(int id)
{
    OperatorRecord record;
    // An unknown id is refused without a message.
    if (!load(id, &record))
        return refuse(QString(), MessInformation);
    // admin is judged by the name stored in the row, not by anything typed.
    if (Session::isAdminName(record.name))
        return refuse(QStringLiteral("此用户为系统默认用户，不能删除！"), MessError);
    if (!dataServices().DeleteByID(QStringLiteral("OperList"), id))
        return refuse(QString(), MessError);
    return {true, QString(), MessInformation, QString()};
}

OperatorRules::Verdict OperatorRules::changeOwnPassword(const QString &currentOperator, const QString &oldPassword,
                                                        const QString &newPassword, const QString &repetition)
{
    DataServices &data = dataServices();
    QSqlQuery query = data.Query();
    // The operator is found by trimmed name. If there is no row, the change is refused without a
    // message.
    if (!data.OpenQuery(query, QStringLiteral("select F_ID, F_PassWord from OperList where F_Name = :name"),
                        {{QStringLiteral("name"), currentOperator.trimmed()}})
        || !query.next())
        return refuse(QString(), MessInformation);
    const int id = query.value(0).toInt();
    // The old password is checked before the new pair, so a wrong old password is reported first.
    if (GetPass(query.value(1).toString()) != oldPassword)
        return refuse(QStringLiteral("旧口令输入错误，不能更改！"), MessWarning, QStringLiteral("edtOldPass"));
    // Compared exactly: the password is stored as typed, blanks and all, and
    // the login compares it exactly.
    if (newPassword != repetition)
        return refuse(QStringLiteral("新口令错误，不能更改！"), MessInformation, QStringLiteral("edtNewPass"));
    // The update runs on the ADOcnn connection and must change exactly one row, or it is reported
    // as a failure.
    QSqlQuery update(data.ADOcnn());
    if (!DataServices::Execute(update, QStringLiteral("update OperList set F_PassWord = :pass where F_ID = :id"),
                               {{QStringLiteral("pass"), SavePass(newPassword)}, {QStringLiteral("id"), id}})
        || update.numRowsAffected() != 1)
        return refuse(QStringLiteral("更改口令失败，请检测数据库连接！"), MessError);
    return {true, QStringLiteral("更改口令成功！"), MessInformation, QString()};
}
