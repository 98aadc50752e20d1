#pragma once

#include <QSqlQuery>
#include <QStringList>
#include <QString>
#include <QVariantMap>

#include <functional>

// A statement with the values of its :placeholders; values never go into the text.
struct BoundStatement {
    QString sql;
    QVariantMap binds;

    BoundStatement &append(const QString &text, const QVariantMap &values = QVariantMap())
    {
        sql += text;
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            binds.insert(it.key(), it.value());
        return *this;
    }
    void bindTo(QSqlQuery &query) const
    {
        for (auto it = binds.cbegin(); it != binds.cend(); ++it)
            query.bindValue(it.key(), it.value());
    }
    // The text with each :name replaced by rename(":name"): only outside a
    // quoted text or name ('12:30', "a:b"), and never the "::" of a cast.
    QString renamed(const std::function<QString(const QString &name)> &rename) const;
    // The text as a server numbers its parameters: each :name becomes $k, k
    // its place among the names in the order they first appear (given back
    // in names).
    QString numbered(QStringList *names) const;
    // The placeholders in the order they first appear.
    QStringList placeholders() const;
};
