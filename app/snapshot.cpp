/*
 * Implements the picture mode: it parses the option, then drives the program's windows in turn and
 * writes each one out as a PNG. run swaps in a message presenter that prints, picks a font that
 * can show Chinese, and connects with the configured settings. It then reopens the same connection
 * name on a throwaway copy of the database, so every later step writes only to the copy. After
 * that it saves the login dialog, logs in, saves the main window and the about dialog, adds a
 * made-up estate, and walks every window WindowRegistry can create, letting each fill itself and
 * offer extra steps or companion windows. Every picture goes through save, which shows the window,
 * lets events settle and grabs it.
 */
#include "app/snapshot.h"

#include "access/rules/loginrules.h"
#include "access/rules/session.h"
#include "access/tfrmoperlogin.h"
#include "app/rules/appconfig.h"
#include "app/datamodule.h"
#include "app/desktop.h"
#include "app/headlesssession.h"
#include "app/mainwindow.h"
#include "app/rules/messages.h"
#include "app/rules/startup.h"
#include "app/rules/throwawaycopy.h"
#include "db/connection.h"
#include "app/toolsaboutinfo.h"
#include "app/windowregistry.h"
#include "maintenance/rules/estategenerator.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPixmap>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QTextStream>

#include <memory>

namespace {

const QString kPreferredFont = QStringLiteral("WenQuanYi Zen Hei");

// The function-local streams are built on first use and shared by every line the mode prints.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

void settle()
{
    // Several rounds of event processing let layouts, deferred resizes and paints run before a
    // window is grabbed, since one round can post work for the next.
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

}  // namespace

QString Snapshot::folderArgument(const QStringList &arguments, bool *requested)
{
    const QString option = QStringLiteral("--snapshot");
    if (requested)
        *requested = false;
    // Index 0 is the program's own name, and the first --snapshot found wins.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == option) {
            if (requested)
                *requested = true;
            // With "--snapshot --config x" the option counts as requested but the folder is empty,
            // so run prints its usage line and returns 2.
            return i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(QStringLiteral("--"))
                       ? arguments.at(i + 1)
                       : QString();
        }
        if (argument.startsWith(option + QLatin1Char('='))) {
            if (requested)
                *requested = true;
            return argument.mid(option.size() + 1);
        }
    }
    return QString();
}

QString Snapshot::folderArgument(int argc, char **argv, bool *requested)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    return folderArgument(arguments, requested);
}

QFont Snapshot::chooseFont()
{
    QFont font = QApplication::font();
    // A family that can show Simplified Chinese is chosen, the preferred one if listed, else the
    // first; with none, the application font stays as it is.
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    if (families.contains(kPreferredFont))
        font.setFamily(kPreferredFont);
    else if (!families.isEmpty())
        font.setFamily(families.first());
    return font;
}

QString Snapshot::pictureName(const QWidget *window)
{
    return window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                          : window->objectName();
}

bool Snapshot::save(QWidget *window, const QString &folder, const QString &name, QString *error)
{
    // A hidden window is shown first so it is laid out before grab renders it.
    if (!window->isVisible())
        window->show();
    settle();
    const QPixmap picture = window->grab();
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    if (picture.isNull() || !picture.save(file, "PNG")) {
        if (error)
            *error = QStringLiteral("cannot write ") + file;
        return false;
    }
    // Each written path goes to standard output, one per line.
    out() << file << Qt::endl;
    return true;
}

