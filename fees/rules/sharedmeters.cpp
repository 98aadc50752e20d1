/*
 * Keeps each shared meter and its household list together: it loads a meter's household rows into
 * a pending batch, builds the bound statements the choosers run, and saves or deletes a meter with
 * its list. Save hands the meter row to RecordSaver with a name check run inside the saver's
 * transaction, and with a dependents step that stamps each household row with the saved code and
 * writes the batch in that same transaction. The batch is marked written only after a successful
 * save, so a failed save keeps its pending changes.
 */
#include "fees/rules/sharedmeters.h"

#include "app/rules/clausebuilder.h"
#include "app/rules/pendingbatch.h"
#include "app/rules/recordsaver.h"
#include "db/conflict.h"
#include "db/dialect.h"
#include "db/transactionguard.h"
#include "estate/rules/housestatus.h"

#include <QSqlError>
#include <QSqlQuery>

namespace fees {

namespace SharedMeters {

namespace {

// The same name serves as the meter's own code column and as the column that binds household rows
// to their meter.
const QString kCode = QStringLiteral("F_code");

// Stamps every household row with the meter's code and writes the list,
// inside the meter's transaction.
bool writeHouseholds(QSqlDatabase db, PendingBatch &households, const QString &code, QString *error)
{
    // Every row takes the code, not only new rows, so a row added under a code typed earlier
    // follows the code as saved.
    for (int row = 0; row < households.rowCount(); ++row)
        households.setValue(row, kCode, code);
    const PendingBatch::WriteResult written = households.writeWithin(db);
    // A row that another client deleted meanwhile reports Gone and gets its own text; any other
    // failure passes on the batch's error text. The error pointer must be non-null here.
    if (written.ok())
        return true;
    *error = written.status == PendingBatch::WriteResult::Gone ? QStringLiteral("a household row was deleted meanwhile")
                                                                : written.error;
    return false;
}

}  // namespace

// Names are compared case-insensitively and the first match wins, so a lookup of F_ID finds f_id
// in a PostgreSQL row; a row with neither name gives an invalid QVariant.
QVariant fieldOf(const QVariantMap &row, const QString &column)
{
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return QVariant();
}

QString emptyCodeMessage() { return QStringLiteral("项目编号不能为空！"); }
QString codeTakenMessage() { return QStringLiteral("费项编号重复，请修改！"); }
QString nameTakenMessage() { return QStringLiteral("费项名称重复，请修改！"); }
QString saveFailedMessage() { return QStringLiteral("保存失败，请检测数据库连接！"); }
QString deleteFailedMessage() { return QStringLiteral("操作失败，请检查连接..."); }

bool loadHouseholds(QSqlDatabase db, const QString &code, PendingBatch &batch, QString *error)
{
    // A new meter still needs the columns, so the statement runs on no rows.
    QSqlQuery q(db);
    // The code is trimmed for both the emptiness test and the bound value, so " M01 " loads the
    // rows of M01.
    if (code.trimmed().isEmpty()) {
        q.prepare(QStringLiteral("select * from T_GTdetail where 1 = 0"));
    } else {
        q.prepare(QStringLiteral("select * from T_GTdetail where F_code = :code order by F_ID"));
        q.bindValue(QStringLiteral(":code"), code.trimmed());
    }
    // On failure the batch is emptied rather than left holding another meter's rows. The error
    // text is set only when a pointer was passed.
    if (!db::exec(q)) {
        if (error)
            *error = q.lastError().text();
        batch.clear();
        return false;
    }
    batch.load(q);
    return true;
}

// The house's F_ID becomes the household's F_mainID, and its F_code becomes F_FZcode. A column
// missing from the house row comes through as null.
QVariantMap householdOf(const QVariantMap &house)
{
    return {{QStringLiteral("F_mainID"), fieldOf(house, QStringLiteral("F_ID"))},
            {QStringLiteral("F_FZcode"), fieldOf(house, QStringLiteral("F_code"))},
            {QStringLiteral("F_FZname"), fieldOf(house, QStringLiteral("F_FZname"))},
            {QStringLiteral("F_XQname"), fieldOf(house, QStringLiteral("F_XQname"))},
            {QStringLiteral("F_LDcode"), fieldOf(house, QStringLiteral("F_LDcode"))}};
}

// A row whose F_mainID is null counts as house 0, and a house listed twice appears once in the
// set.
QSet<int> housesIn(const PendingBatch &households)
{
    QSet<int> ids;
    for (int row = 0; row < households.rowCount(); ++row)
        ids.insert(households.value(row, QStringLiteral("F_mainID")).toInt());
    return ids;
}

BoundStatement houseOffer(QSqlDatabase db, const HouseFilter &filter, const QSet<int> &excluded,
                          const AreaScope &scope)
{
    Q_UNUSED(db)
    BoundStatement s;
    s.sql = QStringLiteral("select F_ID,F_curStatus,F_XQname,F_LDcode,F_DYcode,F_code,F_FZname from T_FCinfo "
                           "where (1=1) ");
    s.append(scope.clause(), scope.binds());
    ClauseBuilder where(QStringLiteral("house"));
    if (filter.occupiedOnly)
        // A house without a status is no household's either.
        where.addCondition(QStringLiteral(" and F_curStatus <> :unsold "),
                           {{QStringLiteral(":unsold"), estate::HouseStatus::unsold()}});
    if (!filter.area.trimmed().isEmpty())
        where.addLike(QStringLiteral("F_XQname"), ClauseBuilder::Match::Contains, filter.area);
    if (!filter.building.trimmed().isEmpty())
        where.addLike(QStringLiteral("F_LDcode"), ClauseBuilder::Match::Contains, filter.building);
    if (!excluded.isEmpty()) {
        QStringList holders;
        QVariantMap ids;
        // Sorting fixes the placeholder order: excluded {12, 5} becomes "F_ID not in
        // (:listed0,:listed1)" with :listed0 = 5 and :listed1 = 12.
        QList<int> sorted(excluded.cbegin(), excluded.cend());
        std::sort(sorted.begin(), sorted.end());
        for (int id : std::as_const(sorted)) {
            const QString holder = QStringLiteral(":listed") + QString::number(holders.size());
            holders << holder;
            ids.insert(holder, id);
        }
        where.addCondition(QStringLiteral(" and F_ID not in (") + holders.join(QLatin1Char(',')) + QStringLiteral(") "),
                           ids);
    }
    where.appendTo(s);
    s.append(QStringLiteral(" order by F_code, F_XQname, F_LDcode, F_ID"));
    return s;
}

BoundStatement meterList(const AreaScope &scope)
{
    BoundStatement s;
    s.sql = QStringLiteral("select * from T_GTinfo where (1=1) ");
    s.append(scope.clause(), scope.binds());
    s.append(QStringLiteral(" order by F_code"));
    return s;
}

BoundStatement meterHouseholds(const QString &code, const QString &area, const QString &building)
{
    BoundStatement s;
    // The code is bound exactly as given, without trimming.
    s.sql = QStringLiteral("select * from T_GTdetail where F_code = :meter ");
    s.binds.insert(QStringLiteral(":meter"), code);
    ClauseBuilder where(QStringLiteral("household"));
    if (!area.trimmed().isEmpty())
        where.addLike(QStringLiteral("F_XQname"), ClauseBuilder::Match::Contains, area);
    if (!building.trimmed().isEmpty())
        where.addLike(QStringLiteral("F_LDcode"), ClauseBuilder::Match::Contains, building);
    where.appendTo(s);
    s.append(QStringLiteral(" order by F_XQname, F_LDcode, F_ID"));
    return s;
}

RuleOutcome save(QSqlDatabase db, const SharedMeter &meter, const QVariant &id, PendingBatch &households,
                 const AreaScope &scope)
{
    // Trimming first means a code of only spaces is refused as empty, and the stored code carries
    // no surrounding spaces.
    const QString code = meter.code.trimmed();
    if (code.isEmpty())
        return RuleOutcome::refused(emptyCodeMessage(), 0, QStringLiteral("edtCode"));

    RecordSaver::Request request;
    request.table = kTable;
    request.id = id;
    request.codeColumn = kCode;
    request.code = code;
    // With Refuse, a code that another meter holds comes back as CodeTaken and is not renumbered.
    request.codePolicy = RecordSaver::CodePolicy::Refuse;
    request.values = {{kCode, code},
                      {QStringLiteral("F_name"), meter.name.trimmed()},
                      {QStringLiteral("F_type"), meter.feeItem.trimmed()},
                      {QStringLiteral("F_amount"), meter.reading},
                      {QStringLiteral("F_memo1"), meter.memo},
                      {QStringLiteral("F_XQname"), meter.area.trimmed()}};
    request.areaColumn = QStringLiteral("F_XQname");
    request.areaScope = scope;
    const QString name = meter.name.trimmed();
    // Runs inside the saver's transaction and leaves out the row being saved. A new meter has a
    // null id, so it is checked against every stored meter with that name.
    request.check = [name](QSqlDatabase tx, const QVariant &rowId) -> std::optional<RecordSaver::Refusal> {
        QSqlQuery q(tx);
        q.prepare(QStringLiteral("select F_ID from T_GTinfo where F_name = :name and F_ID <> :id"));
        q.bindValue(QStringLiteral(":name"), name);
        q.bindValue(QStringLiteral(":id"), rowId.isNull() ? qint64(-1) : rowId.toLongLong());
        if (q.exec() && q.next())
            return RecordSaver::Refusal{nameTakenMessage(), 3, QStringLiteral("edtName")};
        return std::nullopt;
    };
    // The batch is captured by reference, so the write changes the caller's batch. The meter's
    // F_ID is ignored because household rows bind to the meter by code.
    request.dependents = [&households, code](QSqlDatabase tx, const QVariant &, QString *error) {
        return writeHouseholds(tx, households, code, error);
    };

    const RecordSaver::Result result = RecordSaver(db).save(request);
    switch (result.status) {
    case RecordSaver::Status::Saved:
        // The batch's pending changes are cleared only here. Every other outcome leaves them in
        // place.
        households.markWritten();
        return RuleOutcome::done(result.id.toInt());
    case RecordSaver::Status::CodeTaken:
        return RuleOutcome::refused(codeTakenMessage(), 3, QStringLiteral("edtCode"));
    case RecordSaver::Status::Refused:
        return RuleOutcome::refused(result.refusal.message, result.refusal.kind, result.refusal.column);
    // A row deleted meanwhile and any other failure end the same way, with the conflict text when
    // the saver flagged a conflict.
    case RecordSaver::Status::Gone:
    case RecordSaver::Status::Failed:
        break;
    }
    return RuleOutcome::failed(result.conflicted ? db::conflictMessage() : saveFailedMessage());
}

RuleOutcome remove(QSqlDatabase db, const QString &code)
{
    // Both deletes run in the guard's single transaction. If the guard cannot start, the delete
    // fails before any statement runs.
    db::TransactionGuard tx(db, kTable);
    if (!tx.isActive())
        return RuleOutcome::failed(deleteFailedMessage());
    // The meter row is deleted first, then its household rows, both matched on the code exactly as
    // passed.
    for (const QString &table : {kTable, kHouseholdTable}) {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("delete from ") + table + QStringLiteral(" where F_code = :code"));
        q.bindValue(QStringLiteral(":code"), code);
        if (!db::exec(q))
            return RuleOutcome::failed(deleteFailedMessage());
    }
    if (!tx.commit())
        return RuleOutcome::failed(deleteFailedMessage());
    return RuleOutcome::done();
}

}  // namespace SharedMeters

}  // namespace fees
