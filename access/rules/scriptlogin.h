#pragma once

#include <QString>

class QTextStream;

// The login of a program that a script or cron runs (velctl, the client's
// --export): the operator named with --operator, the password read from one
// line of standard input (--password-stdin) or from a file that only its owner
// may read (--password-file PATH), never from the command line, where every
// user of the machine can read it. One attempt under the login dialog's rules
// (LoginRules), then the permission of the function about to be used.
class ScriptLogin {
public:
    struct Credentials {
        QString operatorName;           // --operator
        bool passwordFromInput = false; // --password-stdin
        QString passwordFile;           // --password-file

        bool given() const { return !operatorName.isEmpty() || passwordFromInput || !passwordFile.isEmpty(); }
    };

    enum class Result {
        Ok,
        BadInput,     // the options contradict each other or lack a part
        NotLoggedIn   // no operator named, or no password to be had
    };

    // The options' usage, for the programs' usage lines.
    static const QString kUsage;

    // Checks the options and reads the password; message: why not.
    static Result readPassword(const Credentials &credentials, QTextStream &input, QString *password,
                               QString *message);
    // One attempt with the password read; message: the login's own text when it refused.
    static bool logIn(const QString &operatorName, const QString &password, QString *message);
    // The logged-in operator may use the function of the permission code;
    // otherwise refusal says so.
    static bool permits(const QString &code, QString *refusal);

    // One line without its line end; false when there is none.
    static bool readLine(QTextStream &input, QString *line);
    // The first line of the file; refused when its group or others may read it.
    static bool readPasswordFile(const QString &path, QString *password, QString *error);
};
