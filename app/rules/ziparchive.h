#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>

namespace sheets {

class ZipEntryDevice;

// The table of contents of a zip file (its central directory), enough to
// unpack the parts of an .xlsx workbook: stored and deflated entries. Zip64
// and encrypted entries are refused rather than guessed at, and the sizes the
// file gives are checked against the file itself before anything is read.
class ZipArchive {
public:
    enum class Status { Ok, Missing, Unreadable, NotZip, Damaged, Unsupported, Encrypted };

    struct Entry {
        QString name;
        quint16 flags = 0;
        quint16 method = 0;
        quint32 crc = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;            // uncompressed, as the file claims it
        qint64 localHeaderOffset = 0;
    };

    Status open(const QString &path);
    Status status() const { return m_status; }
    QString reason() const { return m_reason; } // the system's reason, for Unreadable

    const QString &path() const { return m_path; }
    // The entry of that name (letter case aside when no exact match), or null.
    const Entry *entry(const QString &name) const;

    // An open reader of the entry's unpacked bytes, or null with *status set.
    std::unique_ptr<ZipEntryDevice> openEntry(const Entry &entry, Status *status) const;
    // The whole entry unpacked; false with *status set when it cannot be.
    bool readEntry(const QString &name, QByteArray *out, Status *status) const;

private:
    Status readDirectory(const QByteArray &tail, qint64 tailOffset, qint64 fileSize, bool startsLikeZip);

    QString m_path;
    Status m_status = Status::Missing;
    QString m_reason;
    QList<Entry> m_entries;
    QHash<QString, int> m_byName;
    QHash<QString, int> m_byLowerName;
};

} // namespace sheets