int Snapshot::run(const QString &folder, const QString &configPath)
{
    // Exit code 2 means wrong usage, and 1 means any other failure.
    if (folder.isEmpty()) {
        err() << "usage: velmora --snapshot DIR [--config PATH]" << Qt::endl;
        return 2;
    }
    if (!QDir().mkpath(folder)) {
        err() << "cannot create " << folder << Qt::endl;
        return 1;
    }
    PrintedMessages messages;
    MessagePresenter *previous = setMessagePresenter(&messages);
    // The guard puts the previous presenter back on every return path, the early error returns
    // included.
    const auto restore = qScopeGuard([previous] { setMessagePresenter(previous); });

    const QFont font = chooseFont();
    QApplication::setFont(font);
    out() << "font: " << font.family() << Qt::endl;

    Startup startup(configPath);
    if (!startup.connectDatabase()) {
        err() << "cannot connect: " << startup.lastError() << Qt::endl;
        return 1;
    }
    // The pictures are drawn over a copy that goes afterwards: the login's
    // log rows and the made-up estate below never reach the office's database.
    QSqlDatabase::database(startup.connectionName(), false).close();
    ThrowawayCopy copy(startup.settings());
    QString error;
    if (!copy.make(&error) || !db::openConnection(copy.settings(), startup.connectionName(), &error)) {
        err() << "cannot copy the database for the pictures: " << error << Qt::endl;
        return 1;
    }
    // Declared after copy, this guard runs before copy is destroyed when run returns, so the
    // connection to the copy is closed first.
    const auto closeCopy = qScopeGuard([&startup] { QSqlDatabase::database(startup.connectionName(), false).close(); });
    TdmData data;
    data.UseConnection(copy.settings());
    AppConfig config(startup.config().path());
    config.load();

    TFrmMain window(&config);
    window.setAutoBackupEnabled(false);
    window.setConfirmExit(false);

    // The login as the user sees it, then the login itself with admin's password.
    {
        // The login dialog lives in its own block and is destroyed before the main window is
        // shown.
        TfrmOperLogin login(LoginRules::StartUp);
        login.findChild<QComboBox *>(QStringLiteral("cbbOperName"))->setEditText(QStringLiteral("admin"));
        // A failed login picture skips the login itself and ends the mode with exit code 1.
        if (!save(&login, folder, pictureName(&login), &error) || !logInAsAdmin(data, &error)) {
            err() << error << Qt::endl;
            return 1;
        }
    }
    window.SetLimits();
    window.setWindowState(Qt::WindowNoState);
    window.resize(1280, 800);
    window.show();
    settle();
    // The later saves are written as save(...) && ok, so each one still runs after an earlier
    // failure; error keeps only the last failure's message.
    bool ok = save(&window, folder, pictureName(&window), &error);

    TfrmAboutInfo about(&window);
    ok = save(&about, folder, pictureName(&about), &error) && ok;
    about.hide();

    // The statistics and their charts want figures: a copy without an
    // estate gets a small made-up one.
    maintenance::EstateSize small;
    small.housesPerArea = 12;
    // The generator's result decides only whether the line is printed, and the mode goes on either
    // way.
    if (maintenance::EstateGenerator(small).generate(data.ADOcnn(), nullptr, nullptr))
        out() << "made-up estate: " << small.areas << " areas of " << small.housesPerArea << " houses" << Qt::endl;

    WindowRegistry &registry = WindowRegistry::instance();
    for (const QString &action : registry.windowActions()) {
        // Each created window is owned here and deleted at the end of its pass; an action that
        // yields no window is skipped.
        std::unique_ptr<QWidget> function(registry.createWindow(action, &window));
        if (!function)
            continue;
        if (!function->isWindow())
            function->setWindowFlag(Qt::Window, true);
        // A window may fill itself first (a statistic with its chart).
        if (function->metaObject()->indexOfMethod("prepareSnapshot()") >= 0) {
            function->show();
            settle();
            QMetaObject::invokeMethod(function.get(), "prepareSnapshot", Qt::DirectConnection);
        }
        ok = save(function.get(), folder, pictureName(function.get()), &error) && ok;
        // A wizard may offer pictures of its later steps, each under its own name.
        if (function->metaObject()->indexOfMethod("snapshotSteps()") >= 0) {
            QStringList steps;
            QMetaObject::invokeMethod(function.get(), "snapshotSteps", Qt::DirectConnection,
                                      Q_RETURN_ARG(QStringList, steps));
            // Step i is shown by showSnapshotStep(i) and saved under steps[i], after the first
            // picture under the window's own name.
            for (int i = 0; i < steps.size(); ++i) {
                QMetaObject::invokeMethod(function.get(), "showSnapshotStep", Qt::DirectConnection, Q_ARG(int, i));
                ok = save(function.get(), folder, steps.at(i), &error) && ok;
            }
        }
        // A function window may offer pictures of its other windows (edit windows).
        if (function->metaObject()->indexOfMethod("snapshotCompanions()") >= 0) {
            QList<QWidget *> companions;
            QMetaObject::invokeMethod(function.get(), "snapshotCompanions", Qt::DirectConnection,
                                      Q_RETURN_ARG(QList<QWidget *>, companions));
            for (QWidget *companion : std::as_const(companions)) {
                // Each companion is taken into ownership here and deleted after its picture.
                std::unique_ptr<QWidget> owned(companion);
                ok = save(companion, folder, pictureName(companion), &error) && ok;
                companion->hide();
            }
        }
        function->hide();
    }
    // Exit code 1 if any picture failed, printing the last error.
    if (!ok) {
        err() << error << Qt::endl;
        return 1;
    }
    return 0;
}
