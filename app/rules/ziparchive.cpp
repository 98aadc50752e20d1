/*
 * Reads a zip file's central directory into a list of entries with two name indexes, then hands
 * out readers for single entries. open resets all state, checks that the file exists and can be
 * read, reads up to the last 65557 bytes and passes them to readDirectory. readDirectory finds the
 * end record, refuses Zip64 and split archives, checks offsets and sizes against the file, and
 * fills m_entries, m_byName and m_byLowerName in step. entry looks a name up exactly first and
 * then ignoring letter case. openEntry and readEntry stream an entry's unpacked bytes through
 * ZipEntryDevice, so open must succeed before any entry can be found.
 */
#include "app/rules/ziparchive.h"

#include "app/rules/zipentrydevice.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace sheets {

namespace {

// The signatures are compared as little-endian 32-bit values read with u32; the two sizes are the
// fixed parts of the end record and of a directory entry, before their variable-length name, extra
// and comment fields.
const quint32 EndOfDirectorySignature = 0x06054b50;
const quint32 Zip64LocatorSignature = 0x07064b50;
const quint32 DirectoryEntrySignature = 0x02014b50;
const qint64 EndOfDirectorySize = 22;
const qint64 DirectoryEntrySize = 46;
// The end record's trailing comment can be at most this long, which bounds how far from the end of
// the file the record can start.
const qint64 MaxCommentSize = 0xFFFF;

// u16 and u32 do no bounds checking: each caller first makes sure that at plus the field's width
// lies inside bytes.
quint16 u16(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

} // namespace

ZipArchive::Status ZipArchive::open(const QString &path)
{
    // Everything is cleared first, so a failed open leaves no entries from an archive opened
    // earlier.
    m_path = path;
    m_entries.clear();
    m_byName.clear();
    m_byLowerName.clear();
    m_reason.clear();

    QFile file(path);
    if (!file.exists())
        return m_status = Status::Missing;
    if (!file.open(QIODevice::ReadOnly)) {
        m_reason = file.errorString();
        return m_status = Status::Unreadable;
    }
    const qint64 size = file.size();
    if (size < EndOfDirectorySize)
        return m_status = Status::NotZip;
    // Only the first four bytes are compared; readDirectory uses this when no end record is found,
    // to tell a cut-off zip (Damaged) from a file that is not a zip (NotZip).
    const bool startsLikeZip = file.read(4) == QByteArrayView("PK\x03\x04");
    // For a 100000-byte file the tail starts at 100000 - 22 - 65535 = 34443 and holds 65557 bytes;
    // a file under 65557 bytes is read whole from offset 0.
    const qint64 tailOffset = qMax<qint64>(0, size - EndOfDirectorySize - MaxCommentSize);
    if (!file.seek(tailOffset))
        return m_status = Status::Damaged;
    const QByteArray tail = file.readAll();
    return m_status = readDirectory(tail, tailOffset, size, startsLikeZip);
}

ZipArchive::Status ZipArchive::readDirectory(const QByteArray &tail, qint64 tailOffset, qint64 fileSize,
                                             bool startsLikeZip)
{
    qint64 end = -1;
    // The scan goes backwards from 22 bytes before the end of tail, so the last signature is found
    // first and every field read below still lies inside tail.
    for (qint64 at = tail.size() - EndOfDirectorySize; at >= 0; --at) {
        if (u32(tail, at) == EndOfDirectorySignature) {
            end = at;
            break;
        }
    }
    if (end < 0) // a zip whose end is cut off still starts like one
        return startsLikeZip ? Status::Damaged : Status::NotZip;
    // The Zip64 locator is 20 bytes long and sits right before the end record, so its signature
    // would start 20 bytes earlier.
    if (end >= 20 && u32(tail, end - 20) == Zip64LocatorSignature)
        return Status::Unsupported;

    const quint16 disk = u16(tail, end + 4);
    const quint16 entriesHere = u16(tail, end + 8);
    const quint16 entries = u16(tail, end + 10);
    const quint32 directorySize = u32(tail, end + 12);
    const quint32 directoryOffset = u32(tail, end + 16);
    // All-ones values mean the real figures are kept in Zip64 records, which this code does not
    // read.
    if (entries == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
        return Status::Unsupported;
    if (disk != 0 || entriesHere != entries)
        return Status::Unsupported; // a zip split over several files
    const qint64 endOffset = tailOffset + end;
    // The directory must end at or before the end record: an offset of 1000 with a size of 200
    // needs the record at 1200 or later. The qint64 cast keeps the sum from wrapping in 32 bits.
    if (qint64(directoryOffset) + directorySize > endOffset)
        return Status::Damaged;

    // The file is opened again because the directory may begin before tailOffset and so lie
    // outside tail.
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(directoryOffset))
        return Status::Damaged;
    const QByteArray directory = file.read(directorySize);
    if (directory.size() != qint64(directorySize))
        return Status::Damaged;

    qint64 at = 0;
    for (int i = 0; i < entries; ++i) {
        // Each entry must fit its fixed 46 bytes and begin with the signature; a directory shorter
        // than the entry count claims is Damaged.
        if (at + DirectoryEntrySize > directory.size() || u32(directory, at) != DirectoryEntrySignature)
            return Status::Damaged;
        Entry entry;
        entry.flags = u16(directory, at + 8);
        entry.method = u16(directory, at + 10);
        entry.crc = u32(directory, at + 16);
        const quint32 packed = u32(directory, at + 20);
        const quint32 unpacked = u32(directory, at + 24);
        const quint16 nameLength = u16(directory, at + 28);
        const quint16 extraLength = u16(directory, at + 30);
        const quint16 commentLength = u16(directory, at + 32);
        const quint32 localOffset = u32(directory, at + 42);
        if (packed == 0xFFFFFFFF || unpacked == 0xFFFFFFFF || localOffset == 0xFFFFFFFF)
            return Status::Unsupported;
        if (at + DirectoryEntrySize + nameLength > directory.size())
            return Status::Damaged;
        const QByteArray name = directory.mid(at + DirectoryEntrySize, nameLength);
        // Bit 11: the name is UTF-8; the parts of a workbook are plain ASCII anyway.
        entry.name = (entry.flags & 0x800) ? QString::fromUtf8(name) : QString::fromLatin1(name);
        entry.compressedSize = packed;
        entry.size = unpacked;
        entry.localHeaderOffset = localOffset;
        // This check uses only the 30 fixed bytes of the local header; its name and extra lengths
        // are checked when ZipEntryDevice::start reads that header.
        if (entry.localHeaderOffset + 30 + entry.compressedSize > fileSize)
            return Status::Damaged;
        // Both indexes take the position the entry is about to get; for a repeated name, or one
        // differing only in case in m_byLowerName, insert overwrites, so the later entry wins.
        m_byName.insert(entry.name, int(m_entries.size()));
        m_byLowerName.insert(entry.name.toLower(), int(m_entries.size()));
        m_entries.append(entry);
        // An entry with a 24-byte name and no extra field or comment moves at forward by 46 + 24 =
        // 70 bytes.
        at += DirectoryEntrySize + nameLength + extraLength + commentLength;
    }
    return Status::Ok;
}

const ZipArchive::Entry *ZipArchive::entry(const QString &name) const
{
    auto exact = m_byName.constFind(name);
    if (exact != m_byName.constEnd())
        return &m_entries.at(exact.value());
    // Only when no exact match exists is case ignored, so "XL/Workbook.xml" still finds
    // "xl/workbook.xml".
    auto loose = m_byLowerName.constFind(name.toLower());
    if (loose != m_byLowerName.constEnd())
        return &m_entries.at(loose.value());
    return nullptr;
}

std::unique_ptr<ZipEntryDevice> ZipArchive::openEntry(const Entry &entry, Status *status) const
{
    auto device = std::make_unique<ZipEntryDevice>(m_path, entry);
    if (!device->start()) {
        *status = device->status();
        return nullptr;
    }
    *status = Status::Ok;
    return device;
}

bool ZipArchive::readEntry(const QString &name, QByteArray *out, Status *status) const
{
    const Entry *found = entry(name);
    // A name not in the directory is reported as Damaged.
    if (!found) {
        *status = Status::Damaged;
        return false;
    }
    auto device = openEntry(*found, status);
    if (!device)
        return false;
    out->clear();
    // The claimed size is only a hint: a file may lie about it.
    out->reserve(qMin<qint64>(found->size, 16 * 1024 * 1024));
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = device->read(buffer, sizeof buffer);
        if (got < 0) {
            *status = device->status() == Status::Ok ? Status::Damaged : device->status();
            return false;
        }
        if (got == 0)
            break;
        out->append(buffer, got);
    }
    *status = device->status();
    return *status == Status::Ok;
}

} // namespace sheets
