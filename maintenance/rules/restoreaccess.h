#pragma once

#include <QString>

// The access code a restore asks for besides the operator's permission, and
// its question about the data lost, in the backup window and on the command
// line alike.
class RestoreAccess {
public:
    static bool accepts(const QString &code) { return code == kAccessCode; }
    static QString refusal() { return QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"); }
    // Asked before the file replaces the database (velctl: --accept-data-loss).
    static QString dataLossQuestion() { return QStringLiteral("此操作将使上次备份以来的所有数据丢失，是否继续？"); }

private:
    static inline const QString kAccessCode = QStringLiteral("528463");
};
