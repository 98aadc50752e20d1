#pragma once

#include "app/rules/codenumbering.h"
#include "db/dbsettings.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class QSqlQueryModel;

// The shared data services of a run: the one database connection and the
// small set of operations every window and rule uses instead of talking to the
// connection itself, plus the values of the run (operator, database name,
// display decimals and formats). Qt Core and Qt Sql only: the client's TdmData
// adds what needs widgets (drop-down lists, the folder picker, the backup box).
//
// Statements are passed as text with :placeholders and a map of the values to
// bind (keys with or without the leading colon); no value is ever written into
// the statement text. Every operation catches its own database error, shows a
// fixed message and returns a neutral result (false, 0, empty); only the code
// proposals hand their failure to the caller.
//
// One instance serves the whole run and is reached through dataServices()
// (dmData() in the client). Creating another instance makes it the current
// one until it is destroyed (tests).
class DataServices : public QObject {
    Q_OBJECT
public:
    explicit DataServices(QObject *parent = nullptr);
    ~DataServices() override;

    // The instance of the run; nullptr before the first one is created.
    static DataServices *current();

    // --- connection -------------------------------------------------------

    // Opens the shared connection ADOcnn (the default connection) with the
    // settings and keeps them (DatabaseName, the backup needs them too).
    bool Connect(const db::DbSettings &settings, QString *error = nullptr);
    // Takes over a default connection somebody else opened (tests, the setup tool).
    void UseConnection(const db::DbSettings &settings);
    // Closes and opens the connection again with the kept settings (after a restore).
    bool Reconnect(QString *error = nullptr);
    bool Connected() const;
    QSqlDatabase ADOcnn() const;
    const db::DbSettings &ConnectionSettings() const { return m_settings; }
    // A statement object on the shared connection.
    QSqlQuery Query() const;

    // Prepares the statement on the query's connection, binds the values
    // (flags given as bool become 0/1) and runs it; a statement without
    // values is run unprepared. Nothing is shown: the query holds the error.
    static bool Execute(QSqlQuery &query, const QString &sql, const QVariantMap &binds = QVariantMap(),
                        bool forwardOnly = true);

    // Execute of a reading statement on the shared connection: when it
    // failed because the server went away since the last action (restarted,
    // network dropped), the connection is opened again and the statement run
    // once more on the new session. Never inside a transaction: see
    // db::reviveConnection. query is replaced by one on ADOcnn.
    bool ExecuteRead(QSqlQuery &query, const QString &sql, const QVariantMap &binds = QVariantMap(),
                     bool forwardOnly = true);

    // --- the operations ---------------------------------------------------

    // Deletes the row of table whose F_ID is id; table is a name written in code.
    bool DeleteByID(const QString &table, qint64 id);
    bool RunSql(const QString &sql, const QVariantMap &binds = QVariantMap());

    // The first column of the first row; empty or 0 when there is no row or
    // a null. ok (optional) tells a database error from a missing row.
    QString LookupText(const QString &sql, const QVariantMap &binds = QVariantMap(), bool *ok = nullptr);
    double LookupFloat(const QString &sql, const QVariantMap &binds = QVariantMap(), bool *ok = nullptr);
    int LookupInt(const QString &sql, const QVariantMap &binds = QVariantMap(), bool *ok = nullptr);

    // Replaces the model's rows by the statement's, all fetched (so that the
    // row count is right on every engine). A statement that fails leaves the
    // rows shown before (with the message); one that fails while its rows are
    // read leaves the model empty.
    bool OpenQuery(QSqlQueryModel *model, const QString &sql, const QVariantMap &binds = QVariantMap());
    // The same for a statement object the caller reads row by row.
    bool OpenQuery(QSqlQuery &query, const QString &sql, const QVariantMap &binds = QVariantMap());

    // The first column of every row, for the pick lists of editable grids.
    // Errors are not shown: ok is false and error holds the database's text.
    QStringList PickListValues(const QString &sql, const QVariantMap &binds, bool *ok, QString *error = nullptr);
    // The values of several code-list categories of t_code, read in one
    // statement, each in its stored order with blank values left out; a
    // failed read leaves every list empty.
    QHash<QString, QStringList> CodeLists(const QStringList &categories);

    // Writes a row of the operation log with the current operator, date and
    // time. Fails silently.
    void WriteLog(const QString &operation);

    // The next code of a table (see CodeNumbering::nextCode) and the next
    // receipt number of a day; failures go to the caller, nothing is shown.
    CodeProposal NextCode(const QString &table, int width, const QString &column = QStringLiteral("F_code"),
                          const QString &condition = QString(), const QVariantMap &binds = QVariantMap());
    CodeProposal NextBillNo(const QString &prefix = QString(), const QDate &day = QDate::currentDate(),
                            int width = 3);

    // True when the current operator holds the permission with this code.
    bool HasPermission(const QString &code);

    // Reads the display decimals from sysInfo and builds the formats from them.
    // When sysInfo cannot be read the decimals kept so far are used.
    void BuildDisplayFormats();
    // Takes new decimals (the settings window) and builds the formats.
    void SetDisplayDecimals(int amount, int price, int total);

    // "统计日期：自 ... 至 ..." for printed statistics.
    static QString DateRangeCaption(const QDate &from, bool fromTicked, const QDate &to, bool toTicked);

    // --- values of the run ------------------------------------------------

    QString CurrentOperator() const { return m_currentOperator; }
    void SetCurrentOperator(const QString &name) { m_currentOperator = name; }
    QString DatabaseName() const { return m_settings.database; }
    int AutoBackupMode() const { return m_autoBackupMode; }
    void SetAutoBackupMode(int mode) { m_autoBackupMode = mode; }

    int AmountDecimals() const { return m_amountDecimals; }
    int PriceDecimals() const { return m_priceDecimals; }
    int TotalDecimals() const { return m_totalDecimals; }
    QString AmountFormat() const { return m_amountFormat; }
    QString PriceFormat() const { return m_priceFormat; }
    QString TotalFormat() const { return m_totalFormat; }

signals:
    // The display formats changed; open windows may re-apply them.
    void displayFormatsChanged();

protected:
    // Logs the database's error and shows the fixed message.
    void report(const QString &message, const QSqlQuery &query, const QString &sql) const;

private:
    // After a failed write: reopens a connection whose server went away.
    void noticeLostConnection();
    QVariant lookup(const QString &sql, const QVariantMap &binds, bool *ok);

    db::DbSettings m_settings;
    QString m_currentOperator;
    int m_autoBackupMode = 0;
    int m_amountDecimals = 2;
    int m_priceDecimals = 2;
    int m_totalDecimals = 2;
    QString m_amountFormat;
    QString m_priceFormat;
    QString m_totalFormat;
    DataServices *m_previous = nullptr;
};

// The data services of the run. Created on first use if start-up has not made one.
DataServices &dataServices();
