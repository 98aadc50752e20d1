#pragma once

#include "app/rules/sheetdates.h"
#include "app/rules/workbook.h"

#include <QStringList>


namespace sheets {
class SheetBuilder;
class XmlScanner;
class ZipEntryDevice;
}

namespace sheets::xlsx {

// Reads the cells of one worksheet part into a SheetBuilder: each cell is
// placed by its reference (A1, AA10), so skipped cells and missing rows stay
// empty; cells without a reference follow the one before.
class SheetReader {
public:
    enum class Result { Done, Failed, Cancelled };

    SheetReader(const QStringList &sharedStrings, const QList<DateKind> &styleDates, bool system1904);

    Result read(ZipEntryDevice *device, SheetBuilder *builder, const ReadProgress &progress);

    // "AA10" as column 26 and row 9; -1 for a part that is not given.
    static void parseReference(QByteArrayView reference, int *column, int *row);

private:
    // From a cell's start tag past its end tag; false for a part not well formed.
    bool readCell(XmlScanner &xml, int *row, int *column, QVariant *value);
    QVariant numberValue(QByteArrayView text, int style) const;

    const QStringList &m_sharedStrings;
    const QList<DateKind> &m_styleDates;
    bool m_system1904 = false;
    QByteArray m_value;   // the text of the cell being read, kept from cell to cell
    QString m_decoded;
};

} // namespace sheets::xlsx
