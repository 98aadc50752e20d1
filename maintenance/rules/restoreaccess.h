#pragma once

#include <QString>

// The access code a restore asks for besides the operator's permission, in
// the backup window ("请输入恢复密码") and on the command line alike.
class RestoreAccess {
public:
    static bool accepts(const QString &code) { return code == kAccessCode; }
    static QString refusal() { return QStringLiteral("对不起,恢复密码错误，你没有恢复数据的权限！"); }

private:
    static inline const QString kAccessCode = QStringLiteral("528463");
};
