#pragma once

#include "app/rules/sheetdates.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The small parts of an .xlsx package: the relationships that name the other
// parts, the workbook's list of sheets, the shared strings and the cell
// styles (only as far as they make a number a date).
namespace sheets::xlsx {

struct Relationship {
    QString id;
    QString type;
    QString target;
};
QList<Relationship> readRelationships(const QByteArray &xml);

// The part a relationship of fromPart points at ("worksheets/sheet1.xml" from
// "xl/workbook.xml" is "xl/worksheets/sheet1.xml"; "/xl/x.xml" is "xl/x.xml").
QString resolveTarget(const QString &fromPart, const QString &target);
// "xl/workbook.xml" keeps its relationships in "xl/_rels/workbook.xml.rels".
QString relationshipsPartOf(const QString &part);

struct WorkbookInfo {
    bool valid = false;                         // the part is a workbook
    bool system1904 = false;
    QList<QPair<QString, QString>> sheets;      // name and relationship id, in order
};
WorkbookInfo readWorkbookInfo(const QByteArray &xml);

// Every string item with its rich-text runs joined (phonetic hints left out).
QStringList readSharedStrings(const QByteArray &xml);

// For each cell style (the s attribute of a cell), whether its number
// format shows a date.
QList<DateKind> readStyleDateKinds(const QByteArray &xml);

} // namespace sheets::xlsx
