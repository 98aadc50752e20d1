/*
 * Validates and writes spare parts to T_PJinfo and records goods received or returned, keeping the
 * goods journal T_pjJHrec in step. save checks the inputs, the area scope and code uniqueness
 * within the area, then inserts or updates the part in one transaction. A new part's opening stock
 * becomes its first journal row, and a changed code or area is carried over to the journal rows
 * that name the part. move checks the quantity and runs moveOnce, which locks the part, checks its
 * stored area, changes the stock through Stock and writes the journal row before committing.
 * removeJournal runs inside its caller's delete transaction.
 */
#include "repairs/rules/partstore.h"

#include "app/rules/recordsaver.h"
#include "app/rules/writerefusals.h"
#include "db/dialect.h"
#include "db/transactionguard.h"
#include "repairs/rules/stock.h"

#include <QSqlError>
#include <QSqlQuery>

namespace repairs {

namespace {

const QString kSaveFailed = QStringLiteral("保存失败，请检测数据库连接！");
const QString kTable = QStringLiteral("T_PJinfo");

}  // namespace

PartStore::PartStore(QSqlDatabase db, const AreaScope &scope) : m_db(db), m_scope(scope) {}

// The checks run in this order and the first failure is returned, naming the input to focus. The
// price tests are written as !(x > 0), so zero, negative and NaN prices are all refused.
RuleOutcome PartStore::checkInputs(const Part &p)
{
    if (p.code.trimmed().isEmpty())
        return RuleOutcome::refused(QStringLiteral("编号不能为空！"), 0, QStringLiteral("edtcode"));
    if (p.name.trimmed().isEmpty())
        return RuleOutcome::refused(QStringLiteral("名称不能为空！"), 0, QStringLiteral("edtname"));
    if (!(p.salePrice > 0))
        return RuleOutcome::refused(QStringLiteral("预售单价必须大于0！"), 0, QStringLiteral("ceprice1"));
    if (!(p.purchasePrice > 0))
        return RuleOutcome::refused(QStringLiteral("进货价格必须大于0！"), 0, QStringLiteral("cePrice2"));
    if (p.type.trimmed().isEmpty())
        return RuleOutcome::refused(QStringLiteral("货品类型不能为空！"), 0, QStringLiteral("cbbtype"));
    return RuleOutcome::done();
}

// Validation and the scope check run before any transaction opens. The old code and area are read
// under lock before the duplicate check, so the journal rename below uses the values this
// transaction saw. Every failure path returns before tx.commit().
RuleOutcome PartStore::save(int id, const Part &p, const QString &operatorName, const QDate &today) const
{
    if (const RuleOutcome refusal = checkInputs(p); !refusal.isDone())
        return refusal;
    // Stock below zero comes only from repairs using more than was there.
    if (id <= 0 && p.stock < 0)
        return RuleOutcome::refused(negativeStockMessage(), 0, QStringLiteral("rceAmount"));
    if (!m_scope.allows(p.area))
        return RuleOutcome::refused(WriteRefusals::areaOutOfScope(), 0, QStringLiteral("cbbXQname"));
    // Code and area are trimmed once, and these same values serve the duplicate check, the written
    // row and the journal rename.
    const QString code = p.code.trimmed();
    const QString area = p.area.trimmed();
    const db::Dialect dialect = db::Dialect::of(m_db);

    db::TransactionGuard tx(m_db, kTable);
    if (!tx.isActive())
        return RuleOutcome::failed(kSaveFailed);
    QSqlQuery q(m_db);
    // The stored code and area of a changed part, locked: the journal rows
    // that name the part follow a change of either.
    QString oldCode, oldArea;
    // Only an existing part (id > 0) has a stored row to read. An id that no longer exists gives
    // the gone-on-save refusal.
    if (id > 0) {
        q.prepare(QStringLiteral("select F_code, COALESCE(F_XQname,'') from T_PJinfo where F_ID = :id")
                  + dialect.lockRows());
        q.bindValue(QStringLiteral(":id"), id);
        if (!q.exec())
            return RuleOutcome::failed(kSaveFailed);
        if (!q.next())
            return RuleOutcome::refused(WriteRefusals::goneOnSave(), 2);
        oldCode = q.value(0).toString();
        oldArea = q.value(1).toString();
        q.finish();
    }
    // Looks for another part with the same code in the same area; a null stored area counts as
    // empty, so it matches an empty entered area. For a new part the id is 0 or less, so the F_ID
    // <> :id clause excludes no row.
    q.prepare(QStringLiteral("select F_ID from T_PJinfo where F_code = :code and COALESCE(F_XQname,'') = :area")
              + dialect.nocase() + QStringLiteral(" and F_ID <> :id"));
    q.bindValue(QStringLiteral(":code"), code);
    q.bindValue(QStringLiteral(":area"), area);
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec())
        return RuleOutcome::failed(kSaveFailed);
    if (q.next())
        return RuleOutcome::refused(duplicateCodeMessage(), 0, QStringLiteral("edtcode"));
    q.finish();

