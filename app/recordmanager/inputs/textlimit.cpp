/*
 * Takes the declared width of a text column from the table descriptions and checks text against it
 * on save rather than while typing. apply() and show() lift the QLineEdit's own cap, length()
 * counts code points, and problem() compares that count with the width.
 */
#include "app/recordmanager/inputs/textlimit.h"

#include "db/tables.h"

#include <QLineEdit>

namespace {

// QLineEdit cuts what is typed or pasted beyond its maximum without a word;
// this one is far beyond any text an operator types.
constexpr int kTypingLimit = 1 << 24;

}  // namespace

int TextLimit::forColumn(const QString &table, const QString &column)
{
    const db::TableDef *t = db::findTable(table);
    const db::ColumnDef *c = t ? t->column(column) : nullptr;
    if (!c)
        return 50;
    if (c->type == db::ColumnType::Text && c->width > 0)
        return c->width;
    return kUnbounded;
}

void TextLimit::apply(QLineEdit *edit, int limit)
{
    Q_UNUSED(limit)
    edit->setMaxLength(kTypingLimit);
}

void TextLimit::show(QLineEdit *edit, const QString &text, int limit)
{
    apply(edit, limit);
    edit->setText(text);
}

int TextLimit::length(const QString &text)
{
    int characters = 0;
    // A low surrogate that follows a high one is not counted, so "a" plus one emoji (three UTF-16
    // units) counts as 2.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++characters;
    }
    return characters;
}

QString TextLimit::problem(const QString &text, int limit)
{
    // A width of zero or less, or kUnbounded, accepts any text.
    if (limit <= 0 || limit >= kUnbounded)
        return QString();
    const int characters = length(text);
    if (characters <= limit)
        return QString();
    return QStringLiteral("最多%1个字，现有%2个字，请修改！").arg(limit).arg(characters);
}
