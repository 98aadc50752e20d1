#pragma once

#include <QDate>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

namespace cli {

// Exit codes every subcommand keeps, for scripts that test them.
enum Exit { Done = 0, Refused = 1, BadInput = 2, DatabaseFailed = 3 };

// The arguments after the subcommand's name: "--name value" options,
// "--flag" switches and plain words, in the order typed.
class Arguments {
public:
    // switches: the options that take no value.
    Arguments(const QStringList &arguments, const QStringList &switches);

    bool has(const QString &name) const { return m_options.contains(name); }
    QString text(const QString &name, const QString &fallback = QString()) const;
    const QStringList &words() const { return m_words; }

    // A date typed as yyyy-MM-dd; an error for anything else, the fallback
    // when the option is absent.
    std::optional<QDate> date(const QString &name, const QDate &fallback, QString *error) const;
    // A plain decimal number; an error for letters, infinities and the like.
    std::optional<double> number(const QString &name, double fallback, QString *error) const;

private:
    QMap<QString, QString> m_options;
    QStringList m_words;
};

// Opens the database of the Config.ini the arguments name (--config PATH)
// or the one beside the program, as the default connection; says why not on
// standard error.
bool connectDatabase(const QStringList &arguments);
// The same, creating the database with its tables and seed rows first when
// it does not exist yet; *created tells whether it did.
bool connectCreatingDatabase(const QStringList &arguments, bool *created);
QSqlDatabase database();

// What a subcommand prints: one or two plain lines, or with --json one JSON
// object for scripts.
void report(const Arguments &arguments, const QString &line, const QJsonObject &json);
int fail(Exit code, const QString &message);

}  // namespace cli
