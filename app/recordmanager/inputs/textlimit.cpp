#include "app/recordmanager/inputs/textlimit.h"

#include "db/tables.h"

#include <QLineEdit>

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
    edit->setMaxLength(limit > 0 ? qMin(limit, int(kUnbounded)) : int(kUnbounded));
}

void TextLimit::show(QLineEdit *edit, const QString &text, int limit)
{
    apply(edit, qMax(limit, int(text.size())));
    edit->setText(text);
}