    // Stock is written for a new part only.
    q.prepare(id > 0 ? QStringLiteral("update T_PJinfo set F_type = :type, F_code = :code, F_name = :name, "
                                      "F_spec = :spec, F_address = :address, F_unit = :unit, F_price1 = :price1, "
                                      "F_price2 = :price2, F_rate = :rate, F_mem = :mem, F_XQname = :XQname "
                                      "where F_ID = :ID")
                     : QStringLiteral("insert into T_PJinfo(F_type,F_code,F_name,F_spec,F_address,F_unit,F_price1,"
                                      "F_price2,F_amount,F_rate,F_mem,F_XQname) values(:type,:code,:name,:spec,"
                                      ":address,:unit,:price1,:price2,:amount,:rate,:mem,:XQname) returning F_ID"));
    q.bindValue(QStringLiteral(":type"), p.type.trimmed());
    q.bindValue(QStringLiteral(":code"), code);
    q.bindValue(QStringLiteral(":name"), p.name.trimmed());
    q.bindValue(QStringLiteral(":spec"), p.spec.trimmed());
    q.bindValue(QStringLiteral(":address"), p.address.trimmed());
    q.bindValue(QStringLiteral(":unit"), p.unit.trimmed());
    q.bindValue(QStringLiteral(":price1"), p.salePrice);
    q.bindValue(QStringLiteral(":price2"), p.purchasePrice);
    q.bindValue(QStringLiteral(":rate"), 0.0);
    q.bindValue(QStringLiteral(":mem"), p.memo);
    q.bindValue(QStringLiteral(":XQname"), area);
    // Each placeholder is bound only for the statement that contains it: :ID for the update,
    // :amount for the insert.
    if (id > 0)
        q.bindValue(QStringLiteral(":ID"), id);
    else
        q.bindValue(QStringLiteral(":amount"), p.stock);
    if (!q.exec()) {
        // A unique-constraint error from the write gets the same duplicate-code refusal as the
        // check above, so a code taken between the check and the write is reported the same way.
        if (RecordSaver::isUniqueViolation(q.lastError()))
            return RuleOutcome::refused(duplicateCodeMessage(), 0, QStringLiteral("edtcode"));
        return RuleOutcome::failed(kSaveFailed);
    }
    int written = id;
    if (id <= 0) {
        // The insert's returning clause yields the new F_ID as a result row; without that row the
        // save fails.
        if (!q.next())
            return RuleOutcome::failed(kSaveFailed);
        written = q.value(0).toInt();
        q.finish();
        // The opening stock starts the part's journal, so that its stock can
        // always be traced back to the journal and the repairs.
        if (p.stock != 0
            && !Stock(m_db).journal({written, Stock::kOpening, p.stock, QString(), operatorName, today}))
            return RuleOutcome::failed(kSaveFailed);
    } else if (oldCode != code || oldArea.compare(area, Qt::CaseInsensitive) != 0) {
        // Reached for a change whose code differs exactly, or whose area differs other than in
        // letter case, e.g. code P1 becoming P2, or an empty area becoming a named one. Journal
        // rows are matched by the old code and the old area (a null area read as empty) and given
        // the new ones.
        QSqlQuery journal(m_db);
        journal.prepare(QStringLiteral("update T_pjJHrec set F_PJcode = :code, F_XQname = :area "
                                       "where F_PJcode = :oldCode and COALESCE(F_XQname,'') = :oldArea")
                        + dialect.nocase());
        journal.bindValue(QStringLiteral(":code"), code);
        journal.bindValue(QStringLiteral(":area"), area);
        journal.bindValue(QStringLiteral(":oldCode"), oldCode);
        journal.bindValue(QStringLiteral(":oldArea"), oldArea);
        if (!journal.exec())
            return RuleOutcome::failed(kSaveFailed);
    }
    if (!tx.commit())
        return RuleOutcome::failed(kSaveFailed);
    // done carries the F_ID: the given id for a change, the returned one for a new part.
    return RuleOutcome::done(written);
}

