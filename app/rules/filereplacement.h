#pragma once

#include <QString>

// A file written under a temporary name in its own folder and put in the
// place of its final name only once it is complete: a write that fails half
// way (a full disk) leaves nothing under the final name, and an earlier file
// of that name stays as it was until the new one replaces it in one step.
class FileReplacement {
public:
    explicit FileReplacement(const QString &finalPath);
    ~FileReplacement();   // removes the temporary file unless it was committed
    FileReplacement(const FileReplacement &) = delete;
    FileReplacement &operator=(const FileReplacement &) = delete;

    // False when the temporary file could not be created (errorString says why).
    bool isValid() const { return !m_temporary.isEmpty(); }
    QString temporaryPath() const { return m_temporary; }
    QString finalPath() const { return m_final; }
    QString errorString() const { return m_error; }

    // Flushes the complete temporary file to the disk and renames it to the
    // final name. False, with errorString set, when either fails.
    bool commit();

    // The message of a write that failed, with the writer's own words as
    // detail and the system's error number where known; it says so plainly
    // when the disk has no room left, a cause the writers' words often hide.
    // Call it before the temporary file goes, while it still takes up the space.
    QString failure(const QString &detail, int errorNumber = 0) const;

private:
    QString m_final;
    QString m_temporary;
    QString m_error;
    bool m_committed = false;
};
