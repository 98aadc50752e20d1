// velctl export: a window's list as a spreadsheet or its printed report. The
// windows live in the client, so the client (beside velctl, else on PATH) writes the file
// without a display; velctl itself stays free of widgets. The client logs the
// operator in and checks the window's own permission; the password reaches it
// on its standard input, never on its command line.

#include "app/cli/commandline.h"
#include "app/cli/commands.h"

#include "app/rules/appconfig.h"
#include "app/rules/programfolders.h"

#include <QFileInfo>
#include <QProcess>

namespace cli {

int exportList(const Arguments &args, const db::DbSettings &)
{
    const QString out = args.text(QStringLiteral("--out"));
    const QString suffix = QFileInfo(out).suffix().toLower();
    if (args.words().size() != 1 || (suffix != QLatin1String("xlsx") && suffix != QLatin1String("pdf")))
        return args.usage();
    QString password;
    if (const int unread = readPassword(args, &password))
        return unread;
    const QString client = ProgramFolders::ofRunningProgram().siblingProgram(QStringLiteral("velmora"));
    if (!QFileInfo(client).isExecutable())
        return fail(DatabaseFailed, QStringLiteral("the client %1 is not there to draw the window").arg(client));

    QProcess velmora;
    velmora.setProcessChannelMode(QProcess::ForwardedChannels);
    velmora.start(client, {QStringLiteral("--export"), args.words().first(), QStringLiteral("--out"),
                           QFileInfo(out).absoluteFilePath(), QStringLiteral("--config"), AppConfig::locate(args.all()),
                           QStringLiteral("--operator"), args.credentials().operatorName,
                           QStringLiteral("--password-stdin")});
    if (!velmora.waitForStarted(-1))
        return fail(DatabaseFailed, QStringLiteral("the client %1 cannot be started").arg(client));
    velmora.write(password.toUtf8() + '\n');
    velmora.closeWriteChannel();
    if (!velmora.waitForFinished(-1) || velmora.exitStatus() != QProcess::NormalExit)
        return fail(DatabaseFailed, QStringLiteral("the client stopped before the file was written"));
    return velmora.exitCode();
}

}  // namespace cli
