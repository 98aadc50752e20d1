/*
 * Builds a zip archive in memory from named byte parts, each compressed with raw deflate, so tests
 * can assemble spreadsheet packages part by part, malformed ones included. workbook fills a writer
 * with the content types, the root relationships, one worksheet per sheet, optional shared strings
 * and styles, and the workbook with its relationships; add can append more parts afterwards. bytes
 * lays out each part as a local header, name and data, then the central directory and its end
 * record. write saves that result to a file.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QtEndian>

#include <zlib.h>

// Writes a zip file from named parts, deflated, so that tests can build an
// .xlsx with exactly the XML they need (and spoil it on purpose).
class PackageWriter {
public:
    // Parts are kept and written in insertion order; adding the same name twice stores two
    // entries.
    void add(const QString &name, const QByteArray &data) { m_parts.append({name, data}); }

    // The minimal parts of a workbook with the given sheets (name and sheet XML).
    static PackageWriter workbook(const QList<QPair<QString, QByteArray>> &sheets,
                                  const QByteArray &sharedStrings = {}, const QByteArray &styles = {},
                                  const QByteArray &workbookPr = {})
    {
        PackageWriter package;
        package.add(QStringLiteral("[Content_Types].xml"),
                    "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\"/>");
        package.add(QStringLiteral("_rels/.rels"),
                    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/>"
                    "</Relationships>");
        // workbookPr is spliced in as given before the sheets element, so a test can place any XML
        // there.
        QByteArray book = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                          "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                          + workbookPr + "<sheets>";
        QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
        // Sheet i gets sheetId and relationship id rId(i+1) and the file
        // worksheets/sheet(i+1).xml: the second sheet is rId2, pointing at worksheets/sheet2.xml.
        for (int i = 0; i < sheets.size(); ++i) {
            const QByteArray n = QByteArray::number(i + 1);
            book += "<sheet name=\"" + sheets.at(i).first.toUtf8() + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
            rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                    "Target=\"worksheets/sheet" + n + ".xml\"/>";
            package.add(QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheetXml(sheets.at(i).second));
        }
        book += "</sheets></workbook>";
        // Empty sharedStrings or styles leave out both the part and its relationship.
        if (!sharedStrings.isEmpty()) {
            // Shared strings and styles use the ids rIdS and rIdT, which cannot clash with the
            // numbered ids of the sheets.
            rels += "<Relationship Id=\"rIdS\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/>";
            package.add(QStringLiteral("xl/sharedStrings.xml"),
                        "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            + sharedStrings + "</sst>");
        }
        if (!styles.isEmpty()) {
            rels += "<Relationship Id=\"rIdT\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"/xl/styles.xml\"/>";
            package.add(QStringLiteral("xl/styles.xml"),
                        "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                            + styles + "</styleSheet>");
        }
        rels += "</Relationships>";
        package.add(QStringLiteral("xl/workbook.xml"), book);
        package.add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
        return package;
    }

    static QByteArray sheetXml(const QByteArray &sheetData)
    {
        return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
               "<sheetData>" + sheetData + "</sheetData></worksheet>";
    }

    QByteArray bytes() const
    {
        QByteArray out;
        QByteArray directory;
        for (const auto &part : m_parts) {
            const QByteArray name = part.first.toUtf8();
            const QByteArray packed = deflateRaw(part.second);
            const quint32 crc = quint32(crc32(0L, reinterpret_cast<const Bytef *>(part.second.constData()),
                                              uInt(part.second.size())));
            // Offset of this part's local header, which its central directory entry must point
            // back to.
            const quint32 offset = quint32(out.size());
            QByteArray local;
            // Local file header: signature, version needed 20, flag 0x800 marking the name as
            // UTF-8, method 8 for deflate, zero time and date, then CRC, compressed and
            // uncompressed sizes, name length and no extra field.
            put32(local, 0x04034b50);
            put16(local, 20); put16(local, 0x800); put16(local, 8); put16(local, 0); put16(local, 0);
            put32(local, crc); put32(local, quint32(packed.size())); put32(local, quint32(part.second.size()));
            put16(local, quint16(name.size())); put16(local, 0);
            out += local + name + packed;

            // The central directory entry repeats those values, adds the version made by, zero
            // comment length, disk number and attributes, and ends with the local header's offset
            // and the name.
            put32(directory, 0x02014b50);
            put16(directory, 20); put16(directory, 20); put16(directory, 0x800); put16(directory, 8);
            put16(directory, 0); put16(directory, 0);
            put32(directory, crc); put32(directory, quint32(packed.size())); put32(directory, quint32(part.second.size()));
            put16(directory, quint16(name.size())); put16(directory, 0); put16(directory, 0);
            put16(directory, 0); put16(directory, 0); put32(directory, 0); put32(directory, offset);
            directory += name;
        }
        const quint32 directoryOffset = quint32(out.size());
        out += directory;
        // End of central directory record: zero disk numbers, the entry count for this disk and in
        // total, then the directory's size and start, and no comment.
        put32(out, 0x06054b50);
        put16(out, 0); put16(out, 0);
        put16(out, quint16(m_parts.size())); put16(out, quint16(m_parts.size()));
        put32(out, quint32(directory.size())); put32(out, directoryOffset); put16(out, 0);
        return out;
    }

    // Succeeds when the file opens and the write does not return -1.
    bool write(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes()) >= 0;
    }

private:
    // Zip fields are little-endian whatever the host's byte order; put32 below does the same for
    // four bytes.
    static void put16(QByteArray &out, quint16 v)
    {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    }
    static void put32(QByteArray &out, quint32 v)
    {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    }
    static QByteArray deflateRaw(const QByteArray &data)
    {
        z_stream zs{};
        // A negative window-bits value makes zlib emit raw deflate data without its own header and
        // checksum, the form a zip entry holds; the CRC goes in the headers instead.
        deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        // deflateBound gives the largest output this input can produce, so a single deflate call
        // with Z_FINISH fits all of it; the buffer is then cut to total_out.
        QByteArray out(int(deflateBound(&zs, uLong(data.size()))), Qt::Uninitialized);
        zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
        zs.avail_in = uInt(data.size());
        zs.next_out = reinterpret_cast<Bytef *>(out.data());
        zs.avail_out = uInt(out.size());
        deflate(&zs, Z_FINISH);
        out.resize(int(zs.total_out));
        deflateEnd(&zs);
        return out;
    }

    // Name and uncompressed bytes of each part, in the order added.
    QList<QPair<QString, QByteArray>> m_parts;
};
