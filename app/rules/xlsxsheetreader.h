#pragma once

#include "app/rules/sheetdates.h"
#include "app/rules/workbook.h"

#include <QStringList>

class QIODevice;
class QXmlStreamReader;

namespace sheets {
class SheetBuilder;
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
    static void parseReference(QStringView reference, int *column, int *row);

private:
    QVariant readCell(QXmlStreamReader &xml, int *row, int *column);
    QVariant numberValue(QStringView text, int style) const;

    const QStringList &m_sharedStrings;
    const QList<DateKind> &m_styleDates;
    bool m_system1904 = false;
    QString m_value;   // the text of the cell being read
};

} // namespace sheets::xlsx
