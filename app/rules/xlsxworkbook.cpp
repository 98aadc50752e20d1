/*
 * Opens an .xlsx package and reads its sheets on demand. open() opens the zip, and readWorkbook()
 * finds the main part through the package relationships. It then collects the sheet names and, in
 * the same order, the parts their relationship ids point to, along with the shared strings and
 * styles parts. readSheet() loads those two shared parts once and streams the chosen sheet through
 * SheetReader into a SheetBuilder. message() turns zip statuses into messages for the user.
 */
#include "app/rules/xlsxworkbook.h"

#include "app/rules/sheetbuilder.h"
#include "app/rules/workbookmessages.h"
#include "app/rules/xlsxparts.h"
#include "app/rules/xlsxsheetreader.h"
#include "app/rules/zipentrydevice.h"

namespace sheets {

std::unique_ptr<XlsxWorkbook> XlsxWorkbook::open(const QString &path, QString *error)
{
    std::unique_ptr<XlsxWorkbook> book(new XlsxWorkbook);
    const ZipArchive::Status status = book->m_zip.open(path);
    if (status != ZipArchive::Status::Ok) {
        if (error)
            *error = message(path, status, book->m_zip.reason());
        return nullptr;
    }
    // Either failure returns nothing, so no caller gets a half-read workbook.
    if (!book->readWorkbook(error))
        return nullptr;
    return book;
}

QString XlsxWorkbook::message(const QString &path, ZipArchive::Status status, const QString &reason)
{
    // reason is used only for Unreadable.
    switch (status) {
    case ZipArchive::Status::Ok:
        return {};
    case ZipArchive::Status::Missing:
        return messages::missingFile(path);
    case ZipArchive::Status::Unreadable:
        return messages::unreadable(path, reason);
    case ZipArchive::Status::NotZip:
        return messages::notAWorkbook(path);
    case ZipArchive::Status::Damaged:
        return messages::damaged(path);
    case ZipArchive::Status::Unsupported:
        return messages::unsupportedZip(path);
    case ZipArchive::Status::Encrypted:
        return messages::encrypted(path);
    }
    // Reached only for a value outside the listed ones.
    return messages::damaged(path);
}

bool XlsxWorkbook::readPart(const QString &name, QByteArray *out, QString *error) const
{
    ZipArchive::Status status = ZipArchive::Status::Ok;
    if (m_zip.readEntry(name, out, &status))
        return true;
    // readEntry's status becomes the message, without a reason text.
    if (error)
        *error = message(m_zip.path(), status);
    return false;
}

bool XlsxWorkbook::readWorkbook(QString *error)
{
    // The package names its main part; older writers are trusted to use the usual name.
    m_workbookPart = QStringLiteral("xl/workbook.xml");
    QByteArray rootRels;
    ZipArchive::Status status = ZipArchive::Status::Ok;
    // A missing or unreadable root relationships part is not an error; the usual name stays.
    if (m_zip.entry(QStringLiteral("_rels/.rels")) && m_zip.readEntry(QStringLiteral("_rels/.rels"), &rootRels, &status)) {
        for (const xlsx::Relationship &rel : xlsx::readRelationships(rootRels)) {
            if (rel.type.endsWith(u"/officeDocument")) {
                // Resolved against an empty part, so "xl/workbook.xml" and "/xl/workbook.xml" both
                // name xl/workbook.xml.
                m_workbookPart = xlsx::resolveTarget(QString(), rel.target);
                break;
            }
        }
    }
    if (!m_zip.entry(m_workbookPart)) {
        if (error)
            *error = messages::notAWorkbook(m_zip.path());
        return false;
    }

    QByteArray workbook;
    QByteArray rels;
    if (!readPart(m_workbookPart, &workbook, error))
        return false;
    const QString relsPart = xlsx::relationshipsPartOf(m_workbookPart);
    // Without a relationships part, rels stays empty, every sheet gets an empty part name, and
    // readSheet then reports damage.
    if (m_zip.entry(relsPart) && !readPart(relsPart, &rels, error))
        return false;

    QHash<QString, QString> targets;
    for (const xlsx::Relationship &rel : xlsx::readRelationships(rels)) {
        const QString part = xlsx::resolveTarget(m_workbookPart, rel.target);
        targets.insert(rel.id, part);
        // Types are matched by their ending, so the namespace before it does not matter.
        if (rel.type.endsWith(u"/sharedStrings"))
            m_sharedStringsPart = part;
        else if (rel.type.endsWith(u"/styles"))
            m_stylesPart = part;
    }

    const xlsx::WorkbookInfo info = xlsx::readWorkbookInfo(workbook);
    if (!info.valid) {
        if (error)
            *error = messages::notAWorkbook(m_zip.path());
        return false;
    }
    m_system1904 = info.system1904;
    for (const auto &sheet : info.sheets) {
        m_sheetNames << sheet.first;
        // An id with no relationship gives an empty part, kept so names and parts keep the same
        // indices.
        m_sheetParts << targets.value(sheet.second);
    }
    return true;
}

bool XlsxWorkbook::readSharedParts(QString *error)
{
    // Loaded once per workbook. After a failure the flag stays false, so the next readSheet tries
    // again.
    if (m_sharedPartsRead)
        return true;
    QByteArray bytes;
    // A missing part leaves its list empty: shared-string cells then come out empty and no style
    // shows a date.
    if (!m_sharedStringsPart.isEmpty() && m_zip.entry(m_sharedStringsPart)) {
        if (!readPart(m_sharedStringsPart, &bytes, error))
            return false;
        m_sharedStrings = xlsx::readSharedStrings(bytes);
    }
    if (!m_stylesPart.isEmpty() && m_zip.entry(m_stylesPart)) {
        if (!readPart(m_stylesPart, &bytes, error))
            return false;
        m_styleDates = xlsx::readStyleDateKinds(bytes);
    }
    m_sharedPartsRead = true;
    return true;
}

bool XlsxWorkbook::readSheet(int index, Sheet *out, QString *error, const ReadProgress &progress)
{
    if (index < 0 || index >= m_sheetNames.size()) {
        if (error)
            *error = messages::noSuchSheet();
        return false;
    }
    // Read only here, so listing the sheets never loads these parts.
    if (!readSharedParts(error))
        return false;
    const ZipArchive::Entry *entry = m_zip.entry(m_sheetParts.at(index));
    if (!entry) {
        if (error)
            *error = messages::damaged(m_zip.path());
        return false;
    }
    ZipArchive::Status status = ZipArchive::Status::Ok;
    auto device = m_zip.openEntry(*entry, &status);
    if (!device) {
        if (error)
            *error = message(m_zip.path(), status);
        return false;
    }

    SheetBuilder builder;
    // The reader keeps references to these members, which live as long as the workbook.
    xlsx::SheetReader reader(m_sharedStrings, m_styleDates, m_system1904);
    const xlsx::SheetReader::Result result = reader.read(device.get(), &builder, progress);
    if (result == xlsx::SheetReader::Result::Cancelled) {
        if (error)
            *error = messages::cancelled();
        return false;
    }
    // The device's status is checked even when the reader finished, and when not Ok it names the
    // failure. A reader failure on an Ok device is reported as damage.
    if (result == xlsx::SheetReader::Result::Failed || device->status() != ZipArchive::Status::Ok) {
        if (error)
            *error = message(m_zip.path(), device->status() == ZipArchive::Status::Ok ? ZipArchive::Status::Damaged
                                                                                       : device->status());
        return false;
    }
    *out = builder.finish(m_sheetNames.at(index));
    return true;
}

} // namespace sheets
