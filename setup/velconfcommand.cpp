/*
 * Command-line side of the setup tool. run parses the arguments and rejects bad combinations in a
 * fixed order: --configure first, then connection keys given without it, then help or no mode,
 * then more than one mode. After that it loads Config.ini and hands it to Installer,
 * DatabaseUpgrade or ConnectionTester. writeConnection covers --configure: it edits the DBConn
 * section, validates the result through toDbSettings and saves only when everything passed. Exit
 * codes are 0 for success, 1 for a refusal or failure, and 2 for wrong arguments.
 */
#include "setup/velconfcommand.h"

#include "access/rules/scriptlogin.h"
#include "app/rules/appconfig.h"
#include "app/rules/databaseupgrade.h"
#include "app/rules/passwordcodec.h"
#include "db/dbsettings.h"
#include "setup/connectiontester.h"
#include "setup/installer.h"
#include "setup/setupmessages.h"

#include <QCommandLineParser>
#include <QTextStream>

// Usage text goes to standard output for help, and to standard error after an argument mistake.
QString VelconfCommand::usage()
{
    return QStringLiteral(
        "Usage: velconf [--config PATH]            (the setup window)\n"
        "       velconf --install [--replace] [--config PATH]\n"
        "       velconf --test [--config PATH]\n"
        "       velconf --upgrade [--config PATH]\n"
        "       velconf --configure [--driver sqlite|postgres] [--server HOST[:PORT]] [--database NAME]\n"
        "                           [--user NAME] [--password-stdin | --password TEXT]\n"
        "                           [--sslmode MODE] [--config PATH]\n"
        "       velconf --version\n"
        "\n"
        "  --install        create the database Config.ini names, with its tables and seed rows\n"
        "  --replace        with --install: move an existing database of that name aside\n"
        "                   (renamed, never dropped) and install a new one\n"
        "  --test           open the connection and read the operator table\n"
        "  --upgrade        bring a database made by an earlier version to this version's\n"
        "                   tables, after a backup into its backup folder\n"
        "  --configure      write the given connection settings into Config.ini\n"
        "                   (the password in its stored form) and keep the rest of the file\n"
        "  --password-stdin with --configure: read the password as one line from standard\n"
        "                   input (a pipe or a file), so that it never shows in the process list;\n"
        "                   blanks around a password are dropped, as in the setup window\n"
        "  --password TEXT  with --configure: the password on the command line, where other\n"
        "                   users of the machine can read it\n"
        "  --sslmode MODE   with --configure: disable, allow, prefer (default), require,\n"
        "                   verify-ca or verify-full\n"
        "  --config PATH    the Config.ini to use (default: beside the program, or, installed,\n"
        "                   ~/.config/velmora/Config.ini)\n"
        "  --version        print the version\n");
}

