/*
 * Validates, saves, vacates and deletes houses in T_FCinfo for an operator limited by an
 * AreaScope. save normalises the values to the editColumns set and opens a transaction. For an
 * update it locks and checks the stored row, then runs check before one insert or update. check
 * requires the area to be present, in scope and known, and the room to be present and unique
 * within its area and building. remove locks what its checks read, refuses while unpaid fees or a
 * prepayment balance remain, then deletes. save and remove pass their whole body to
 * retryingConflicts. vacate clears the resident fields in a single statement.
 */
#include "estate/rules/houserules.h"

#include "app/rules/money.h"
#include "app/rules/writerefusals.h"
#include "collection/rules/prepaymentaccounts.h"
#include "db/conflict.h"
#include "db/dialect.h"
#include "db/transactionguard.h"
#include "estate/rules/emptydate.h"
#include "estate/rules/housestatus.h"

#include <QSqlQuery>
#include <QtMath>

namespace estate {

namespace {

// Keys of the area, building and room in the normalised values.
const QString kArea = QStringLiteral("F_XQname");
const QString kBuilding = QStringLiteral("F_LDcode");
const QString kRoom = QStringLiteral("F_code");
// The message of every delete failure.
const QString kDeleteFailed = QStringLiteral("删除操作失败，请检查数据连接... ");

bool isNumberColumn(const QString &column)
{
    // Columns normalised as numbers, matched ignoring case.
    static const QStringList numbers = {QStringLiteral("F_buildArea"), QStringLiteral("F_useArea"),
                                        QStringLiteral("F_HTprice"), QStringLiteral("F_ZHnum")};
    return numbers.contains(column, Qt::CaseInsensitive);
}

bool isUntrimmedColumn(const QString &column)
{
    // The house remark and the contract remark are kept exactly as typed.
    return column.compare(QStringLiteral("F_mem1"), Qt::CaseInsensitive) == 0
           || column.compare(QStringLiteral("F_mem2"), Qt::CaseInsensitive) == 0;
}

bool isDateColumn(const QString &column)
{
    return column.compare(QStringLiteral("F_HTdate"), Qt::CaseInsensitive) == 0
           || column.compare(QStringLiteral("F_RZdate"), Qt::CaseInsensitive) == 0;
}

// The bind name of a column, e.g. F_code gives :F_code.
QString placeholder(const QString &column)
{
    return QLatin1Char(':') + column;
}

}  // namespace

HouseRules::HouseRules(QSqlDatabase db, const AreaScope &scope) : m_db(db), m_scope(scope) {}

// The columns every insert and update writes, in this order. normalised emits exactly these keys,
// so values under any other key are dropped.
QStringList HouseRules::editColumns()
{
    return {QStringLiteral("F_XQname"),    QStringLiteral("F_LDcode"),     QStringLiteral("F_DYcode"),
            QStringLiteral("F_code"),      QStringLiteral("F_FXtype"),     QStringLiteral("F_LouCeng"),
            QStringLiteral("F_chaoXiang"), QStringLiteral("F_curStatus"),  QStringLiteral("F_buildArea"),
            QStringLiteral("F_useArea"),   QStringLiteral("F_chanquan"),   QStringLiteral("F_mem1"),
            QStringLiteral("F_HTcode"),    QStringLiteral("F_HTprice"),    QStringLiteral("F_HTdate"),
            QStringLiteral("F_HTtype"),    QStringLiteral("F_FZname"),     QStringLiteral("F_FZsex"),
            QStringLiteral("F_FZphone"),   QStringLiteral("F_handphone"),  QStringLiteral("F_SFZcode"),
            QStringLiteral("F_FZunit"),    QStringLiteral("F_FZaddress"),  QStringLiteral("F_mem2"),
            QStringLiteral("F_ZHname"),    QStringLiteral("F_RZdate"),     QStringLiteral("F_ZHphone"),
            QStringLiteral("F_ZHhandphone"), QStringLiteral("F_ZHSFZcode"), QStringLiteral("F_ZHwork"),
            QStringLiteral("F_mem3"),      QStringLiteral("F_ZHnum")};
}

// In Change, Copy and MoveIn, a contract date stored empty and left untouched stays the empty
// marker instead of taking the picker's date. New and Sale always store the picker's date.
QDate HouseRules::contractDateToStore(HouseMode mode, bool storedWasNone, bool touched, const QDate &picker)
{
    const bool keepsEmpty = mode == HouseMode::Change || mode == HouseMode::Copy || mode == HouseMode::MoveIn;
    if (keepsEmpty && storedWasNone && !touched)
        return EmptyDate::none();
    return picker;
}

QString HouseRules::saleRefusal(const QString &status)
{
    // An empty text lets the sale go on.
    return HouseStatus::isSoldOrOccupied(status) ? QStringLiteral("此房间已经销售！") : QString();
}

QVariantMap HouseRules::normalised(const QVariantMap &values) const
{
    QVariantMap out;
    for (const QString &column : editColumns()) {
        const QVariant v = values.value(column);
        if (isNumberColumn(column)) {
            // A number never given stays so; typed empty, it is 0.
            const QString text = v.toString().trimmed();
            // For example, a NULL value stays NULL, "" or "  " becomes 0.0, and "12.5" becomes
            // 12.5.
            out.insert(column, v.isNull() ? QVariant() : QVariant(text.isEmpty() ? 0.0 : v.toDouble()));
        } else if (column.compare(QStringLiteral("F_RZdate"), Qt::CaseInsensitive) == 0) {
            const QDate d = v.toDate();
            // A missing or unreadable move-in date is stored as the empty-date marker.
            out.insert(column, d.isValid() ? d : EmptyDate::none());
        } else if (isDateColumn(column)) {
            // A contract date that is not one (NULL, an unreadable text) is
            // written back as it came; no date is made up for it.
            const QDate d = v.toDate();
            out.insert(column, d.isValid() ? QVariant(d) : v);
        } else {
            const QString text = v.toString();
            // Every other column is text; only the two remark columns keep their surrounding
            // spaces.
            out.insert(column, isUntrimmedColumn(column) ? text : text.trimmed());
        }
    }
    return out;
}

RuleOutcome HouseRules::check(HouseMode mode, const QVariantMap &v, int editedId) const
{
    const db::Dialect dialect = db::Dialect::of(m_db);
    const QString area = v.value(kArea).toString();
    // The area text comes from normalised, already trimmed. Refusals here point at the area input.
    if (area.isEmpty())
        return RuleOutcome::refused(QStringLiteral("小区名称不能为空！"), 0, QStringLiteral("cbbXQname"));
    if (!m_scope.allows(area))
        return RuleOutcome::refused(WriteRefusals::areaOutOfScope(), 0, QStringLiteral("cbbXQname"));

    QSqlQuery q(m_db);
    // The area must exist in T_XQinfo, compared with the dialect's case rule.
    q.prepare(QStringLiteral("select F_ID from T_XQinfo where F_name = :area") + dialect.nocase());
    q.bindValue(QStringLiteral(":area"), area);
    if (!db::exec(q))
        return RuleOutcome::failed(saveFailedMessage());
    if (!q.next())
        return RuleOutcome::refused(QStringLiteral("小区名称不存在，请在楼宇信息里增加新的小区名！"), 0,
                                    QStringLiteral("cbbXQname"));

    const QString room = v.value(kRoom).toString();
    if (room.isEmpty())
        return RuleOutcome::refused(QStringLiteral("房间编号不能为空！"), 0, QStringLiteral("edtcode"));

    // Room numbers are unique within one building of one area only. Rows
    // without a building (imported ones may hold NULL) count as building ''.
    QString sql = QStringLiteral("select F_ID from T_FCinfo where COALESCE(F_code,'') = :code")
                  + dialect.nocase()
                  + QStringLiteral(" and COALESCE(F_XQname,'') = :area") + dialect.nocase()
                  + QStringLiteral(" and COALESCE(F_LDcode,'') = :building") + dialect.nocase();
    // An update leaves out its own row, or an unchanged room would clash with itself.
    if (!HouseModes::inserts(mode))
        sql += QStringLiteral(" and F_ID <> :id");
    QSqlQuery dup(m_db);
    dup.prepare(sql);
    dup.bindValue(QStringLiteral(":code"), room);
    dup.bindValue(QStringLiteral(":area"), area);
    dup.bindValue(QStringLiteral(":building"), v.value(kBuilding).toString());
    if (!HouseModes::inserts(mode))
        dup.bindValue(QStringLiteral(":id"), editedId);
    if (!db::exec(dup))
        return RuleOutcome::failed(saveFailedMessage());
    // A duplicate room is refused with code 3, pointing at the room input.
    if (dup.next())
        return RuleOutcome::refused(QStringLiteral("房间编号重复，请修改！"), 3, QStringLiteral("edtcode"));
    return RuleOutcome::done();
}

RuleOutcome HouseRules::checkStored(HouseMode mode, int editedId) const
{
    QSqlQuery q(m_db);
    // lockRows adds the dialect's row lock, so the status read stays true until the save's
    // transaction ends.
    q.prepare(QStringLiteral("select F_curStatus from T_FCinfo where F_ID = :id") + db::Dialect::of(m_db).lockRows());
    q.bindValue(QStringLiteral(":id"), editedId);
    if (!db::exec(q))
        return RuleOutcome::failed(saveFailedMessage());
    // A row deleted since the window opened is refused with code 2.
    if (!q.next())
        return RuleOutcome::refused(WriteRefusals::goneOnSave(), 2);
    // Only a Sale refuses a house already sold or occupied.
    if (mode == HouseMode::Sale) {
        const QString refusal = saleRefusal(q.value(0).toString());
        if (!refusal.isEmpty())
            return RuleOutcome::refused(refusal, 0);
    }
    return RuleOutcome::done(editedId);
}

RuleOutcome HouseRules::save(HouseMode mode, const QVariantMap &values, int editedId) const
{
    return retryingConflicts([&]() -> RuleOutcome {
        const QVariantMap v = normalised(values);
        const QStringList columns = editColumns();

        // The uniqueness check and the write share one writer transaction, so two
        // clients cannot both add the same room.
        db::TransactionGuard tx(m_db, QStringLiteral("T_FCinfo"));
        if (!tx.isActive())
            return RuleOutcome::failed(saveFailedMessage());
        // The edited row is locked and checked before check runs, so the duplicate check sees it
        // held.
        if (!HouseModes::inserts(mode)) {
            const RuleOutcome stored = checkStored(mode, editedId);
            if (!stored.isDone())
                return stored;
        }
        const RuleOutcome checked = check(mode, v, editedId);
        if (!checked.isDone())
            return checked;

        QString sql;
        // returning F_ID gives the new row's id from the insert itself.
        if (HouseModes::inserts(mode)) {
            QStringList holders;
            for (const QString &c : columns)
                holders << placeholder(c);
            sql = QStringLiteral("insert into T_FCinfo(") + columns.join(QLatin1Char(',')) + QStringLiteral(") values(")
                  + holders.join(QLatin1Char(',')) + QStringLiteral(") returning F_ID");
        } else {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + QStringLiteral(" = ") + placeholder(c);
            sql = QStringLiteral("update T_FCinfo set ") + sets.join(QLatin1Char(',')) + QStringLiteral(" where F_ID = :ID");
        }
        QSqlQuery q(m_db);
        if (!q.prepare(sql))
            return RuleOutcome::failed(saveFailedMessage());
        // Every column is bound, so an update overwrites all of them with the normalised values.
        for (const QString &c : columns)
            q.bindValue(placeholder(c), v.value(c));
        if (!HouseModes::inserts(mode))
            q.bindValue(QStringLiteral(":ID"), editedId);
        if (!db::exec(q))
            return RuleOutcome::failed(saveFailedMessage());
        int id = editedId;
        if (HouseModes::inserts(mode)) {
            // An insert that returns no row reports id 0. finish releases the result before the
            // commit.
            id = q.next() ? q.value(0).toInt() : 0;
            q.finish();
        } else if (q.numRowsAffected() == 0) {
            return RuleOutcome::refused(WriteRefusals::goneOnSave(), 2);
        }
        if (!tx.commit())
            return RuleOutcome::failed(saveFailedMessage());
        return RuleOutcome::done(id);
    });
}

RuleOutcome HouseRules::vacate(int id) const
{
    QSqlQuery q(m_db);
    // Clears the resident fields and F_ZHnum and sets the move-in date to the empty marker; owner
    // and contract columns are untouched.
    q.prepare(QStringLiteral("update T_FCinfo set F_ZHname = '', F_ZHphone = '', F_ZHhandphone = '', "
                             "F_ZHSFZcode = '', F_ZHwork = '', F_mem3 = '', F_RZdate = :none, F_ZHnum = 0 "
                             "where F_ID = :id"));
    q.bindValue(QStringLiteral(":none"), EmptyDate::none());
    q.bindValue(QStringLiteral(":id"), id);
    if (!db::exec(q))
        return RuleOutcome::failed(saveFailedMessage());
    // One statement: nothing to roll back when it touched no house.
    if (q.numRowsAffected() == 0)
        return RuleOutcome::refused(WriteRefusals::goneOnSave(), 2);
    return RuleOutcome::done(id);
}

RuleOutcome HouseRules::checkDelete(int id) const
{
    QSqlQuery unpaid(m_db);
    // A fee whose F_JFflag is 0 or NULL counts as unpaid.
    unpaid.prepare(QStringLiteral("select count(*) from T_wyFYrec where F_mainID = :id and COALESCE(F_JFflag,0) = 0"));
    unpaid.bindValue(QStringLiteral(":id"), id);
    if (!db::exec(unpaid) || !unpaid.next())
        return RuleOutcome::failed(kDeleteFailed);
    if (unpaid.value(0).toInt() > 0)
        return RuleOutcome::refused(QStringLiteral("此房间还有未交的费用记录，不能删除！"), 0);

    QSqlQuery balance(m_db);
    // The balance is each F_price times its F_operFlag, summed. For example, 100×1 + 30×1 +
    // 130×(−1) = 0, which allows the delete. No rows give 0.
    balance.prepare(QStringLiteral("select COALESCE(sum(F_price * F_operFlag),0) from T_YSKrec where F_mainID = :id"));
    balance.bindValue(QStringLiteral(":id"), id);
    if (!db::exec(balance) || !balance.next())
        return RuleOutcome::failed(kDeleteFailed);
    // A sum that Money cannot read is a failure, not a zero balance.
    const std::optional<Money> left = Money::fromVariant(balance.value(0));
    if (!left)
        return RuleOutcome::failed(kDeleteFailed);
    if (!left->isZero())
        return RuleOutcome::refused(QStringLiteral("此房间还有预收款余额，不能删除！"), 0);
    return RuleOutcome::done(id);
}

RuleOutcome HouseRules::remove(int id) const
{
    return retryingConflicts([&]() -> RuleOutcome {
        // The delete holds the same T_FCinfo writer transaction as save.
        db::TransactionGuard tx(m_db, QStringLiteral("T_FCinfo"));
        if (!tx.isActive())
            return RuleOutcome::failed(kDeleteFailed);
        // What the checks read stays true until the delete commits: bills
        // (a batch, a shared meter's shares) and the house's prepayment
        // account wait, as they wait for one another.
        for (const QString &key : {QStringLiteral("T_wyFYrec"), QStringLiteral("T_wyGTrec"),
                                   collection::PrepaymentAccounts::lockKey(id)})
            if (!tx.lock(key))
                return RuleOutcome::failed(kDeleteFailed);
        // The checks run only after every lock is held.
        const RuleOutcome refusal = checkDelete(id);
        if (!refusal.isDone())
            return refusal;
        QSqlQuery q(m_db);
        q.prepare(QStringLiteral("delete from T_FCinfo where F_ID = :id"));
        q.bindValue(QStringLiteral(":id"), id);
        if (!db::exec(q))
            return RuleOutcome::failed(kDeleteFailed);
        // A house deleted meanwhile is refused with code 2 before any commit.
        if (q.numRowsAffected() == 0)
            return RuleOutcome::refused(WriteRefusals::goneOnDelete(), 2);
        if (!tx.commit())
            return RuleOutcome::failed(kDeleteFailed);
        return RuleOutcome::done(id);
    });
}

}  // namespace estate
