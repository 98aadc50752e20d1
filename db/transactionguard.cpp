#include "db/transactionguard.h"

#include "db/conflict.h"
#include "db/connection.h"
#include "db/dialect.h"
#include "db/preparedstatements.h"

#include <QRegularExpression>

#include <QHash>

#include <optional>

#include <QSqlError>
#include <QSqlQuery>

namespace db {

namespace {

// Open guards by connection name; each connection serves one thread.
thread_local QHash<QString, int> t_open;

}  // namespace

TransactionGuard::TransactionGuard(QSqlDatabase db, const QString &lockKey) : m_db(db)
{
    // On a server the lock travels with the BEGIN: one round trip, not two.
    const bool together = !lockKey.isEmpty() && Dialect::of(m_db).isPostgres() && isPlainKey(lockKey);
    if (!begin(together ? lockKey : QString()))
        return;
    setActive(true);
    if (!lockKey.isEmpty() && !together)
        lock(lockKey);
}

TransactionGuard::TransactionGuard(QSqlDatabase db, const QString &lockKey, const BoundStatement &firstRead) : m_db(db)
{
    if (Dialect::of(m_db).isPostgres() && isPlainKey(lockKey)) {
        // Prepared before the transaction; begun, locked and read in one trip.
        m_firstRead = std::make_unique<QSqlQuery>(m_db);
        if (!begin(lockKey, &firstRead))
            return;
        setActive(true);
        return;
    }
    m_firstStatement = std::make_unique<PreparedStatement>(m_db, firstRead);
    if (!m_firstStatement->isValid()) {
        m_error = m_firstStatement->query().lastError().text();
        return;
    }
    if (!begin(QString()))
        return;
    setActive(true);
    if (!lock(lockKey))
        return;
    if (!m_firstStatement->exec()) {
        m_error = m_firstStatement->query().lastError().text();
        rollback();
        return;
    }
}

bool TransactionGuard::isPlainKey(const QString &key)
{
    // Written into the statement, so nothing that could end the literal.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_:.-]{1,100}$"));
    return plain.match(key).hasMatch();
}

bool TransactionGuard::begin(const QString &lockKey, const BoundStatement *read)
{
    // The statements sent together; a read is prepared first, outside the
    // transaction, and again on a new session.
    const auto statements = [&]() -> std::optional<QStringList> {
        QStringList list{Dialect::of(m_db).beginStatement()};
        if (!lockKey.isEmpty())
            list << QStringLiteral("select pg_advisory_xact_lock(hashtext('%1'))").arg(lockKey);
        if (read) {
            const ServerStatement server(m_db, *read);
            if (!server.isValid()) {
                m_error = server.errorText();
                return std::nullopt;
            }
            list << server.executeText();
        }
        return list;
    };
    std::optional<QStringList> list = statements();
    if (!list)
        return false;
    if (execTogether(*list))
        return true;
    // A server that answers the ROLLBACK had begun, and refused the lock
    // (another client held it past the lock timeout) or the read.
    if (list->size() > 1 && QSqlQuery(m_db).exec(QStringLiteral("ROLLBACK"))) {
        m_error = QStringLiteral("the lock could not be taken: ") + lockKey + QStringLiteral(": ") + m_error;
        return false;
    }
    // A server that went away since the last action: nothing was begun yet,
    // so the transaction may start on a new session.
    if (!reviveConnection(m_db))
        return false;
    m_revived = true;
    m_error.clear();
    list = statements();
    return list && execTogether(*list);
}

void TransactionGuard::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    int &open = t_open[m_db.connectionName()];
    open += active ? 1 : -1;
    if (open <= 0)
        t_open.remove(m_db.connectionName());
}

bool TransactionGuard::isOpenOn(const QString &connectionName)
{
    return t_open.value(connectionName) > 0;
}

bool TransactionGuard::lock(const QString &key)
{
    if (!m_active)
        return false;
    if (lockWithin(m_db, key))
        return true;
    m_error = QStringLiteral("the lock could not be taken: ") + key;
    rollback();
    return false;
}

bool TransactionGuard::lockWithin(QSqlDatabase db, const QString &key)
{
    // SQLite's write lock, taken when the transaction began, covers every key.
    if (!Dialect::of(db).isPostgres())
        return true;
    PreparedStatement q(db, QStringLiteral("select pg_advisory_xact_lock(hashtext(:key))"));
    q->bindValue(QStringLiteral(":key"), key);
    return q.exec();
}

const QStringList &TransactionGuard::moneyKeys()
{
    static const QStringList keys{QStringLiteral("T_wyFKrec"), QStringLiteral("T_YSKrec"), QStringLiteral("T_wyFYrec"),
                                  QStringLiteral("T_wyGTrec")};
    return keys;
}

TransactionGuard::~TransactionGuard()
{
    if (m_active)
        rollback();
}

bool TransactionGuard::commit()
{
    if (!m_active)
        return false;
    if (!exec(QStringLiteral("COMMIT"))) {
        rollback();
        return false;
    }
    setActive(false);
    return true;
}

void TransactionGuard::rollback()
{
    if (!m_active)
        return;
    setActive(false);
    QSqlQuery q(m_db);
    q.exec(QStringLiteral("ROLLBACK"));
}

bool TransactionGuard::exec(const QString &statement)
{
    QSqlQuery q(m_db);
    if (db::exec(q, statement))
        return true;
    m_error = q.lastError().text();
    return false;
}

bool TransactionGuard::execTogether(const QStringList &statements)
{
    // A read's rows stay in m_firstRead.
    QSqlQuery own(m_db);
    QSqlQuery &q = m_firstRead ? *m_firstRead : own;
    if (db::execTogether(q, statements))
        return true;
    m_error = q.lastError().text();
    return false;
}

QSqlQuery &TransactionGuard::firstRead()
{
    return m_firstStatement ? m_firstStatement->query() : *m_firstRead;
}

}  // namespace db
