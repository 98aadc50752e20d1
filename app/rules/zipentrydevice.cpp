/*
 * Streams one zip entry's unpacked bytes, stored or raw-deflated, as a read-only sequential
 * QIODevice. start must be called first: it refuses encrypted entries and methods other than 0 and
 * 8, reads the local header to find where the data begins, sets up zlib for deflate, and only then
 * opens the device. Each readData call fills the caller's buffer from the file, either directly or
 * through inflate, and finish keeps a running CRC-32 and byte count that must match the
 * directory's figures once the data ends. Any failure stores a status and returns -1, and every
 * later read then fails at once.
 */
#include "app/rules/zipentrydevice.h"

#include <QtEndian>

namespace sheets {

namespace {
const quint32 LocalHeaderSignature = 0x04034b50;
const qint64 LocalHeaderSize = 30;
// Compressed input is read in pieces of at most 64 KiB and kept in m_input while inflate consumes
// it.
const qint64 InputChunk = 64 * 1024;
} // namespace

ZipEntryDevice::ZipEntryDevice(const QString &path, const ZipArchive::Entry &entry)
    : m_entry(entry), m_file(path)
{
}

ZipEntryDevice::~ZipEntryDevice()
{
    // Only a stream that inflateInit2 set up is ended; a stored entry never sets m_inflating.
    if (m_inflating)
        inflateEnd(&m_zip);
}

bool ZipEntryDevice::start()
{
    // Bit 0 of the flags marks an encrypted entry.
    if (m_entry.flags & 0x1)
        return refuse(ZipArchive::Status::Encrypted);
    if (m_entry.method != 0 && m_entry.method != 8)
        return refuse(ZipArchive::Status::Unsupported);
    if (!m_file.open(QIODevice::ReadOnly) || !m_file.seek(m_entry.localHeaderOffset))
        return refuse(ZipArchive::Status::Damaged);
    const QByteArray header = m_file.read(LocalHeaderSize);
    if (header.size() != LocalHeaderSize || qFromLittleEndian<quint32>(header.constData()) != LocalHeaderSignature)
        return refuse(ZipArchive::Status::Damaged);
    const quint16 nameLength = qFromLittleEndian<quint16>(header.constData() + 26);
    const quint16 extraLength = qFromLittleEndian<quint16>(header.constData() + 28);
    // The local header's own name and extra lengths, which may differ from the directory's, decide
    // where the data starts: a header at 100 with a 24-byte name and no extra gives data at 154.
    const qint64 dataOffset = m_entry.localHeaderOffset + LocalHeaderSize + nameLength + extraLength;
    if (dataOffset + m_entry.compressedSize > m_file.size() || !m_file.seek(dataOffset))
        return refuse(ZipArchive::Status::Damaged);
    // Stored data is not compressed, so its two sizes must agree.
    if (m_entry.method == 0 && m_entry.compressedSize != m_entry.size)
        return refuse(ZipArchive::Status::Damaged);
    if (m_entry.method == 8) {
        // Raw deflate: a zip entry has no zlib header of its own.
        if (inflateInit2(&m_zip, -MAX_WBITS) != Z_OK)
            return refuse(ZipArchive::Status::Damaged);
        m_inflating = true;
    }
    m_packedLeft = m_entry.compressedSize;
    m_crc = crc32(0L, Z_NULL, 0);
    // The device is opened only after every check has passed, so a refused device stays closed;
    // Unbuffered sends each read straight to readData.
    return QIODevice::open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ZipEntryDevice::readData(char *data, qint64 maxSize)
{
    if (m_status != ZipArchive::Status::Ok)
        return -1;
    if (m_ended || maxSize <= 0)
        return 0;

    qint64 produced = 0;
    if (m_entry.method == 0) {
        const qint64 wanted = qMin(maxSize, m_packedLeft);
        if (wanted > 0 && m_file.read(data, wanted) != wanted)
            return fail(ZipArchive::Status::Damaged);
        m_packedLeft -= wanted;
        produced = wanted;
        m_ended = m_packedLeft == 0;
    } else {
        // room is capped at 1 GiB so it fits zlib's uInt counters.
        const uInt room = uInt(qMin<qint64>(maxSize, 1 << 30));
        m_zip.next_out = reinterpret_cast<Bytef *>(data);
        m_zip.avail_out = room;
        // The loop repeats until inflate has written at least one byte or the stream has ended,
        // because inflate can take in input without producing output.
        while (m_zip.avail_out == room) {
            // The file is read only when the previous chunk is used up, and m_packedLeft stops
            // reading at the entry's compressed size.
            if (m_zip.avail_in == 0 && m_packedLeft > 0) {
                m_input = m_file.read(qMin(InputChunk, m_packedLeft));
                if (m_input.isEmpty())
                    return fail(ZipArchive::Status::Damaged);
                m_packedLeft -= m_input.size();
                m_zip.next_in = reinterpret_cast<Bytef *>(m_input.data());
                m_zip.avail_in = uInt(m_input.size());
            }
            const int rc = inflate(&m_zip, Z_NO_FLUSH);
            if (rc == Z_STREAM_END) {
                m_ended = true;
                break;
            }
            // Z_BUF_ERROR with all input used: the data stops before the stream does.
            if (rc != Z_OK)
                return fail(ZipArchive::Status::Damaged);
        }
        produced = room - m_zip.avail_out;
    }
    return finish(data, produced);
}

qint64 ZipEntryDevice::finish(const char *data, qint64 produced)
{
    m_crc = crc32(m_crc, reinterpret_cast<const Bytef *>(data), uInt(produced));
    m_unpacked += produced;
    // The size is checked on every chunk, so an entry longer than it claims fails as soon as it
    // passes that size.
    if (m_unpacked > m_entry.size)
        return fail(ZipArchive::Status::Damaged);
    if (m_ended && (m_unpacked != m_entry.size || m_crc != m_entry.crc))
        return fail(ZipArchive::Status::Damaged);
    return produced;
}

bool ZipEntryDevice::refuse(ZipArchive::Status status)
{
    fail(status);
    return false;
}

qint64 ZipEntryDevice::fail(ZipArchive::Status status)
{
    m_status = status;
    setErrorString(QStringLiteral("zip entry %1 cannot be read").arg(m_entry.name));
    return -1;
}

} // namespace sheets