int VelconfCommand::run(const QStringList &arguments)
{
    QCommandLineParser parser;
    const QCommandLineOption install(QStringLiteral("install"));
    const QCommandLineOption replace(QStringLiteral("replace"));
    const QCommandLineOption test(QStringLiteral("test"));
    const QCommandLineOption upgrade(QStringLiteral("upgrade"));
    // --config is the only option here that takes a value; the rest are flags.
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("PATH"));
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption configure(QStringLiteral("configure"));
    const QList<QCommandLineOption> connectionKeys{
        QCommandLineOption(QStringLiteral("driver"), QString(), QStringLiteral("NAME")),
        QCommandLineOption(QStringLiteral("server"), QString(), QStringLiteral("HOST")),
        QCommandLineOption(QStringLiteral("database"), QString(), QStringLiteral("NAME")),
        QCommandLineOption(QStringLiteral("user"), QString(), QStringLiteral("NAME")),
        QCommandLineOption(QStringLiteral("password"), QString(), QStringLiteral("TEXT")),
        QCommandLineOption(QStringLiteral("sslmode"), QString(), QStringLiteral("MODE"))};
    const QCommandLineOption passwordStdin(QStringLiteral("password-stdin"));
    parser.addOptions({install, replace, test, upgrade, config, help, configure, passwordStdin});
    parser.addOptions(connectionKeys);

    // Parsing fails on an unknown option or an option missing its value. That gives exit code 2
    // with the parser's reason and the usage text.
    if (!parser.parse(arguments)) {
        m_err << parser.errorText() << "\n\n" << usage();
        return 2;
    }
    const bool wantsInstall = parser.isSet(install);
    const bool wantsTest = parser.isSet(test);
    const bool wantsUpgrade = parser.isSet(upgrade);
    const bool wantsConfigure = parser.isSet(configure);
    // --password-stdin counts as a connection key, so it is refused without --configure like the
    // others.
    bool givesConnectionKeys = parser.isSet(passwordStdin);
    for (const QCommandLineOption &key : connectionKeys)
        givesConnectionKeys = givesConnectionKeys || parser.isSet(key);
    // When --help is present, this branch is skipped and the help branch below answers instead.
    // For example, "--configure --help" prints usage and exits 0.
    if (wantsConfigure && !parser.isSet(help)) {
        // --configure stands alone. It cannot be combined with a mode, --replace, positional
        // words, or both password sources at once.
        if (wantsInstall || wantsTest || wantsUpgrade || parser.isSet(replace) || !parser.positionalArguments().isEmpty()
            || (parser.isSet(passwordStdin) && parser.isSet(QStringLiteral("password")))) {
            m_err << usage();
            return 2;
        }
        const QString path = parser.isSet(config) ? parser.value(config) : AppConfig::locate(arguments);
        return writeConnection(path, parser, connectionKeys, parser.isSet(passwordStdin));
    }
    // Connection keys are meaningful only with --configure. For example, "--test --server h" exits
    // 2.
    if (givesConnectionKeys && !parser.isSet(help)) {
        m_err << usage();
        return 2;
    }
    if (parser.isSet(help) || (!wantsInstall && !wantsTest && !wantsUpgrade)) {
        // Help, or no mode at all, prints usage with exit 0. Stray positional words or a lone
        // --replace exit 2 instead, so "velconf --replace" is refused rather than treated as help.
        if (!parser.positionalArguments().isEmpty() || (parser.isSet(replace) && !parser.isSet(help))) {
            m_err << usage();
            return 2;
        }
        m_out << usage();
        return 0;
    }
    // Exactly one mode is allowed, and --replace only goes with --install. For example, "--test
    // --upgrade" exits 2.
    if (int(wantsInstall) + int(wantsTest) + int(wantsUpgrade) > 1 || (parser.isSet(replace) && !wantsInstall)
        || !parser.positionalArguments().isEmpty()) {
        m_err << usage();
        return 2;
    }

    const QString path = parser.isSet(config) ? parser.value(config) : AppConfig::locate(arguments);
    AppConfig settings(path, AppConfig::Program::SetupTool);
    QString error;
    // An unreadable Config.ini stops every mode before any database work starts.
    if (!settings.load(&error)) {
        m_err << SetupMessages::kReadConfigFailed << '\n' << path << ": " << error << '\n';
        return 1;
    }

    if (wantsInstall) {
        const Installer::Outcome o = Installer(settings).install(parser.isSet(replace));
        // Only an Installed status goes to standard output. The message is optional, but the
        // detail line is always written.
        QTextStream &stream = o.status == Installer::Status::Installed ? m_out : m_err;
        if (!o.message.isEmpty())
            stream << o.message << '\n';
        stream << o.detail << '\n';
        return o.status == Installer::Status::Installed ? 0 : 1;
    }

    if (wantsUpgrade) {
        const DatabaseUpgrade::Outcome o = DatabaseUpgrade::run(settings);
        (o.ok ? m_out : m_err) << DatabaseUpgrade::describe(o) << '\n';
        return o.ok ? 0 : 1;
    }

    // With install and upgrade handled above, only --test can remain here.
    const ConnectionTester::Outcome o = ConnectionTester(settings).test();
    QTextStream &stream = o.ok ? m_out : m_err;
    stream << o.message << '\n' << o.detail << '\n';
    return o.ok ? 0 : 1;
}

int VelconfCommand::writeConnection(const QString &path, const QCommandLineParser &parser,
                                    const QList<QCommandLineOption> &keys, bool passwordFromInput)
{
    QString password;
    // The password line is read before Config.ini is loaded. With no input stream or no line, the
    // file is never touched.
    if (passwordFromInput && (!m_in || !ScriptLogin::readLine(*m_in, &password))) {
        m_err << "--password-stdin: no password line on standard input; nothing was changed\n";
        return 1;
    }
    AppConfig settings(path, AppConfig::Program::SetupTool);
    QString error;
    if (!settings.load(&error)) {
        m_err << SetupMessages::kReadConfigFailed << '\n' << path << ": " << error << '\n';
        return 1;
    }
    IniFile &ini = settings.ini();
    // An empty line is an empty password, which is allowed.
    // Blanks around a password are dropped, as the setup window drops them.
    if (passwordFromInput)
        ini.setValue(QStringLiteral("DBConn"), QStringLiteral("password"), SavePass(password.trimmed()));
    for (const QCommandLineOption &key : keys) {
        if (!parser.isSet(key))
            continue;
        // The option's first name selects the Config.ini key. Database is stored as "dataBase",
        // sslmode is lowercased, and driver, server and user keep their own names.
        const QString name = key.names().constFirst();
        const QString value = parser.value(key).trimmed();
        if (name == QLatin1String("password")) {
            ini.setValue(QStringLiteral("DBConn"), name, SavePass(value));
        } else if (name == QLatin1String("database")) {
            ini.setValue(QStringLiteral("DBConn"), QStringLiteral("dataBase"), value);
        } else if (name == QLatin1String("sslmode")) {
            // Checked here too: an SQLite configuration never reads it, yet keeps it.
            if (!db::isValidSslMode(value.toLower())) {
                m_err << QStringLiteral("unknown sslmode \"%1\" (disable, allow, prefer, require, verify-ca or "
                                        "verify-full); nothing was changed\n")
                             .arg(value);
                // Returning before the save leaves the file exactly as it was.
                return 1;
            }
            ini.setValue(QStringLiteral("DBConn"), name, value.toLower());
        } else {
            ini.setValue(QStringLiteral("DBConn"), name, value);
        }
    }
    // The edited settings must convert into DbSettings. A rejected combination exits 1 and nothing
    // is written to disk.
    db::DbSettings check;
    if (!settings.toDbSettings(&check, &error)) {
        m_err << error << '\n';
        return 1;
    }
    if (!ini.save(&error)) {
        m_err << path << ": " << error << '\n';
        return 1;
    }
    // On success, the path of the file that was written is the only output.
    m_out << path << '\n';
    return 0;
}