// Matches the journal by the stored code and area. A null F_XQname converts to an empty string,
// which matches rows whose area is null or empty. It commits nothing itself; on failure the
// driver's error text goes to *error when one is given.
bool PartStore::removeJournal(QSqlDatabase db, const QSqlRecord &stored, QString *error)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("delete from T_pjJHrec where F_PJcode = :code and COALESCE(F_XQname,'') = :area")
              + db::Dialect::of(db).nocase());
    q.bindValue(QStringLiteral(":code"), stored.value(QStringLiteral("F_code")).toString());
    q.bindValue(QStringLiteral(":area"), stored.value(QStringLiteral("F_XQname")).toString());
    if (db::exec(q))
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}

RuleOutcome PartStore::move(const GoodsMovement &m, const QString &operatorName) const
{
    // The test is !(quantity > 0), so zero, negative and NaN quantities are refused before any
    // transaction opens. The message depends on the direction of the movement.
    if (!(m.quantity > 0))
        return RuleOutcome::refused(m.isReturn ? QStringLiteral("退货数量必须大于0，请检查！")
                                               : QStringLiteral("进货数量必须大于0，请检查！"),
                                    2, QStringLiteral("rceAddAmount"));
    // Only the transactional work is handed to retryingConflicts; the quantity check above runs
    // once.
    return retryingConflicts([&]() -> RuleOutcome { return moveOnce(m, operatorName); });
}

RuleOutcome PartStore::moveOnce(const GoodsMovement &m, const QString &operatorName) const
{
    db::TransactionGuard tx(m_db, kTable);
    if (!tx.isActive())
        return RuleOutcome::failed(kSaveFailed);
    // The part's area as stored, locked: another area's stock stays out of reach.
    QSqlQuery stored(m_db);
    // Reads the part's area as stored, not as the window shows it, and locks the row until the
    // commit.
    stored.prepare(QStringLiteral("select F_XQname from T_PJinfo where F_ID = :id") + db::Dialect::of(m_db).lockRows());
    stored.bindValue(QStringLiteral(":id"), m.part);
    if (!db::exec(stored))
        return RuleOutcome::failed(kSaveFailed);
    if (!stored.next())
        return RuleOutcome::refused(WriteRefusals::goneOnSave(), 2);
    // A part outside the operator's area scope is refused before any stock changes.
    if (!m_scope.allows(stored.value(0).toString()))
        return RuleOutcome::refused(WriteRefusals::areaOutOfScope(), 0);
    stored.finish();
    const Stock stock(m_db);
    // A return takes from stock and a receipt adds to it. take refuses a quantity larger than the
    // stock, which maps to the shortage refusal. A row deleted meanwhile maps to gone-on-save.
    switch (m.isReturn ? stock.take(m.part, m.quantity) : stock.add(m.part, m.quantity)) {
    case Stock::Result::Done:
        break;
    case Stock::Result::Short:
        return RuleOutcome::refused(Stock::shortageMessage(), 0, QStringLiteral("rceAddAmount"));
    case Stock::Result::Missing:
        return RuleOutcome::refused(WriteRefusals::goneOnSave(), 2);
    case Stock::Result::Failed:
        return RuleOutcome::failed(kSaveFailed);
    }
    // The journal row stores the positive quantity with the return or receipt flag. The commit
    // happens only after this row is written.
    if (!stock.journal({m.part, m.isReturn ? Stock::kReturned : Stock::kReceived, m.quantity, m.memo, operatorName,
                        m.day})
        || !tx.commit())
        return RuleOutcome::failed(kSaveFailed);
    return RuleOutcome::done(m.part);
}

}  // namespace repairs
