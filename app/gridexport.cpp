/*
 * Writes a grid snapshot to an xlsx workbook through libxlsxwriter and falls back to a CSV file
 * when the workbook fails. ExportToExcel creates a fresh folder (exportFolder, which also prunes
 * old ones) and picks an unused file name (freePath). WriteGridXlsx then writes through a
 * FileReplacement temporary path, filling cells with writeCell and sharing one Formats cache. The
 * resulting path is kept in g_lastExport, and the file is opened through g_opener when one is set,
 * or the desktop otherwise.
 */
#include "app/gridexport.h"

#include "app/rules/cellvalue.h"
#include "app/rules/filereplacement.h"
#include "app/rules/messages.h"
#include "app/rules/numberformat.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <xlsxwriter.h>

#include <cerrno>

namespace {

// Empty unless setDocumentOpener installs one; then it replaces desktop opening.
DocumentOpener g_opener;
// Set on every successful write, whether or not the file is then opened.
QString g_lastExport;

bool openWithDesktop(const QString &path)
{
    // Its result decides whether ExportToExcel shows the error box.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

// Booleans go into the sheet as the numbers 0 and 1.
bool isNumeric(const QVariant &value)
{
    return CellValue::isNumeric(value) || value.typeId() == QMetaType::Bool;
}

// A display format without digit signs is a date or time format
// ("yyyy-mm-dd", "hh:nn:ss").
bool isDateFormat(const QString &format)
{
    // An empty format counts as neither a date nor a number format. "#,##0.00" holds digit signs,
    // so it is a number format.
    return !format.isEmpty() && !format.contains(QLatin1Char('0')) && !format.contains(QLatin1Char('#'));
}

// Our date notation writes minutes as "nn"; the spreadsheet reads "mm" in a time.
QString excelDateFormat(const QString &format)
{
    QString out = format;
    // Case-insensitive, so "hh:NN" also becomes "hh:mm".
    out.replace(QStringLiteral("nn"), QStringLiteral("mm"), Qt::CaseInsensitive);
    return out;
}

// A date, a time or a date with time from a value or its text, or an invalid one.
QDateTime dateTimeOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDate:
        // A plain date is taken at midnight.
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QTime:
        // A time alone is placed on 1899-12-31, which writeCell reads as "no date".
        return QDateTime(QDate(1899, 12, 31), value.toTime());
    default:
        break;
    }
    const QString text = value.toString().trimmed();
    // Text is tried as a date with time, then as a date alone, then as a time alone.
    QDateTime parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!parsed.isValid())
        parsed = QDateTime(QDate::fromString(text, QStringLiteral("yyyy-MM-dd")), QTime(0, 0));
    if (!parsed.date().isValid()) {
        const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
        if (time.isValid())
            parsed = QDateTime(QDate(1899, 12, 31), time);
    }
    // Text matching none of the three patterns gives an invalid result, so writeCell falls through
    // to number or text.
    return parsed.date().isValid() ? parsed : QDateTime();
}

// Sheet names may not hold []:*?/\ nor exceed 31 characters.
QString sheetName(const QString &title)
{
    QString name = title.trimmed();
    // Example: "Q1: a/b" becomes "Q1_ a_b".
    name.replace(QRegularExpression(QStringLiteral("[\\[\\]:*?/\\\\]")), QStringLiteral("_"));
    // Apostrophes are stripped at both ends before the cut to 31 characters; an empty result
    // becomes "Sheet1".
    while (name.startsWith(QLatin1Char('\'')))
        name.remove(0, 1);
    while (name.endsWith(QLatin1Char('\'')))
        name.chop(1);
    name = name.left(31);
    return name.isEmpty() ? QStringLiteral("Sheet1") : name;
}

QString fileStem(const QString &title)
{
    QString stem = title.trimmed();
    // Whitespace is replaced too: "May report" becomes "May_report".
    stem.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]")), QStringLiteral("_"));
    return stem.isEmpty() ? QStringLiteral("导出") : stem;
}

// Number formats are added to the workbook once each.
class Formats {
public:
    explicit Formats(lxw_workbook *workbook) : m_workbook(workbook) {}

    lxw_format *numeric(const QString &excel)
    {
        // Keyed by the spreadsheet format string, so two columns with the same format share one
        // format object.
        auto it = m_formats.find(excel);
        if (it != m_formats.end())
            return it.value();
        lxw_format *format = workbook_add_format(m_workbook);
        format_set_num_format(format, excel.toUtf8().constData());
        m_formats.insert(excel, format);
        return format;
    }
    // "@" is the spreadsheet's text format, given to strings of columns without a display format.
    lxw_format *text() { return numeric(QStringLiteral("@")); }

private:
    lxw_workbook *m_workbook;
    QHash<QString, lxw_format *> m_formats;
};

