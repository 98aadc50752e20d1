#include "access/rules/loginrules.h"
#include "app/rules/appconfig.h"
#include "app/busybox.h"
#include "app/headlessexport.h"
#include "app/datamodule.h"
#include "app/mainwindow.h"
#include "app/messagedialogs.h"
#include "app/programicon.h"
#include "app/rules/programtitle.h"
#include "app/rules/programversion.h"
#include "app/snapshot.h"
#include "app/splashwindow.h"
#include "app/rules/startup.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

#include <cstdio>

#include <memory>

namespace {

// The hand-over point after a successful connection: the main window is
// created, the splash goes, and the login decides whether the program runs.
int runConnectedClient(QApplication &app, const Startup &startup, std::unique_ptr<TfrmSplash> &splash)
{
    // The splash is gone already when the start had something to tell.
    const auto status = [&splash](const QString &text) {
        if (splash)
            splash->setStatus(text);
    };
    status(Startup::kLoggingIn);

    TdmData data;
    data.UseConnection(startup.settings());
    // The main window keeps its own Config.ini for the run (last operator, backup mode).
    AppConfig config(startup.config().path());
    config.load();
    TFrmMain window(&config);

    status(Startup::kConnected);
    QThread::msleep(20);
    status(Startup::kLoggingIn);
    splash.reset();

    // velbench times the start up to here: the login dialog on the screen.
    if (qEnvironmentVariableIsSet("VELMORA_EXIT_AT_LOGIN"))
        QTimer::singleShot(0, [] {
            std::fprintf(stderr, "login dialog shown\n");
            if (auto *login = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                login->reject();
        });
    if (!window.ShowLogin(LoginRules::StartUp))
        return 0;
    window.show();
    return app.exec();
}

}  // namespace

int main(int argc, char **argv)
{
    if (printVersionIfAsked("velmora", argc, argv))
        return 0;
    // Pictures of the windows are made without a display.
    bool snapshot = false;
    const QString snapshotFolder = Snapshot::folderArgument(argc, argv, &snapshot);
    // So are the files the command line asks for.
    bool exporting = false;
    for (int i = 1; i < argc; ++i)
        exporting = exporting || qstrcmp(argv[i], "--export") == 0;
    if (snapshot || exporting)
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ProgramTitle::applyToApplication();
    QApplication::setWindowIcon(programIcon());
    useMessageDialogs();

    if (snapshot)
        return Snapshot::run(snapshotFolder, AppConfig::locate(QApplication::arguments()));
    if (exporting)
        return HeadlessExport::run(QApplication::arguments(), AppConfig::locate(QApplication::arguments()));

    auto splash = std::make_unique<TfrmSplash>();
    splash->show();
    splash->repaint();
    QApplication::processEvents();

    Startup startup(AppConfig::locate(QApplication::arguments()));
    startup.setStatusLine([&splash](const QString &text) {
        if (splash)
            splash->setStatus(text);
    });
    startup.setCloseSplash([&splash] { splash.reset(); });
    startup.setLongWork([](const QString &text, const std::function<bool()> &work) {
        const BusyBox box(text, QStringLiteral("dlgUpgradeProgress"));
        return work();
    });
    if (!startup.connectDatabase())
        return 1;
    return runConnectedClient(app, startup, splash);
}
