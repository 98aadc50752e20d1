/*
 * Turns one worksheet part into cells as it is unpacked. read() walks the scanner's tokens, tracks
 * the current row from each row tag and hands every c element to readCell. readCell places the
 * cell by its reference and converts its text according to the t and s attributes. Shared strings,
 * style date kinds and the 1904 flag come from the workbook and are only looked up by index. Each
 * value goes straight to the SheetBuilder.
 */
#include "app/rules/xlsxsheetreader.h"

#include "app/rules/sheetbuilder.h"
#include "app/rules/xmlscanner.h"
#include "app/rules/zipentrydevice.h"

#include <QDateTime>

#include <charconv>

namespace sheets::xlsx {

namespace {

using Token = XmlScanner::Token;

// The text of an inline string: <is><t>..</t></is> or rich-text runs in it,
// phonetic hints and run properties left out.
bool readInlineText(XmlScanner &xml, QString *text)
{
    // Inside a run, t gives text and anything else, such as run properties, is skipped. A direct t
    // gives text and other children, such as phonetic hints, are skipped. readElementText appends,
    // so the runs join in order.
    const auto textOrSkip = [&] { return xml.name() == "t" ? xml.readElementText(text) : xml.skipElement(); };
    return xml.readChildren([&] { return xml.name() == "r" ? xml.readChildren(textOrSkip) : textOrSkip(); });
}

QByteArrayView trimmed(QByteArrayView text)
{
    return text.trimmed();
}

// Only a whole trimmed number counts: " 12 " gives 12, while "12x", an empty value or one beyond
// int leaves *ok false.
int toInt(QByteArrayView text, bool *ok)
{
    text = trimmed(text);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    *ok = error == std::errc() && end == text.data() + text.size() && !text.isEmpty();
    return value;
}

QVariant isoDate(const QString &text)
{
    // Without a 'T' the text is a date alone, with one a date and time. Text that does not parse
    // gives an invalid QDate or QDateTime, not an empty value.
    if (!text.contains(u'T'))
        return QDate::fromString(text, Qt::ISODate);
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

SheetReader::SheetReader(const QStringList &sharedStrings, const QList<DateKind> &styleDates, bool system1904)
    : m_sharedStrings(sharedStrings), m_styleDates(styleDates), m_system1904(system1904)
{
}

void SheetReader::parseReference(QByteArrayView reference, int *column, int *row)
{
    qsizetype i = 0;
    int letters = 0;
    int number = 0;
    // Letters form a base-26 number with A as 1: "AA10" gives 1, then 1*26+1 = 27, so column 26,
    // and row 10-1 = 9. Lower case counts as upper case, and '$' is skipped anywhere.
    for (; i < reference.size(); ++i) {
        char c = reference.at(i);
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        if (c == '$')
            continue;
        if (c < 'A' || c > 'Z')
            break;
        letters = letters * 26 + (c - 'A' + 1);
        // Past 16384 columns the reference is dropped whole, and both outputs keep what the caller
        // put in (readCell presets -1).
        if (letters > 16384)
            return;
    }
    // A reference with only one part still sets it: "B" gives column 1 and row -1.
    int digits = 0;
    for (; i < reference.size(); ++i) {
        const char c = reference.at(i);
        if (c == '$')
            continue;
        // A character after the digits, or an eighth digit, also drops the reference; seven digits
        // keep number within int.
        if (c < '0' || c > '9' || ++digits > 7)
            return;
        number = number * 10 + (c - '0');
    }
    *column = letters > 0 ? letters - 1 : -1;
    *row = number > 0 ? number - 1 : -1;
}

SheetReader::Result SheetReader::read(ZipEntryDevice *device, SheetBuilder *builder, const ReadProgress &progress)
{
    XmlScanner xml(device);
    // total is at least 1, so a part of unknown size still has a range; step is one percent of it,
    // at least one byte.
    const qint64 total = qMax<qint64>(1, device->expectedSize());
    const qint64 step = qMax<qint64>(total / 100, 1);
    qint64 reportedAt = 0;
    int rowsRead = 0;
    int row = -1;
    int column = 0;

    for (;;) {
        const Token token = xml.next();
        if (token == Token::End)
            break;
        if (token == Token::Invalid)
            return Result::Failed;
        if (token != Token::StartTag)
            continue;
        if (xml.name() == "row") {
            QByteArrayView number;
            bool ok = false;
            const int given = xml.attribute("r", &number) ? toInt(number, &ok) : 0;
            // r is one-based. Without a usable r the row follows the one before, so the first such
            // row is 0, counting from the initial -1.
            row = ok ? given - 1 : row + 1;
            column = 0;
            ++rowsRead;
            // Now and then, so that a window can show how far it got.
            if (progress && (rowsRead % 1000 == 0 || device->unpacked() - reportedAt >= step)) {
                // The byte count at the last report, capped at total so the value never leaves the
                // range given.
                reportedAt = device->unpacked();
                if (!progress(qMin(reportedAt, total), total))
                    return Result::Cancelled;
            }
            // A stray far cell stretches every row; stop before memory runs out.
            if (rowsRead % 64 == 0 && builder->tooLarge())
                return Result::Done;
        } else if (xml.name() == "c") {
            // A cell before any row tag goes into row 0.
            if (row < 0)
                row = 0;
            // Only the column carries on from a cell's reference; a row given there holds for that
            // cell alone.
            int cellRow = row;
            QVariant value;
            if (!readCell(xml, &cellRow, &column, &value))
                return Result::Failed;
            builder->setCell(cellRow, column, std::move(value));
            ++column;
        }
    }
    // A final report at the full range; its answer no longer matters.
    if (progress)
        progress(total, total);
    return Result::Done;
}

bool SheetReader::readCell(XmlScanner &xml, int *row, int *column, QVariant *out)
{
    QByteArrayView attribute;
    // Each part is applied only when parsed, so "C" alone moves the column and keeps the row.
    if (xml.attribute("r", &attribute)) {
        int refColumn = -1;
        int refRow = -1;
        parseReference(attribute, &refColumn, &refRow);
        if (refColumn >= 0)
            *column = refColumn;
        if (refRow >= 0)
            *row = refRow;
    }
    enum class Type { Number, Shared, Inline, Text, Boolean, Date };
    Type type = Type::Number;
    // A missing or unknown t is read as a number; "e" (an error value) is kept as its text.
    if (xml.attribute("t", &attribute)) {
        if (attribute == "s")
            type = Type::Shared;
        else if (attribute == "inlineStr")
            type = Type::Inline;
        else if (attribute == "str" || attribute == "e")
            type = Type::Text;
        else if (attribute == "b")
            type = Type::Boolean;
        else if (attribute == "d")
            type = Type::Date;
    }
    bool ok = false;
    int style = xml.attribute("s", &attribute) ? toInt(attribute, &ok) : 0;
    if (!ok)
        style = 0;

    QString inlineString;
    bool hasValue = false;
    // Emptied here rather than replaced. A v may arrive as several text pieces (text and CDATA),
    // and all of them are appended.
    m_value.truncate(0);
    const auto appendValue = [&] {
        // Copied out before the next token: the scanner's bytes move on.
        if (xml.textIsPlain()) {
            m_value.append(xml.rawText());
            return true;
        }
        m_decoded.truncate(0);
        if (!xml.appendText(&m_decoded))
            return false;
        m_value.append(m_decoded.toUtf8());
        return true;
    };
    // Any other child, such as a formula, is skipped.
    const bool wellFormed = xml.readChildren([&] {
        if (xml.name() == "v") {
            hasValue = true;
            return xml.readContent(appendValue);
        }
        if (xml.name() == "is")
            return readInlineText(xml, &inlineString);
        return xml.skipElement();
    });
    if (!wellFormed)
        return false;

    const QByteArrayView value = m_value;
    // An inline string ignores any v, and an empty is gives an empty string rather than no value.
    if (type == Type::Inline) {
        *out = inlineString;
        return true;
    }
    if (!hasValue) {
        *out = QVariant();
        return true;
    }
    switch (type) {
    case Type::Shared: {
        // An index outside the list gives an empty cell rather than a failure.
        const int index = toInt(value, &ok);
        *out = ok && index >= 0 && index < m_sharedStrings.size() ? QVariant(m_sharedStrings.at(index)) : QVariant();
        break;
    }
    case Type::Text:
        *out = QString::fromUtf8(value);
        break;
    case Type::Boolean:
        *out = trimmed(value) == "1" ? 1.0 : 0.0;
        break;
    case Type::Date:
        *out = isoDate(QString::fromUtf8(trimmed(value)));
        break;
    default:
        *out = numberValue(value, style);
    }
    return true;
}

QVariant SheetReader::numberValue(QByteArrayView text, int style) const
{
    const QByteArrayView digits = trimmed(text);
    double number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Text that is not a whole number, such as "1.5e" or nothing, is kept as it came, untrimmed.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.isEmpty())
        return QString::fromUtf8(text);
    // A style beyond the list means no date; dateFromSerial gets the number, this kind and the
    // 1904 flag.
    const DateKind kind = style >= 0 && style < m_styleDates.size() ? m_styleDates.at(style) : DateKind::None;
    return dateFromSerial(number, kind, m_system1904);
}

} // namespace sheets::xlsx
