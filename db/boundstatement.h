#pragma once

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>
#include <QString>
#include <QVariantMap>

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
    // ":name", but not the "::" of a cast.
    static const QRegularExpression &placeholderPattern()
    {
        static const QRegularExpression pattern(QStringLiteral("(?<![:\\w]):([A-Za-z_]\\w*)"));
        return pattern;
    }
    // The placeholders in the order they first appear.
    QStringList placeholders() const
    {
        QStringList names;
        auto it = placeholderPattern().globalMatch(sql);
        while (it.hasNext()) {
            const QString name = it.next().captured(0);
            if (!names.contains(name))
                names << name;
        }
        return names;
    }
};
