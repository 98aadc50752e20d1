/*
 * Changes part stock in T_PJinfo through relative updates keyed on F_ID, resolves a repair's parts
 * rows to parts, and writes goods journal rows. add and take check the sign and pass a signed
 * change to move. move runs one update and, when no row changed, counts the part's rows to tell a
 * shortage from a missing part. journal copies the part's stored code, prices and area into the
 * new row. Every statement runs on the caller's connection, and nothing here commits.
 */
#include "repairs/rules/stock.h"

#include "db/dialect.h"

#include <QSqlError>
#include <QSqlQuery>

namespace repairs {

namespace {

// Quantities are stored unrounded; a rounding rest is not a shortage.
constexpr double kRest = 1e-9;

// Copies the query's driver error to *error when one is given, and returns false for the caller to
// pass on.
bool failed(const QSqlQuery &q, QString *error)
{
    if (error)
        *error = q.lastError().text();
    return false;
}

}  // namespace

Stock::Stock(QSqlDatabase db) : m_db(db) {}

Stock::Result Stock::add(int partId, double quantity, QString *error) const
{
    // A negative quantity would move stock the other way, past the checks.
    if (quantity < 0)
        return Result::Failed;
    return move(partId, quantity, error);
}

Stock::Result Stock::take(int partId, double quantity, QString *error) const
{
    // A negative quantity is refused with Failed and no error text, as in add.
    if (quantity < 0)
        return Result::Failed;
    return move(partId, -quantity, error);
}

// The decrease guard allows a result down to -kRest. With stock 2, taking 2.0000000001 leaves
// -1e-10 and succeeds, while taking 3 would leave -1 and changes no row. The change is bound under
// two names because the statement uses it twice.
Stock::Result Stock::move(int partId, double change, QString *error) const
{
    QSqlQuery q(m_db);
    // A decrease touches the row only while the stock covers it.
    q.prepare(change < 0 ? QStringLiteral("update T_PJinfo set F_amount = COALESCE(F_amount,0) + :change "
                                          "where F_ID = :id and COALESCE(F_amount,0) + :change2 >= :rest")
                         : QStringLiteral("update T_PJinfo set F_amount = COALESCE(F_amount,0) + :change "
                                          "where F_ID = :id"));
    q.bindValue(QStringLiteral(":change"), change);
    q.bindValue(QStringLiteral(":id"), partId);
    if (change < 0) {
        q.bindValue(QStringLiteral(":change2"), change);
        q.bindValue(QStringLiteral(":rest"), -kRest);
    }
    if (!q.exec()) {
        failed(q, error);
        return Result::Failed;
    }
    // Exactly one changed row means success. Zero rows means either the guard refused or no part
    // has that id; the count below tells the two apart.
    if (q.numRowsAffected() == 1)
        return Result::Done;
    QSqlQuery exists(m_db);
    exists.prepare(QStringLiteral("select count(*) from T_PJinfo where F_ID = :id"));
    exists.bindValue(QStringLiteral(":id"), partId);
    if (!exists.exec() || !exists.next()) {
        failed(exists, error);
        return Result::Failed;
    }
    return exists.value(0).toInt() > 0 ? Result::Short : Result::Missing;
}

Stock::PartOfRow Stock::partOfRow(const QVariant &partId, const QString &code) const
{
    PartOfRow out;
    QSqlQuery q(m_db);
    // A positive part id is used as it is. Otherwise the lookup is by the trimmed code alone,
    // across all areas, lowest F_ID first.
    if (!partId.isNull() && partId.toInt() > 0) {
        q.prepare(QStringLiteral("select F_ID from T_PJinfo where F_ID = :id"));
        q.bindValue(QStringLiteral(":id"), partId.toInt());
    } else {
        q.prepare(QStringLiteral("select F_ID from T_PJinfo where F_code = :code order by F_ID"));
        q.bindValue(QStringLiteral(":code"), code.trimmed());
    }
    // When the query fails, out keeps its default kind, Failed.
    if (!q.exec())
        return out;
    QList<int> found;
    // At most two ids are read, which is enough to tell one match from several.
    while (q.next() && found.size() < 2)
        found.append(q.value(0).toInt());
    if (found.isEmpty()) {
        out.kind = PartOfRow::Gone;
        return out;
    }
    if (found.size() > 1) {
        out.kind = PartOfRow::Ambiguous;
        return out;
    }
    out.kind = PartOfRow::Found;
    out.id = found.first();
    return out;
}

bool Stock::journal(const JournalEntry &entry, QString *error) const
{
    QSqlQuery q(m_db);
    // The insert selects from the part row, so the code, prices and area are the part's stored
    // values at this moment. For a new part it must therefore run after the part's insert.
    q.prepare(QStringLiteral("insert into T_pjJHrec(F_PJcode,F_editDate,F_amount,F_memo1,F_price1,F_price2,"
                             "F_OperName,F_OperFlag,F_XQname) "
                             "select F_code, :editDate, :amount, :memo1, F_price1, F_price2, :operName, :operFlag, "
                             "F_XQname from T_PJinfo where F_ID = :id"));
    q.bindValue(QStringLiteral(":editDate"), entry.day);
    q.bindValue(QStringLiteral(":amount"), entry.quantity);
    q.bindValue(QStringLiteral(":memo1"), entry.memo);
    q.bindValue(QStringLiteral(":operName"), entry.operatorName);
    q.bindValue(QStringLiteral(":operFlag"), entry.flag);
    q.bindValue(QStringLiteral(":id"), entry.part);
    if (!q.exec())
        return failed(q, error);
    // When no row was inserted, no part has that F_ID.
    if (q.numRowsAffected() != 1) {
        if (error)
            *error = QStringLiteral("part %1 not found").arg(entry.part);
        return false;
    }
    return true;
}

}  // namespace repairs
