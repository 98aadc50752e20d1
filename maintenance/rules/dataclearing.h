#pragma once

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The groups of tables the data clearing empties, each with its statements
// in the order they run, and the clearing of the chosen groups in one
// transaction: all of them or none.
class DataClearing {
public:
    struct Statement {
        QString sql;
        QVariantMap binds{};
        // Also bound: "operName", the operator clearing, and "today".
        bool stamped = false;
    };
    struct Group {
        QString caption;          // "配件管理"
        QList<Statement> statements;
    };

    // The sixteen groups, in the order they are cleared.
    static const QList<Group> &groups();

    // Runs the statements of the groups at the given indexes, in the order of
    // groups(), in one transaction. False, with nothing changed, when any
    // statement fails; error gets the database's text.
    static bool clear(QSqlDatabase db, const QList<int> &chosen, QString *error = nullptr,
                      const QString &operatorName = QString(), const QDate &today = QDate::currentDate());

private:
    static bool clearOnce(QSqlDatabase db, const QList<int> &chosen, const QVariantMap &stamp, QString *error);
};
