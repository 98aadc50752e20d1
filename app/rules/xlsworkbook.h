#pragma once

#include "app/rules/workbook.h"

namespace sheets {

// An Excel 97-2003 workbook (.xls, BIFF) read through FreeXL. FreeXL gives
// texts as UTF-8 and cells in a date format as "YYYY-MM-DD" or
// "YYYY-MM-DD HH:MM:SS" texts, which become QDate and QDateTime here.
class XlsWorkbook : public Workbook {
public:
    static std::unique_ptr<XlsWorkbook> open(const QString &path, QString *error);
    ~XlsWorkbook() override;

    QStringList sheetNames() const override { return m_sheetNames; }
    bool readSheet(int index, Sheet *out, QString *error, const ReadProgress &progress = {}) override;

private:
    XlsWorkbook() = default;

    QString m_path;
    const void *m_handle = nullptr;
    QStringList m_sheetNames;
};

} // namespace sheets
