#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

// A spreadsheet read as tables: every sheet is a table whose first row gives
// the column names. Opened by the file's extension: .xls (BIFF, through
// FreeXL), .xlsx (our own reader), .csv (UTF-8, or GBK when the file is not
// valid UTF-8; one sheet named after the file).
namespace sheets {

struct Row {
    int sheetRow = 0;        // 1-based row number as the spreadsheet shows it
    QVariantList cells;      // one per column; invalid QVariant for an empty cell,
                             // else QString, double, or QDate / QDateTime for a
                             // cell stored as a date
};

struct Sheet {
    QString name;
    QStringList columns;     // texts of the first row, trimmed
    QList<Row> rows;         // the rows below it, empty rows in between included,
                             // up to the last row holding a value
};

// Called now and then while a sheet is read; return false to stop reading.
using ReadProgress = std::function<bool(qint64 done, qint64 total)>;

class Workbook {
public:
    virtual ~Workbook() = default;

    // nullptr and a message for the user when the file cannot be read.
    static std::unique_ptr<Workbook> open(const QString &path, QString *error);

    virtual QStringList sheetNames() const = 0;
    virtual bool readSheet(int index, Sheet *out, QString *error, const ReadProgress &progress = {}) = 0;
};

} // namespace sheets