lxw_error writeCell(lxw_worksheet *sheet, lxw_row_t row, lxw_col_t col, const QVariant &value,
                    const QString &displayFormat, Formats &formats)
{
    // Null and invalid values leave the cell blank, as do empty-date texts below.
    if (!value.isValid() || value.isNull())
        return LXW_NO_ERROR;
    const QString text = CellValue::text(value);
    if (CellValue::isEmptyDate(text))
        return LXW_NO_ERROR;
    const QString format = displayFormat.trimmed();

    // A value that cannot be read as a date falls through to the number and text handling even
    // under a date format.
    if (isDateFormat(format)) {
        const QDateTime when = dateTimeOf(value);
        if (when.isValid()) {
            lxw_datetime dt{};
            dt.year = when.date().year();
            dt.month = when.date().month();
            dt.day = when.date().day();
            dt.hour = when.time().hour();
            dt.min = when.time().minute();
            dt.sec = when.time().second();
            if (when.date() == QDate(1899, 12, 31)) {
                dt.year = 0;   // a time of day without a date
                dt.month = 0;
                dt.day = 0;
            }
            return worksheet_write_datetime(sheet, row, col, &dt, formats.numeric(excelDateFormat(format)));
        }
    }
    const bool numberFormat = !format.isEmpty() && !isDateFormat(format);
    if (isNumeric(value)) {
        // Without a display format a number keeps the sheet's default format.
        lxw_format *cellFormat = numberFormat ? formats.numeric(NumberFormat::toExcel(format)) : nullptr;
        return worksheet_write_number(sheet, row, col, value.toDouble(), cellFormat);
    }
    if (numberFormat) {
        // Text under a number format becomes a number only if it parses in full: " 12.5 " gives
        // 12.5, while "12 kg" stays text.
        bool ok = false;
        const double number = text.trimmed().toDouble(&ok);
        if (ok)
            return worksheet_write_number(sheet, row, col, number, formats.numeric(NumberFormat::toExcel(format)));
    }
    // Texts stay texts, also when they look like numbers ("001") or formulas ("=...").
    return worksheet_write_string(sheet, row, col, text.toUtf8().constData(),
                                  format.isEmpty() ? formats.text() : nullptr);
}

