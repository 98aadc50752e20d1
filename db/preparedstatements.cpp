#include "db/preparedstatements.h"

#include "db/conflict.h"

#include <QHash>
#include <QObject>
#include <QSqlError>
#include <QSqlField>
#include <QSqlDriver>

#include <map>
#include <memory>

namespace db {

namespace {

// What a connection keeps, owned by its driver: it goes when the connection
// is removed, and a query never outlives the driver it was prepared on.
class KeptStatements : public QObject {
public:
    explicit KeptStatements(QSqlDriver *driver) : QObject(driver) { setObjectName(name()); }
    static QString name() { return QStringLiteral("velmora-prepared-statements"); }

    // Statement texts built from a varying number of values (a list of
    // records) would otherwise pile up over a long day.
    static constexpr std::size_t kMostKept = 200;

    // Shared with the handles lent out: forgetting (a reconnect) or a full
    // cache never pulls a query from under a handle still using it.
    std::map<QString, std::shared_ptr<QSqlQuery>> queries;
    // Statements prepared on the server under our own names, by text.
    QHash<QString, QString> serverNames;
    int serverNamesMade = 0;

    // Statement texts built from what a user typed pile up too: ours are
    // given up together, in one round trip.
    bool releaseServerNames(QSqlDatabase db)
    {
        QStringList statements;
        for (const QString &name : std::as_const(serverNames))
            statements << QStringLiteral("DEALLOCATE ") + name;
        QSqlQuery release(db);
        if (!statements.isEmpty() && !execTogether(release, statements))
            return false;
        serverNames.clear();
        return true;
    }
};

KeptStatements *keptFor(QSqlDatabase db, bool create)
{
    QSqlDriver *driver = db.driver();
    if (!driver)
        return nullptr;
    auto *kept = driver->findChild<KeptStatements *>(KeptStatements::name(), Qt::FindDirectChildrenOnly);
    if (!kept && create)
        kept = new KeptStatements(driver);
    return kept;
}

}  // namespace

PreparedStatement::PreparedStatement(QSqlDatabase db, const QString &sql)
{
    KeptStatements *kept = db.isOpen() ? keptFor(db, true) : nullptr;
    if (kept) {
        const auto it = kept->queries.find(sql);
        if (it != kept->queries.end()) {
            m_query = it->second;
            m_valid = true;
            return;
        }
    }
    m_query = std::make_shared<QSqlQuery>(db);
    m_valid = m_query->prepare(sql);
    if (!m_valid) {
        // A server takes the statement's table locks already when it
        // prepares it: another client's lock can be what refused it.
        noteError(m_query->lastError());
        return;
    }
    if (kept) {
        if (kept->queries.size() >= KeptStatements::kMostKept)
            kept->queries.clear();
        kept->queries.emplace(sql, m_query);
    }
}

PreparedStatement::PreparedStatement(QSqlDatabase db, const BoundStatement &statement)
    : PreparedStatement(db, statement.sql)
{
    if (m_valid)
        statement.bindTo(*m_query);
}

PreparedStatement::~PreparedStatement()
{
    m_query->finish();
}

bool PreparedStatement::exec()
{
    // A kept query may still carry the error of its last use: only this
    // execution's own outcome counts.
    if (m_valid && m_query->exec())
        return true;
    noteError(m_query->lastError());
    return false;
}

void PreparedStatement::forget(QSqlDatabase db)
{
    if (KeptStatements *kept = keptFor(db, false)) {
        kept->queries.clear();
        kept->serverNames.clear();
    }
}

ServerStatement::ServerStatement(QSqlDatabase db, const BoundStatement &statement)
{
    KeptStatements *kept = db.isOpen() ? keptFor(db, true) : nullptr;
    if (!kept) {
        m_error = QStringLiteral("the connection is not open");
        return;
    }
    QStringList names;
    const QString text = statement.numbered(&names);
    QString name = kept->serverNames.value(statement.sql);
    if (name.isEmpty()) {
        name = QStringLiteral("velmora_%1").arg(++kept->serverNamesMade);
        QSqlQuery prepare(db);
        if (!prepare.exec(QStringLiteral("PREPARE %1 AS %2").arg(name, text))) {
            noteError(prepare.lastError());
            m_error = prepare.lastError().text();
            return;
        }
        kept->serverNames.insert(statement.sql, name);
    }
    QStringList values;
    for (const QString &placeholder : names) {
        const QVariant value = statement.binds.value(placeholder);
        QSqlField field(QString(), value.metaType());
        if (!value.isNull())
            field.setValue(value);
        values << db.driver()->formatValue(field);
    }
    m_execute = QStringLiteral("EXECUTE %1(%2)").arg(name, values.join(QLatin1Char(',')));
}

bool ServerStatement::releaseWhenMany(QSqlDatabase db)
{
    KeptStatements *kept = db.isOpen() ? keptFor(db, false) : nullptr;
    return !kept || kept->serverNames.size() < KeptStatements::kMostKept || kept->releaseServerNames(db);
}

}  // namespace db
