#pragma once

#include "app/rules/ziparchive.h"

#include <QFile>
#include <QIODevice>

#include <zlib.h>

namespace sheets {

// Reads one entry of a zip file as a stream of its unpacked bytes, so that a
// large sheet is parsed while it is unpacked instead of being held whole. The
// unpacked bytes must match the size and checksum the zip file gives; when
// they do not, reading fails and status() says Damaged.
class ZipEntryDevice : public QIODevice {
public:
    ZipEntryDevice(const QString &path, const ZipArchive::Entry &entry);
    ~ZipEntryDevice() override;

    // Opens the file and finds the entry's data; false with status() set.
    bool start();
    ZipArchive::Status status() const { return m_status; }
    qint64 unpacked() const { return m_unpacked; }
    qint64 expectedSize() const { return m_entry.size; }

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 fail(ZipArchive::Status status);
    bool refuse(ZipArchive::Status status);
    qint64 finish(const char *data, qint64 produced);

    ZipArchive::Entry m_entry;
    QFile m_file;
    ZipArchive::Status m_status = ZipArchive::Status::Ok;
    z_stream m_zip{};
    bool m_inflating = false;
    bool m_ended = false;
    QByteArray m_input;
    qint64 m_packedLeft = 0;
    qint64 m_unpacked = 0;
    uLong m_crc = 0;
};

} // namespace sheets
