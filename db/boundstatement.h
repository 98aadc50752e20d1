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
    // The text as a server numbers its parameters: each :name outside quotes
    // becomes $k, k its place among the names in the order they first
    // appear (given back in names). A colon inside a quoted text or name
    // ('12:30', "a:b") or a :: cast stays as it is.
    QString numbered(QStringList *names) const
    {
        QString out;
        out.reserve(sql.size());
        QChar quote;
        for (qsizetype i = 0; i < sql.size(); ++i) {
            const QChar c = sql.at(i);
            if (!quote.isNull()) {
                out += c;
                if (c == quote)
                    quote = QChar();   // a doubled quote closes and opens again: the same
                continue;
            }
            if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
                quote = c;
                out += c;
                continue;
            }
            const bool starts = c == QLatin1Char(':') && i + 1 < sql.size()
                                && (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_'))
                                && (i == 0 || !(sql.at(i - 1) == QLatin1Char(':') || sql.at(i - 1).isLetterOrNumber()
                                                || sql.at(i - 1) == QLatin1Char('_')));
            if (!starts) {
                out += c;
                continue;
            }
            qsizetype end = i + 1;
            while (end < sql.size() && (sql.at(end).isLetterOrNumber() || sql.at(end) == QLatin1Char('_')))
                ++end;
            const QString name = sql.mid(i, end - i);
            qsizetype k = names->indexOf(name);
            if (k < 0) {
                names->append(name);
                k = names->size() - 1;
            }
            out += QLatin1Char('$') + QString::number(k + 1);
            i = end - 1;
        }
        return out;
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
