#pragma once

#include "app/rules/sheetdates.h"
#include "app/rules/workbook.h"
#include "app/rules/ziparchive.h"

#include <QHash>

namespace sheets {

// An Office Open XML workbook (.xlsx) read with our own zip reader and
// QXmlStreamReader: the sheets in the order of the workbook, shared and
// inline strings, numbers, and numbers in a date format as dates. A sheet is
// parsed while it is unpacked, so a large one is not held twice in memory.
class XlsxWorkbook : public Workbook {
public:
    // nullptr and a message for the user when the file is no readable .xlsx.
    static std::unique_ptr<XlsxWorkbook> open(const QString &path, QString *error);

    QStringList sheetNames() const override { return m_sheetNames; }
    bool readSheet(int index, Sheet *out, QString *error, const ReadProgress &progress = {}) override;

    // The message for the user about a zip status other than Ok.
    static QString message(const QString &path, ZipArchive::Status status, const QString &reason = {});

private:
    bool readWorkbook(QString *error);
    bool readSharedParts(QString *error);
    bool readPart(const QString &name, QByteArray *out, QString *error) const;

    ZipArchive m_zip;
    QString m_workbookPart;
    QStringList m_sheetNames;
    QStringList m_sheetParts;        // the part of each sheet, in order
    QString m_sharedStringsPart;
    QString m_stylesPart;
    bool m_system1904 = false;
    bool m_sharedPartsRead = false;
    QStringList m_sharedStrings;
    QList<DateKind> m_styleDates;    // per cell style index
};

} // namespace sheets
