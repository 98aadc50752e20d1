/*
 * Reads CSV bytes as a workbook with a single sheet. decode chooses the text encoding. readSheet
 * then walks the text one character at a time as a small state machine and hands each finished
 * field to a SheetBuilder by row and column. Progress is reported after every 1000 rows, and the
 * callback can cancel the read.
 */
#include "app/rules/csvworkbook.h"

#include "app/rules/sheetbuilder.h"
#include "app/rules/workbookmessages.h"

#include <QStringDecoder>

namespace sheets {

CsvWorkbook::CsvWorkbook(const QString &sheetName, QByteArray bytes)
    : m_sheetName(sheetName), m_bytes(std::move(bytes))
{
}

QString CsvWorkbook::decode(const QByteArray &bytes)
{
    // A UTF-8 byte-order mark is dropped, and a UTF-16 little-endian mark switches to that
    // decoding.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE)(bytes.mid(2));
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    // Strict UTF-8 is tried first. Only when it reports an error is GBK tried, and without a GBK
    // codec the flawed UTF-8 text is returned.
    if (!utf8.hasError())
        return text;
    QStringDecoder gbk("GBK");
    if (gbk.isValid())
        return gbk(bytes);
    return text;
}

bool CsvWorkbook::readSheet(int index, Sheet *out, QString *error, const ReadProgress &progress)
{
    if (index != 0) {
        if (error)
            *error = messages::noSuchSheet();
        return false;
    }
    const QString text = decode(m_bytes);
    const qsizetype length = text.size();
    SheetBuilder builder;
    int row = 0;
    int column = 0;
    QString field;
    bool quoted = false;      // the field started with a quote
    bool inQuotes = false;    // inside the quotes of a quoted field
    bool rowHasContent = false;

    auto endField = [&] {
        // An empty field, including a quoted "", becomes a null variant rather than an empty
        // string.
        builder.setCell(row, column, field.isEmpty() ? QVariant() : QVariant(field));
        field.clear();
        quoted = inQuotes = false;
        ++column;
        rowHasContent = true;
    };
    auto endRow = [&] {
        // A blank line adds no cell, while a line holding only "" still ends one field because
        // quoted is set.
        if (rowHasContent || !field.isEmpty() || quoted)
            endField();
        ++row;
        column = 0;
        rowHasContent = false;
    };

    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        if (inQuotes) {
            if (c == u'"') {
                if (i + 1 < length && text.at(i + 1) == u'"') {
                    field += u'"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a quoted field only at the start of a field. Anywhere else it is ordinary
        // text, and text after a closing quote is appended to the same field.
        if (c == u'"' && field.isEmpty() && !quoted) {
            quoted = inQuotes = true;
        } else if (c == u',') {
            endField();
        } else if (c == u'\r' || c == u'\n') {
            // CR followed by LF counts as a single line break.
            if (c == u'\r' && i + 1 < length && text.at(i + 1) == u'\n')
                ++i;
            endRow();
            // Returning false from the callback stops the read with the cancelled message, and out
            // is left untouched.
            if (progress && row % 1000 == 0 && !progress(i + 1, length)) {
                if (error)
                    *error = messages::cancelled();
                return false;
            }
        } else {
            field += c;
        }
    }
    endRow();
    if (progress)
        progress(length, length);
    *out = builder.finish(m_sheetName);
    return true;
}

} // namespace sheets
