#pragma once

#include "app/rules/workbook.h"

namespace sheets {

// A comma-separated text file as a workbook of one sheet named after the
// file. The text is UTF-8 (a byte-order mark allowed), or GBK when it is not
// valid UTF-8, as older spreadsheet programs save it here. Quoted fields may
// hold commas, doubled quotes and line breaks. Every value is text.
class CsvWorkbook : public Workbook {
public:
    CsvWorkbook(const QString &sheetName, QByteArray bytes);

    // The file's text, decoded as described above.
    static QString decode(const QByteArray &bytes);

    QStringList sheetNames() const override { return {m_sheetName}; }
    bool readSheet(int index, Sheet *out, QString *error, const ReadProgress &progress = {}) override;

private:
    QString m_sheetName;
    QByteArray m_bytes;
};

} // namespace sheets
