/*
 * Reads and writes a grid's column layout in the cfg_Grid table, keyed by the grid's name, and
 * maps the table's numeric codes to GridColumn's alignment and footer values and back.
 * LoadGridConfig and SaveGridConfig run load and save on the data module's connection, show the
 * failure message on errors, and move the columns into or out of a GridView. save only updates
 * rows that already exist, so a column with no row under the key is not stored.
 */
#include "app/grid/gridconfig.h"

#include "app/datamodule.h"
#include "app/grid/gridview.h"
#include "app/rules/messages.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

const QString kOperationFailed = QStringLiteral("操作失败，请检查数据连接... ");

// Codes other than 0, 1 and 2 give ByType; a null code reads as 0 and so gives Left.
int alignmentFromCode(const QVariant &code)
{
    switch (code.toInt()) {
    case 0:
        return GridColumn::Left;
    case 1:
        return GridColumn::Centre;
    case 2:
        return GridColumn::Right;
    default:
        return GridColumn::ByType;
    }
}

// ByType has no code of its own and is written as 0, so after a save and a load it comes back as
// Left.
int alignmentCode(int alignment)
{
    return alignment == GridColumn::Centre ? 1 : alignment == GridColumn::Right ? 2 : 0;
}

// Codes other than 1 and 2, null included, give NoFooter.
int footerTypeFromCode(const QVariant &code)
{
    const int t = code.toInt();
    return t == 1 ? GridColumn::FooterText : t == 2 ? GridColumn::FooterSum : GridColumn::NoFooter;
}

}  // namespace

GridColumns GridConfig::load(QSqlDatabase db, const QString &key, bool *ok, QString *error)
{
    GridColumns columns;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select F_FieldName, F_Caption, F_Width, F_Visible, F_ReadOnly, F_DisplayFormat, "
                             "F_FooterValue, F_FooterType, F_Alignment from cfg_Grid "
                             "where F_name = :key and COALESCE(F_FieldName,'') <> '' order by F_Order, F_ID"));
    q.bindValue(QStringLiteral(":key"), key);
    if (!q.exec()) {
        if (ok)
            *ok = false;
        if (error)
            *error = q.lastError().text();
        return columns;
    }
    while (q.next()) {
        GridColumn c;
        c.fieldName = q.value(0).toString().trimmed();
        // The SQL filter only drops null and empty names; names made only of blanks are dropped
        // here.
        if (c.fieldName.isEmpty())
            continue;
        c.caption = q.value(1).toString();
        // A null width falls back to 80 pixels, the GridColumn default.
        c.width = q.value(2).isNull() ? 80 : q.value(2).toInt();
        c.visible = q.value(3).toInt() != 0;
        c.readOnly = q.value(4).toInt() != 0;
        c.displayFormat = q.value(5).toString();
        c.footerText = q.value(6).toString();
        c.footerType = footerTypeFromCode(q.value(7));
        c.alignment = alignmentFromCode(q.value(8));
        columns << c;
    }
    // An error raised while stepping through the rows shows up in lastError after the loop; the
    // columns read before it are still returned.
    const bool fine = !q.lastError().isValid();
    if (ok)
        *ok = fine;
    if (!fine && error)
        *error = q.lastError().text();
    return columns;
}

bool GridConfig::save(QSqlDatabase db, const QString &key, const GridColumns &columns, QStringList *errors)
{
    bool all = true;
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn &c = columns.at(i);
        QSqlQuery q(db);
        // Each column gets its own update, and a failure on one is recorded while the rest still
        // run, so part of a layout can be saved.
        q.prepare(QStringLiteral("update cfg_Grid set F_Caption = :caption, F_Width = :width, "
                                 "F_ReadOnly = :readOnly, F_Visible = :visible, F_Order = :ord, "
                                 "F_Alignment = :alignment, F_DisplayFormat = :format, "
                                 "F_FooterValue = :footerValue, F_FooterType = :footerType "
                                 "where F_name = :key and F_FieldName = :field"));
        q.bindValue(QStringLiteral(":caption"), c.caption);
        q.bindValue(QStringLiteral(":width"), c.width);
        q.bindValue(QStringLiteral(":readOnly"), c.readOnly ? 1 : 0);
        q.bindValue(QStringLiteral(":visible"), c.visible ? 1 : 0);
        // F_Order takes the column's position in the list, which is the order load sorts by.
        q.bindValue(QStringLiteral(":ord"), i);
        q.bindValue(QStringLiteral(":alignment"), alignmentCode(c.alignment));
        q.bindValue(QStringLiteral(":format"), c.displayFormat);
        q.bindValue(QStringLiteral(":footerValue"), c.footerText);
        q.bindValue(QStringLiteral(":footerType"), c.footerType);
        q.bindValue(QStringLiteral(":key"), key.toLower());
        q.bindValue(QStringLiteral(":field"), c.fieldName);
        if (!q.exec()) {
            all = false;
            if (errors)
                *errors << q.lastError().text();
        }
    }
    return all;
}

void LoadGridConfig(GridView *grid, const QString &key)
{
    bool ok = true;
    const GridColumns columns = GridConfig::load(dmData().ADOcnn(), key, &ok);
    // A failed read shows the message and still goes on; an empty result leaves the grid's current
    // columns in place instead of clearing them.
    if (!ok)
        ShowMess(kOperationFailed, MessError);
    if (!columns.isEmpty())
        grid->setColumns(columns);
}

void SaveGridConfig(GridView *grid, const QString &key)
{
    QStringList errors;
    GridConfig::save(dmData().ADOcnn(), key, grid->columns(), &errors);
    // The message is shown once for each failed column update.
    for (int i = 0; i < errors.size(); ++i)
        ShowMess(kOperationFailed, MessError);
}
