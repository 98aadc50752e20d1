/*
 * Entry point of velconf that picks between the command line and the setup window from the
 * arguments alone. A version request is answered first. Any argument other than --config or
 * --snapshot sends the whole run to VelconfCommand, which runs on a console-only application with
 * the standard streams. Otherwise a GUI application opens TFrmConnGl over the Config.ini that
 * AppConfig::locate finds. That window is either drawn once into a snapshot folder or shown
 * modally.
 */
#include "app/messagedialogs.h"
#include "app/programicon.h"
#include "app/rules/appconfig.h"
#include "app/rules/programversion.h"
#include "app/snapshot.h"
#include "setup/tfrmconngl.h"
#include "setup/velconfcommand.h"

#include <QApplication>
#include <QTextStream>

namespace {

// velconf alone (or with --config) opens the window; --snapshot DIR draws it
// into DIR/TFrmConnGl.png; the other options run the command line.
bool wantsWindow(int argc, char **argv)
{
    // The value after --config or --snapshot is skipped. For example, "--config a.ini --snapshot
    // out" yields true and "--test" yields false. A trailing "--config" with no value falls
    // through to the prefix test and fails, so the command line reports the missing value.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if ((a == "--config" || a == "--snapshot") && i + 1 < argc) {
            ++i;
            continue;
        }
        if (!a.startsWith("--config=") && !a.startsWith("--snapshot"))
            return false;
    }
    // No arguments at all also lands here, so a bare velconf opens the window.
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (printVersionIfAsked("velconf", argc, argv))
        return 0;
    if (!wantsWindow(argc, argv)) {
        QCoreApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("velconf"));
        QTextStream out(stdout);
        QTextStream err(stderr);
        QTextStream in(stdin);
        const int code = VelconfCommand(out, err, &in).run(QCoreApplication::arguments());
        // QTextStream buffers its output, so both streams are flushed before the process exits.
        out.flush();
        err.flush();
        return code;
    }
    bool snapshot = false;
    const QString folder = Snapshot::folderArgument(argc, argv, &snapshot);
    // The platform must be chosen before QApplication is constructed, because it is read only
    // then.
    if (snapshot)
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("velconf"));
    QApplication::setApplicationDisplayName(QStringLiteral("系统配置"));
    QApplication::setWindowIcon(programIcon());
    useMessageDialogs();
    TFrmConnGl window(AppConfig::locate(QApplication::arguments()));
    if (snapshot) {
        QApplication::setFont(Snapshot::chooseFont());
        QString error;
        // A snapshot run ends here without an event loop, and its exit code is 0 when the picture
        // was saved and 1 otherwise.
        return Snapshot::save(&window, folder, Snapshot::pictureName(&window), &error) ? 0 : 1;
    }
    window.exec();
    return 0;
}
