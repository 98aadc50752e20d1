/*
 * Lets a script log in without the dialog. readPassword takes the operator's password from exactly
 * one source, standard input or a file readable only by its owner. logIn checks it once through
 * LoginRules, and permits tells whether the Session that a successful logIn sets may use a
 * function code.
 */
#include "access/rules/scriptlogin.h"

#include "access/rules/loginrules.h"
#include "access/rules/permissioncatalog.h"
#include "access/rules/session.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

const QString ScriptLogin::kUsage = QStringLiteral("--operator NAME (--password-stdin | --password-file PATH)");

bool ScriptLogin::readLine(QTextStream &input, QString *line)
{
    QString read = input.readLine();
    if (read.isNull())
        return false;
    // Strips one trailing carriage return so a line ended by CRLF gives the same password. A null
    // read means there was no line at all, while an empty line is an empty password.
    if (read.endsWith(QLatin1Char('\r')))
        read.chop(1);
    *line = read;
    return true;
}

bool ScriptLogin::readPasswordFile(const QString &path, QString *password, QString *error)
{
    const QFileInfo info(path);
    if (!info.isFile()) {
        *error = QStringLiteral("the password file %1 is not there").arg(path);
        return false;
    }
    // A password others may read is no longer the operator's alone.
    if (info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther)) {
        *error = QStringLiteral("the password file %1 may be read by others than its owner; "
                                "make it readable by its owner only (chmod 600)")
                     .arg(path);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("the password file %1 cannot be read: %2").arg(path, file.errorString());
        return false;
    }
    QTextStream stream(&file);
    if (!readLine(stream, password))
        password->clear();   // an empty file: an empty password
    return true;
}

ScriptLogin::Result ScriptLogin::readPassword(const Credentials &credentials, QTextStream &input, QString *password,
                                              QString *message)
{
    if (credentials.operatorName.trimmed().isEmpty()) {
        *message = QStringLiteral("no operator is logged in: give ") + kUsage;
        return Result::NotLoggedIn;
    }
    // True both when both sources are given and when neither is: the flag set together with a
    // path, or the flag clear with no path.
    if (credentials.passwordFromInput == !credentials.passwordFile.isEmpty()) {
        *message = QStringLiteral("the password comes from one place: --password-stdin or --password-file PATH");
        return Result::BadInput;
    }
    // A missing, shared or unreadable file counts as a failed login, not as bad arguments.
    if (!credentials.passwordFromInput)
        return readPasswordFile(credentials.passwordFile, password, message) ? Result::Ok : Result::NotLoggedIn;
    if (readLine(input, password))
        return Result::Ok;
    *message = QStringLiteral("--password-stdin: no password line on standard input");
    return Result::NotLoggedIn;
}

bool ScriptLogin::logIn(const QString &operatorName, const QString &password, QString *message)
{
    // No config is passed, so a scripted login does not change the last operator recorded for the
    // dialog. A failed attempt still writes the failed-login log row.
    const LoginRules::Verdict verdict = LoginRules(LoginRules::StartUp).confirmOnce(operatorName, password);
    *message = verdict.message;
    return verdict.result == LoginRules::Result::LoggedIn;
}

bool ScriptLogin::permits(const QString &code, QString *refusal)
{
    const Session &session = Session::current();
    // Admin passes every code.
    if (session.isAdmin() || session.isPermitted(code))
        return true;
    *refusal = PermissionCatalog::notPermittedMessage(code);
    return false;
}