bool writeCsv(const GridSnapshot &grid, const QString &path, QString *error)
{
    // Every field is quoted and inner quotes are doubled: a"b becomes "a""b".
    auto quote = [](const QString &s) {
        QString q = s;
        q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    };
    QStringList lines;
    QStringList header;
    for (const GridSnapshotColumn &column : grid.columns)
        header << quote(column.caption);
    lines << header.join(QLatin1Char(','));
    for (const QList<QVariant> &row : grid.rows) {
        QStringList cells;
        // row.value gives an invalid value for a short row, so missing cells become empty fields.
        for (int c = 0; c < grid.columns.size(); ++c) {
            const QString text = CellValue::text(row.value(c));
            cells << quote(CellValue::isEmptyDate(text) ? QString() : text);
        }
        lines << cells.join(QLatin1Char(','));
    }
    // QSaveFile writes aside, and the target is replaced only on commit.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // A full disk shows only as a short write: the file then stays unsaved.
    const QByteArray content = QByteArray("\xEF\xBB\xBF") + lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    if (file.write(content) != content.size()) {
        if (error)
            *error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        // Cancelling leaves any earlier file at the path as it was.
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

// The user's earlier export folders beyond the newest few go once they are a
// day old: the spreadsheet program has long read them.
void pruneExportFolders(const QString &newest)
{
    constexpr int kKept = 5;
    const QFileInfo made(newest);
    // Sorted by modification time, newest first, so the first kKept entries are always kept.
    QFileInfoList folders = made.absoluteDir().entryInfoList({QStringLiteral("velmora-export-*")},
                                                             QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time);
    const QDateTime dayAgo = QDateTime::currentDateTime().addDays(-1);
    for (int i = kKept; i < folders.size(); ++i) {
        const QFileInfo &old = folders.at(i);
        // Only the user's own real folders, older than a day and other than the new one, are
        // removed.
        if (old.ownerId() == made.ownerId() && !old.isSymLink() && old.lastModified() < dayAgo
            && old.absoluteFilePath() != made.absoluteFilePath())
            QDir(old.absoluteFilePath()).removeRecursively();
    }
}

// Each export gets a new folder of its own under the temporary folder, with a
// name nobody can guess beforehand and room for its owner only: a file or link
// another user put in the temporary folder is never written through. The
// folder stays after the export, since the spreadsheet program opens the file.
QString exportFolder(QString *error)
{
    // QTemporaryDir fills the XXXXXX with random characters and creates the folder.
    QTemporaryDir dir(QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
                          .filePath(QStringLiteral("velmora-export-XXXXXX")));
    if (!dir.isValid()) {
        *error = dir.errorString();
        return QString();
    }
    // Without this the folder would be deleted when dir goes out of scope.
    dir.setAutoRemove(false);
    // Pruning runs after creation, so the new folder counts among the kept ones.
    pruneExportFolders(dir.path());
    return dir.path();
}

QString freePath(const QString &dir, const QString &stem, const QString &suffix)
{
    // The stamp has one-second resolution. A clash adds a counter, as in stem_stamp_2.xlsx, then
    // _3, and so on.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = QDir(dir).filePath(QStringLiteral("%1_%2.%3").arg(stem, stamp, suffix));
    for (int n = 2; QFile::exists(path); ++n)
        path = QDir(dir).filePath(QStringLiteral("%1_%2_%3.%4").arg(stem, stamp).arg(n).arg(suffix));
    return path;
}

}  // namespace

bool WriteGridXlsx(const GridSnapshot &grid, const QString &title, const QString &path, QString *error)
{
    // The workbook is put in place only when it is complete.
    FileReplacement file(path);
    // The workbook goes to the FileReplacement's temporary path. It stays null if that path is
    // invalid or the workbook cannot be created.
    lxw_workbook *workbook = file.isValid() ? workbook_new(QFile::encodeName(file.temporaryPath()).constData()) : nullptr;
    if (!workbook) {
        if (error)
            *error = file.isValid() ? file.failure(QStringLiteral("the workbook cannot be created")) : file.errorString();
        return false;
    }
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName(title).toUtf8().constData());
    Formats formats(workbook);
    lxw_format *header = workbook_add_format(workbook);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);

    // A missing sheet counts as an error, so both loops are skipped but the workbook is still
    // closed.
    lxw_error result = sheet ? LXW_NO_ERROR : LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE;
    for (int c = 0; sheet && c < grid.columns.size() && result == LXW_NO_ERROR; ++c) {
        const GridSnapshotColumn &column = grid.columns.at(c);
        // The pixel width over 7 gives characters, bounded to 6..80: 140 px gives 20.
        worksheet_set_column(sheet, lxw_col_t(c), lxw_col_t(c), qBound(6.0, column.width / 7.0, 80.0), nullptr);
        // Captions fill row 0, so data row r goes to sheet row r + 1.
        result = worksheet_write_string(sheet, 0, lxw_col_t(c), column.caption.toUtf8().constData(), header);
    }
    for (int r = 0; sheet && r < grid.rows.size() && result == LXW_NO_ERROR; ++r) {
        const QList<QVariant> &row = grid.rows.at(r);
        for (int c = 0; c < grid.columns.size() && result == LXW_NO_ERROR; ++c)
            result = writeCell(sheet, lxw_row_t(r + 1), lxw_col_t(c), row.value(c),
                               grid.columns.at(c).displayFormat, formats);
    }
    // errno is cleared so that only a reason set during close is reported.
    errno = 0;
    const lxw_error closed = workbook_close(workbook);
    const int closeErrno = errno;   // the writer keeps the system's reason to itself
    // An earlier write error takes precedence over the close result.
    if (result == LXW_NO_ERROR)
        result = closed;
    if (result != LXW_NO_ERROR) {
        if (error)
            *error = file.failure(QString::fromUtf8(lxw_strerror(result)), closeErrno);
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool ExportToExcel(const GridSnapshot &grid, const QString &title, bool visible)
{
    QString error;
    const QString folder = exportFolder(&error);
    if (folder.isEmpty()) {
        ShowErrorBox(QStringLiteral("错误"), QStringLiteral("导出文件无法写入：%1").arg(error));
        return false;
    }
    const QString stem = fileStem(title);
    QString path = freePath(folder, stem, QStringLiteral("xlsx"));
    if (!WriteGridXlsx(grid, title, path, &error)) {
        // The unfinished workbook is removed before the CSV is tried.
        QFile::remove(path);
        // A plain CSV file still carries the data where the workbook failed.
        path = freePath(folder, stem, QStringLiteral("csv"));
        QString csvError;
        if (!writeCsv(grid, path, &csvError)) {
            ShowErrorBox(QStringLiteral("错误"), QStringLiteral("导出文件无法写入：%1").arg(error));
            return false;
        }
    }
    // Recorded before opening, so it holds even when opening fails.
    g_lastExport = path;
    if (!visible)
        return true;
    const bool opened = g_opener ? g_opener(path) : openWithDesktop(path);
    if (!opened) {
        ShowErrorBox(QStringLiteral("错误"), QStringLiteral("系统中的MS Excel软件没有安装或安装不正确！"));
        return false;
    }
    return true;
}

DocumentOpener setDocumentOpener(DocumentOpener opener)
{
    DocumentOpener previous = g_opener;
    // The previous opener is returned so that it can be put back.
    g_opener = std::move(opener);
    return previous;
}

QString lastExportPath()
{
    return g_lastExport;
}
