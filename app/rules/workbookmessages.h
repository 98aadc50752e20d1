#pragma once

#include <QString>

// The messages the workbook readers give the user, in one place so that the
// three readers say the same thing about the same trouble.
namespace sheets::messages {

QString missingFile(const QString &path);
QString unreadable(const QString &path, const QString &reason);
QString notAWorkbook(const QString &path);
QString encrypted(const QString &path);
QString damaged(const QString &path);
QString unsupportedZip(const QString &path);
QString unsupportedType(const QString &path);
QString noSuchSheet();
QString cancelled();

} // namespace sheets::messages
