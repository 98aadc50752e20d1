/*
 * Writes repair requests to t_ZHBX and their used parts to t_ZHBXdetail, taking the parts' stock
 * through Stock. create and change build a RecordSaver request from valuesOf. create also passes a
 * dependents callback that runs writeParts, which inserts the parts rows, takes their stock and
 * sets a shortage flag that outcomeOf uses to turn a failed save into a shortage refusal. change
 * reuses the stored materials cost and writes no parts. remove locks the repair, returns each
 * parts row's amount to the part it resolves to, then deletes the parts rows and the repair in one
 * transaction.
 */
#include "repairs/rules/repairrecords.h"

#include "app/rules/recordsaver.h"
#include "app/rules/writerefusals.h"
#include "db/conflict.h"
#include "db/dialect.h"
#include "db/transactionguard.h"
#include "repairs/rules/stock.h"

#include <QSqlQuery>

namespace repairs {

namespace {

const QString kSaveFailed = QStringLiteral("保存失败，请检测数据库连接！");
const QString kTable = QStringLiteral("t_ZHBX");
// Written to F_xfDate in place of a repair date that is not valid, because valuesOf always writes
// a date to that column.
const QDate kNotRepaired(1900, 8, 14);

QList<QPair<QString, QVariant>> valuesOf(const Repair &r, double materials)
{
    return {{QStringLiteral("F_code"), r.code.trimmed()},
            {QStringLiteral("F_mainID"), r.house},
            {QStringLiteral("F_LDcode"), r.building.trimmed()},
            {QStringLiteral("F_XQname"), r.area.trimmed()},
            {QStringLiteral("F_FZcode"), r.room.trimmed()},
            {QStringLiteral("F_FZname"), r.owner.trimmed()},
            {QStringLiteral("F_bxDate"), r.reported},
            {QStringLiteral("F_JDemp"), r.receiver.trimmed()},
            {QStringLiteral("F_memo1"), r.fault},
            {QStringLiteral("F_fwPrice"), r.serviceFee},
            {QStringLiteral("F_wlPrice"), materials},
            {QStringLiteral("F_xfDate"), r.repaired.isValid() ? r.repaired : kNotRepaired},
            {QStringLiteral("F_WXemp"), r.repairman.trimmed()},
            {QStringLiteral("F_MYtype"), r.satisfaction.trimmed()},
            {QStringLiteral("F_memo2"), r.result},
            {QStringLiteral("F_totalprice"), r.serviceFee + materials}};
}

// Keeps only rows with a non-blank part code; a code made only of spaces counts as blank.
QList<RepairPart> partsWithCode(const QList<RepairPart> &parts)
{
    QList<RepairPart> out;
    for (const RepairPart &p : parts)
        if (!p.code.trimmed().isEmpty())
            out << p;
    return out;
}

// The parts rows of a repair and the stock they take, inside the save's transaction.
bool writeParts(QSqlDatabase db, const QVariant &repairId, const QList<RepairPart> &parts, bool *shortage,
                QString *error)
{
    // Reads back the repair's code as stored rather than the entered one, because the stored code
    // is the one its parts rows must carry. A failure here returns false without setting *error.
    QSqlQuery code(db);
    code.prepare(QStringLiteral("select F_code from t_ZHBX where F_ID = :id"));
    code.bindValue(QStringLiteral(":id"), repairId);
    if (!code.exec() || !code.next())
        return false;
    const QString repairCode = code.value(0).toString();
    QSqlQuery row(db);
    row.prepare(QStringLiteral("insert into t_ZHBXdetail(F_code,F_PJcode,F_PJname,F_type,F_spec,F_pinpai,F_address,"
                               "F_unit,F_amount,F_price,F_totalprice,F_mem,F_PJid) values(:code,:PJcode,:PJname,"
                               ":type,:spec,:pinpai,:address,:unit,:amount,:price,:totalprice,:mem,:PJid)"));
    const Stock stock(db);
    for (const RepairPart &p : parts) {
        row.bindValue(QStringLiteral(":code"), repairCode);
        row.bindValue(QStringLiteral(":PJcode"), p.code.trimmed());
        row.bindValue(QStringLiteral(":PJname"), p.name);
        row.bindValue(QStringLiteral(":type"), p.type);
        row.bindValue(QStringLiteral(":spec"), p.spec);
        row.bindValue(QStringLiteral(":pinpai"), p.brand);
        row.bindValue(QStringLiteral(":address"), p.address);
        row.bindValue(QStringLiteral(":unit"), p.unit);
        row.bindValue(QStringLiteral(":amount"), p.amount);
        row.bindValue(QStringLiteral(":price"), p.price);
        row.bindValue(QStringLiteral(":totalprice"), p.total);
        row.bindValue(QStringLiteral(":mem"), p.memo);
        // A row without a part id gets a typed null int rather than an untyped null.
        row.bindValue(QStringLiteral(":PJid"), p.partId.isNull() ? QVariant(QMetaType::fromType<int>()) : p.partId);
        if (!row.exec())
            return false;
        // Rows with no part id or a zero amount are stored but take no stock. Negative amounts
        // were already refused in create.
        if (p.partId.isNull() || p.amount == 0)
            continue;
        // Short and Missing both count as a shortage, so a part deleted since it was picked is
        // reported like a part out of stock. Every false return here is what the saver receives
        // from the dependents callback.
        switch (stock.take(p.partId.toInt(), p.amount, error)) {
        case Stock::Result::Done:
            break;
        case Stock::Result::Short:
        case Stock::Result::Missing:
            *shortage = true;
            return false;
        case Stock::Result::Failed:
            return false;
        }
    }
    return true;
}

// Maps the saver's status to an outcome. Only a Failed status reaches the code after the switch:
// the shortage refusal when the flag is set, otherwise the conflict message when the saver saw a
// conflict, otherwise the save-failed message.
RuleOutcome outcomeOf(const RecordSaver::Result &result, bool shortage)
{
    switch (result.status) {
    case RecordSaver::Status::Saved:
        return RuleOutcome::done(result.id.toInt());
    case RecordSaver::Status::Gone:
        return RuleOutcome::refused(WriteRefusals::goneOnSave(), 2);
    case RecordSaver::Status::Refused:
        return RuleOutcome::refused(result.refusal.message, result.refusal.kind);
    case RecordSaver::Status::CodeTaken:
        return RuleOutcome::refused(WriteRefusals::codeTaken(), 0, QStringLiteral("edtCode"));
    case RecordSaver::Status::Failed:
        break;
    }
    if (shortage)
        return RuleOutcome::refused(Stock::shortageMessage(), 0);
    return RuleOutcome::failed(result.conflicted ? db::conflictMessage() : kSaveFailed);
}

}  // namespace

RepairRecords::RepairRecords(QSqlDatabase db, const AreaScope &scope) : m_db(db), m_scope(scope) {}

// Sums the totals of rows that have a code. For example, rows totalling 20 and 12.5 plus a
// blank-code row of 99 give 32.5.
double RepairRecords::materialsOf(const QList<RepairPart> &parts)
{
    double sum = 0;
    for (const RepairPart &p : parts)
        if (!p.code.trimmed().isEmpty())
            sum += p.total;
    return sum;
}

RuleOutcome RepairRecords::create(const Repair &repair, const QList<RepairPart> &parts, QString *storedCode) const
{
    // The owner check runs first. Then every kept parts row's amount is checked, so one negative
    // amount refuses the whole repair before any write.
    if (repair.owner.trimmed().isEmpty())
        return RuleOutcome::refused(ownerRequiredMessage(), 0, QStringLiteral("edtFZname"));
    const QList<RepairPart> used = partsWithCode(parts);
    for (const RepairPart &p : used)
        if (p.amount < 0)
            return RuleOutcome::refused(negativeAmountMessage(), 0);
    bool shortage = false;
    RecordSaver::Request request;
    request.table = kTable;
    request.codeColumn = QStringLiteral("F_code");
    request.code = repair.code.trimmed();
    request.codeWidth = kCodeWidth;
    request.values = valuesOf(repair, materialsOf(used));
    request.areaColumn = QStringLiteral("F_XQname");
    request.areaScope = m_scope;
    // The callback captures used and shortage by reference, so it must run within save() below. It
    // resets the flag on each call, so only the last run's shortage reaches outcomeOf.
    request.dependents = [&used, &shortage](QSqlDatabase db, const QVariant &id, QString *error) {
        shortage = false;
        return writeParts(db, id, used, &shortage, error);
    };
    const RecordSaver::Result result = RecordSaver(m_db).save(request);
    // storedCode is written only when the save succeeded; it holds the code the saver stored.
    if (storedCode && result.status == RecordSaver::Status::Saved)
        *storedCode = result.code;
    return outcomeOf(result, shortage);
}

RuleOutcome RepairRecords::change(int id, const Repair &repair) const
{
    if (repair.owner.trimmed().isEmpty())
        return RuleOutcome::refused(ownerRequiredMessage(), 0, QStringLiteral("edtFZname"));
    RecordSaver::Request request;
    request.table = kTable;
    request.id = id;
    request.codeColumn = QStringLiteral("F_code");
    request.code = repair.code.trimmed();
    request.codeWidth = kCodeWidth;
    // The materials cost is taken from the repair as stored, not recomputed, because a change
    // writes no parts rows.
    request.values = valuesOf(repair, repair.materials);
    request.areaColumn = QStringLiteral("F_XQname");
    request.areaScope = m_scope;
    return outcomeOf(RecordSaver(m_db).save(request), false);
}

RuleOutcome RepairRecords::remove(int id) const
{
    // Every database failure below returns this same delete-failed outcome.
    const RuleOutcome failed = RuleOutcome::failed(deleteFailedMessage());
    db::TransactionGuard tx(m_db, kTable);
    if (!tx.isActive())
        return failed;
    QSqlQuery q(m_db);
    // Locks the repair row and reads its code, which links it to its parts rows.
    q.prepare(QStringLiteral("select F_code from t_ZHBX where F_ID = :id")
              + db::Dialect::of(m_db).lockRows());
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        return failed;
    if (!q.next())
        return RuleOutcome::refused(WriteRefusals::goneOnDelete(), 2);
    const QString code = q.value(0).toString();
    q.finish();

    struct UsedPart {
        QVariant partId;
        QString code;
        double amount;
    };
    QList<UsedPart> used;
    q.prepare(QStringLiteral("select F_PJid, F_PJcode, COALESCE(F_amount,0) from t_ZHBXdetail where F_code = :code "
                             "order by F_ID"));
    q.bindValue(QStringLiteral(":code"), code);
    if (!q.exec())
        return failed;
    // All parts rows are read and the query is finished before any stock update runs.
    while (q.next())
        used.append({q.value(0), q.value(1).toString(), q.value(2).toDouble()});
    q.finish();

    const Stock stock(m_db);
    for (const UsedPart &u : std::as_const(used)) {
        // A row with neither a code nor a part id names no part and is skipped.
        if (u.code.trimmed().isEmpty() && u.partId.isNull())
            continue;
        const Stock::PartOfRow part = stock.partOfRow(u.partId, u.code);
        if (part.kind == Stock::PartOfRow::Failed)
            return failed;
        // When an older row without a part id has a code shared by several parts, the whole delete
        // is refused rather than returning stock to a guessed part.
        if (part.kind == Stock::PartOfRow::Ambiguous)
            return RuleOutcome::refused(QStringLiteral("配件编号 \"%1\" 有多个配件使用，无法确定应退回库存的配件，"
                                                       "不能删除该报修记录！")
                                            .arg(u.code),
                                        0);
        // A part deleted from the store takes no stock back.
        if (part.kind == Stock::PartOfRow::Gone || u.amount == 0)
            continue;
        // Any result other than Done fails the whole delete. This includes Missing for a part
        // deleted after partOfRow, and Failed for a stored negative amount, which add refuses.
        if (stock.add(part.id, u.amount) != Stock::Result::Done)
            return failed;
    }
    QSqlQuery del(m_db);
    // The parts rows are deleted before the repair row, both after all stock has been returned,
    // and the commit follows the last delete.
    del.prepare(QStringLiteral("delete from t_ZHBXdetail where F_code = :code"));
    del.bindValue(QStringLiteral(":code"), code);
    if (!del.exec())
        return failed;
    del.prepare(QStringLiteral("delete from t_ZHBX where F_ID = :id"));
    del.bindValue(QStringLiteral(":id"), id);
    if (!del.exec() || !tx.commit())
        return failed;
    return RuleOutcome::done(id);
}

}  // namespace repairs
