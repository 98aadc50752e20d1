#pragma once

#include "access/rules/scriptlogin.h"
#include "app/rules/money.h"
#include "db/dbsettings.h"

#include <QDate>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

namespace cli {

// Exit codes every subcommand keeps, for scripts that test them.
enum Exit { Done = 0, Refused = 1, BadInput = 2, DatabaseFailed = 3, NotAllowed = 4 };

// What a subcommand takes besides what every one takes (--config PATH and the
// login's options): its usage line, the options followed by a value and the
// switches.
struct OptionSet {
    QString synopsis;      // "bill --area NAME ..."
    QStringList values;    // "--area"
    QStringList switches;  // "--again"
    bool loginOptional = false;   // the usage line shows the login in brackets
};

// The arguments after the subcommand's name: "--name value" options,
// "--flag" switches and plain words, in the order typed.
class Arguments {
public:
    Arguments(const QStringList &arguments, const OptionSet &options);

    // Empty when the arguments fit the subcommand; else what does not: an
    // unknown option, one given twice, a value option without its value or
    // with another option in its place.
    const QString &error() const { return m_error; }
    // The whole command line, program and subcommand included.
    const QStringList &all() const { return m_all; }

    bool has(const QString &name) const { return m_options.contains(name); }
    QString text(const QString &name, const QString &fallback = QString()) const;
    const QStringList &words() const { return m_words; }
    ScriptLogin::Credentials credentials() const;

    // A date typed as yyyy-MM-dd; an error for anything else, the fallback
    // when the option is absent.
    std::optional<QDate> date(const QString &name, const QDate &fallback, QString *error) const;
    // An amount of money not below zero, written as a plain decimal number
    // ("12.5"); an error for letters, exponents, negative or too large
    // amounts. Decimals beyond the fourth are rounded, as on the desk.
    std::optional<Money> amount(const QString &name, Money fallback, QString *error) const;

    // The usage line of the subcommand after the reason, on standard error; BadInput.
    int usage(const QString &reason = QString()) const;

private:
    QStringList m_all;
    OptionSet m_allowed;
    QMap<QString, QString> m_options;
    QStringList m_words;
    QString m_error;
};

// Opens the database of the Config.ini the arguments name (--config PATH)
// or the one beside the program, as the default connection; says why not on
// standard error.
bool connectDatabase(const QStringList &arguments, db::DbSettings *settings = nullptr);
// The same, creating the database with its tables and seed rows first when
// it does not exist yet; *created tells whether it did.
bool connectCreatingDatabase(const QStringList &arguments, bool *created);
QSqlDatabase database();

// What a subcommand prints: one or two plain lines, or with --json one JSON
// object for scripts.
void report(const Arguments &arguments, const QString &line, const QJsonObject &json);
int fail(Exit code, const QString &message);

// Connects, logs the operator of the arguments in and checks the permission
// of the function with this code; Done, or the exit code with the reason
// printed. The settings connected to go into *settings when given.
int logIn(const Arguments &arguments, const QString &code, db::DbSettings *settings = nullptr);
// For a subcommand that runs without an operator too: the login when the
// arguments name one, on the database connected already.
int logInWhenGiven(const Arguments &arguments);
// The password of the arguments' login read, to hand on to another program.
int readPassword(const Arguments &arguments, QString *password);

}  // namespace cli
