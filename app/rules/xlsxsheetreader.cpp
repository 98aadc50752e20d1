#include "app/rules/xlsxsheetreader.h"

#include "app/rules/sheetbuilder.h"
#include "app/rules/zipentrydevice.h"

#include <QDateTime>
#include <QXmlStreamReader>

namespace sheets::xlsx {

namespace {

// The text of an inline string: <is><t>..</t></is> or rich-text runs in it.
QString inlineText(QXmlStreamReader &xml)
{
    QString text;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"t") {
            text += xml.readElementText();
        } else if (xml.name() == u"r") {
            while (xml.readNextStartElement()) {
                if (xml.name() == u"t")
                    text += xml.readElementText();
                else
                    xml.skipCurrentElement();
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    return text;
}

QVariant isoDate(const QString &text)
{
    if (!text.contains(u'T'))
        return QDate::fromString(text, Qt::ISODate);
    return QDateTime::fromString(text, Qt::ISODate);
}

} // namespace

SheetReader::SheetReader(const QStringList &sharedStrings, const QList<DateKind> &styleDates, bool system1904)
    : m_sharedStrings(sharedStrings), m_styleDates(styleDates), m_system1904(system1904)
{
}

void SheetReader::parseReference(QStringView reference, int *column, int *row)
{
    qsizetype i = 0;
    int letters = 0;
    int number = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference.at(i).toUpper().unicode();
        if (c == u'$')
            continue;
        if (c < u'A' || c > u'Z')
            break;
        letters = letters * 26 + (c - u'A' + 1);
        if (letters > 16384)
            return;
    }
    int digits = 0;
    for (; i < reference.size(); ++i) {
        const char16_t c = reference.at(i).unicode();
        if (c == u'$')
            continue;
        if (c < u'0' || c > u'9' || ++digits > 7)
            return;
        number = number * 10 + (c - u'0');
    }
    *column = letters > 0 ? letters - 1 : -1;
    *row = number > 0 ? number - 1 : -1;
}

SheetReader::Result SheetReader::read(ZipEntryDevice *device, SheetBuilder *builder, const ReadProgress &progress)
{
    QXmlStreamReader xml(device);
    const qint64 total = qMax<qint64>(1, device->expectedSize());
    const qint64 step = qMax<qint64>(total / 100, 1);
    qint64 reportedAt = 0;
    int rowsRead = 0;
    int row = -1;
    int column = 0;

    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"row") {
            const QStringView number = xml.attributes().value(QLatin1String("r"));
            row = number.isEmpty() ? row + 1 : number.toInt() - 1;
            column = 0;
            ++rowsRead;
            // Now and then, so that a window can show how far it got.
            if (progress && (rowsRead % 1000 == 0 || device->unpacked() - reportedAt >= step)) {
                reportedAt = device->unpacked();
                if (!progress(qMin(reportedAt, total), total))
                    return Result::Cancelled;
            }
        } else if (xml.name() == u"c") {
            if (row < 0)
                row = 0;
            int cellRow = row;
            QVariant value = readCell(xml, &cellRow, &column);
            builder->setCell(cellRow, column, std::move(value));
            ++column;
        }
    }
    if (xml.hasError())
        return Result::Failed;
    if (progress)
        progress(total, total);
    return Result::Done;
}

QVariant SheetReader::readCell(QXmlStreamReader &xml, int *row, int *column)
{
    QStringView type;
    int style = 0;
    // One pass over the attributes: a sheet has millions of cells.
    const QXmlStreamAttributes attributes = xml.attributes();
    for (const QXmlStreamAttribute &attribute : attributes) {
        const QStringView name = attribute.name();
        if (name == u"r") {
            int refColumn = -1;
            int refRow = -1;
            parseReference(attribute.value(), &refColumn, &refRow);
            if (refColumn >= 0)
                *column = refColumn;
            if (refRow >= 0)
                *row = refRow;
        } else if (name == u"t") {
            type = attribute.value();
        } else if (name == u"s") {
            style = attribute.value().toInt();
        }
    }

    QString inlineString;
    bool hasValue = false;
    m_value.truncate(0);
    while (xml.readNextStartElement()) {
        if (xml.name() == u"v") {
            // The text is copied into a buffer that keeps its room from cell to cell.
            while (xml.readNext() == QXmlStreamReader::Characters || xml.isEntityReference())
                m_value.append(xml.text());
            hasValue = true;
        } else if (xml.name() == u"is") {
            inlineString = inlineText(xml);
        } else {
            xml.skipCurrentElement();
        }
    }
    const QStringView value = m_value;

    if (type == u"inlineStr")
        return inlineString;
    if (!hasValue)
        return {};
    if (type == u"s") {
        bool ok = false;
        const int index = value.toInt(&ok);
        return ok && index >= 0 && index < m_sharedStrings.size() ? QVariant(m_sharedStrings.at(index)) : QVariant();
    }
    if (type == u"str" || type == u"e")
        return value.toString();
    if (type == u"b")
        return value.trimmed() == u"1" ? 1.0 : 0.0;
    if (type == u"d")
        return isoDate(value.trimmed().toString());
    return numberValue(value, style);
}

QVariant SheetReader::numberValue(QStringView text, int style) const
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        return text.toString();
    const DateKind kind = style >= 0 && style < m_styleDates.size() ? m_styleDates.at(style) : DateKind::None;
    return dateFromSerial(number, kind, m_system1904);
}

} // namespace sheets::xlsx
