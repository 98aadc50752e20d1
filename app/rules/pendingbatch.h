#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>

// Rows of one table held by the client with the changes made to them, until
// the whole batch is written or dropped: the payable fees typed into a grid,
// the households of a shared meter, the ticks at the cash desk, the parts of
// a repair, a code list, an import result.
//
// Rows are keyed by F_ID. A changed row remembers only the columns changed;
// a new row has no F_ID until it is written; a removed stored row is kept
// aside to be deleted. Field rules run whoever changes a value (a grid, a
// dialog, code), so that derived columns stay in step.
//
// write() puts every change into the database in one transaction under the
// table's lock: inserts, updates of the changed columns, deletes. When any
// statement fails, or a row to change or delete was deleted by another client
// meanwhile, nothing is written and the batch keeps its changes, so the user
// may correct them and write again, or drop them.
class PendingBatch {
public:
    // Runs after a value of one of its columns changed in a row; it may set
    // other values of that row through the batch, whose rules then run in
    // turn, except those of a column whose rules are already running.
    using FieldRule = std::function<void(PendingBatch &batch, int row, const QString &changedColumn)>;

    struct WriteResult {
        enum Status { Written, Gone, Failed };
        Status status = Failed;
        QString error;       // the database's text when Failed
        int row = -1;        // the row that could not be written, when known
        QVariant id;         // its F_ID, or that of a removed row that could not be deleted
        bool conflicted = false;   // Failed because another client held what it needed, every time it was tried
        bool ok() const { return status == Written; }
    };

    explicit PendingBatch(const QString &table = QString());

    QString table() const { return m_table; }

    // Replaces the rows by those of a query that includes F_ID; no changes are pending after it.
    void load(QSqlQuery &query);
    void load(const QStringList &columns, const QList<QVariantMap> &rows);
    // The same with each row's values in the order of columns: many rows at once.
    void loadRows(const QStringList &columns, QList<QVariantList> rows);
    // Drops the rows and the changes (a detail set with no master row).
    void clear();

    // The field names, in the order of the loaded query.
    QStringList columns() const { return m_columns; }
    int rowCount() const { return int(m_rows.size()); }
    QVariant value(int row, const QString &column) const;
    // By the column's index in columns(), for reading many rows.
    QVariant value(int row, int column) const;
    // The index of a column in columns(), or -1.
    int indexOf(const QString &column) const { return columnIndex(column); }
    QVariantMap row(int row) const;
    // The row's F_ID; null for a row not written yet.
    QVariant id(int row) const;

    // Changes a value and runs the field rules of its column. False for an
    // unknown row or column. The same value again changes nothing.
    bool setValue(int row, const QString &column, const QVariant &value);
    // Appends a new row (values of unknown columns are ignored) and returns its
    // index; the field rules of the given columns run.
    int appendRow(const QVariantMap &values);
    // Removes a row from the batch; a stored row is deleted on write.
    void removeRow(int row);

    // Rules for changes of any of the columns.
    void addFieldRule(const QStringList &columns, const FieldRule &rule);

    // A condition of the writer's own (" and COALESCE(F_JFflag,0) = 0") that
    // every update and delete adds to its "where F_ID = :id": a stored row
    // that no longer meets it counts as gone, and nothing is written.
    void setWriteCondition(const QString &condition) { m_writeCondition = condition; }

    bool hasChanges() const;
    bool isNew(int row) const;
    bool isChanged(int row) const;

    // Writes every change in one transaction; on success the batch holds the
    // rows as stored (new rows with their F_ID) and no pending change.
    WriteResult write(QSqlDatabase db);
    // The statements of write() inside a transaction the caller owns (a
    // record written with its detail rows). The batch keeps its changes until
    // the caller has committed and calls markWritten(); after a rollback it
    // may simply be written again.
    WriteResult writeWithin(QSqlDatabase db);
    void markWritten();
    // Forgets every change: the rows as last loaded or written.
    void discard();

private:
    struct Row {
        QVariantList values;     // by column index, as loaded
        QList<int> changed;      // columns changed since loading (stored rows), in order
        bool isNew = false;
    };

    int columnIndex(const QString &column) const;   // -1 for an unknown column
    void assign(int row, int column, const QVariant &value);
    void runRules(int row, int column);
    // The columns a write sends for a row: a new row's values, a stored row's changes.
    QList<int> columnsWritten(int row) const;
    bool deleteRows(QSqlDatabase db, const QList<QVariant> &ids, WriteResult *result);
    bool updateRows(QSqlDatabase db, const QList<int> &rows, WriteResult *result);
    bool insertRows(QSqlDatabase db, const QList<int> &rows, WriteResult *result,
                    QList<QPair<int, QVariant>> *newIds);

    QString m_table;
    QStringList m_columns;
    QHash<QString, int> m_indexByName;        // as loaded, then in lower case
    QHash<QString, int> m_indexByLowerName;
    int m_idColumn = -1;
    QString m_writeCondition;
    QList<Row> m_rows;
    QList<Row> m_stored;          // the rows as last loaded or written, for discard()
    QList<QVariant> m_removed;    // F_IDs of stored rows removed from the batch
    QList<QPair<QStringList, FieldRule>> m_rules;
    QList<QList<int>> m_rulesOfColumn;   // by column index: the rules its changes run
    QList<int> m_running;         // columns whose rules are running, innermost last
    QList<QPair<int, QVariant>> m_newIds;   // F_IDs of the new rows of the last writeWithin()
};
