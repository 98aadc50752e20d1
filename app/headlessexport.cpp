/*
 * Runs one window's export or print from the command line. It reads --export and --out, connects
 * to the database, logs in the named operator, builds a main window that is not shown and applies
 * its limits, then creates the matching registered window. That window's own export or print
 * action then runs with the spreadsheet, report preview and grid preview hooks swapped for writers
 * that put the file at the --out path. Scope guards restore those hooks and the message presenter
 * on every return path.
 */
#include "app/headlessexport.h"

#include "access/rules/permissioncatalog.h"
#include "access/rules/scriptlogin.h"
#include "app/datamodule.h"
#include "app/gridexport.h"
#include "app/gridprint.h"
#include "app/gridprinter.h"
#include "app/headlesssession.h"
#include "app/mainwindow.h"
#include "app/recordmanager/reportactions.h"
#include "app/recordmanager/statisticswindow.h"
#include "app/report/reports.h"
#include "app/rules/appconfig.h"
#include "app/rules/startup.h"
#include "app/windowregistry.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QTextStream>

#include <cstdio>
#include <memory>

namespace {

QString optionValue(const QStringList &arguments, const QString &name)
{
    // The value is the argument after the flag; a flag that is missing or comes last gives an
    // empty string.
    const qsizetype i = arguments.indexOf(name);
    return i >= 0 && i + 1 < arguments.size() ? arguments.at(i + 1) : QString();
}

int fail(int code, const QString &message)
{
    std::fprintf(stderr, "velmora: %s\n", qPrintable(message));
    return code;
}

// The registered window with this class name, object name or action, and
// its action; the windows are made one by one, as only their own constructor
// knows their names.
std::unique_ptr<QWidget> windowNamed(const QString &name, QWidget *owner, QString *actionName)
{
    WindowRegistry &registry = WindowRegistry::instance();
    // Tries each action in registry order. A matching action name creates just that window;
    // otherwise each window is built and its class or object name compared, and a window that does
    // not match is destroyed when its unique_ptr goes out of scope. actionName holds the last
    // action tried, so it names the found window only when one is returned.
    for (const QString &action : registry.windowActions()) {
        *actionName = action;
        if (action.compare(name, Qt::CaseInsensitive) == 0)
            return std::unique_ptr<QWidget>(registry.createWindow(action, owner));
        std::unique_ptr<QWidget> window(registry.createWindow(action, owner));
        if (window && (name == QLatin1String(window->metaObject()->className()) || name == window->objectName()))
            return window;
    }
    return nullptr;
}

// The operator of the command line, logged in once; 0, or the exit code.
int logIn(const QStringList &arguments)
{
    // The password comes from stdin when --password-stdin is present, and otherwise from the
    // --password-file path.
    const ScriptLogin::Credentials credentials{optionValue(arguments, QStringLiteral("--operator")),
                                               arguments.contains(QStringLiteral("--password-stdin")),
                                               optionValue(arguments, QStringLiteral("--password-file"))};
    QTextStream input(stdin);
    QString password, message;
    const ScriptLogin::Result read = ScriptLogin::readPassword(credentials, input, &password, &message);
    if (read != ScriptLogin::Result::Ok)
        return fail(read == ScriptLogin::Result::BadInput ? 2 : HeadlessExport::kNotAllowed, message);
    if (!ScriptLogin::logIn(credentials.operatorName, password, &message))
        return fail(HeadlessExport::kNotAllowed, message);
    return 0;
}

}  // namespace

int HeadlessExport::run(const QStringList &arguments, const QString &configPath)
{
    const QString name = optionValue(arguments, QStringLiteral("--export"));
    const QString path = optionValue(arguments, QStringLiteral("--out"));
    const QString suffix = QFileInfo(path).suffix().toLower();
    // Only the .xlsx and .pdf suffixes are accepted, compared without regard to case.
    if (name.isEmpty() || (suffix != QLatin1String("xlsx") && suffix != QLatin1String("pdf")))
        return fail(2, QStringLiteral("usage: velmora --export WINDOW --out FILE.xlsx|FILE.pdf ") + ScriptLogin::kUsage
                           + QStringLiteral(" [--config PATH]"));

    PrintedMessages messages;
    // While running, messages go to stderr and every question is answered no; the guard puts the
    // previous presenter back on every return.
    MessagePresenter *previous = setMessagePresenter(&messages);
    const auto restoreMessages = qScopeGuard([previous] { setMessagePresenter(previous); });
    Startup startup(configPath);
    if (!startup.connectDatabase())
        return fail(1, QStringLiteral("cannot connect: ") + startup.lastError());
    TdmData data;
    data.UseConnection(startup.settings());
    if (const int refused = logIn(arguments))
        return refused;
    QString error;
    AppConfig config(startup.config().path());
    config.load();
    // The main window is not shown here, so its first-showing work never runs; these settings also
    // keep a close from asking.
    TFrmMain main(&config);
    main.setAutoBackupEnabled(false);
    main.setConfirmExit(false);
    // Hides the actions the logged-in session may not use, as on a normal start.
    main.SetLimits();

    QString action;
    std::unique_ptr<QWidget> window = windowNamed(name, &main, &action);
    auto *list = qobject_cast<RecordWindow *>(window.get());
    if (!window)
        return fail(2, QStringLiteral("there is no window named %1").arg(name));
    // The operator may export what the main window would open for it.
    const ActionInfo *function = PermissionCatalog::byActionName(action);
    // Permission is checked by the action's catalogue code when the catalogue knows the action,
    // and otherwise by the action name itself.
    if (!ScriptLogin::permits(function ? function->code : action, &error))
        return fail(kNotAllowed, error);
    if (!list)
        return fail(2, QStringLiteral("%1 has no list to export").arg(name));
    // A statistics window runs its query first, so that it has rows to export.
    if (auto *statistics = qobject_cast<StatisticsWindow *>(list))
        statistics->query();

    // The window's own "导出" and "打印" run, with the file in place of the
    // spreadsheet program and the preview.
    bool written = false;
    ReportActions actions = ReportActions::current();
    // Each hook stores its success in written and its reason in error, which are checked after the
    // window's action returns; the visible flag is ignored.
    actions.exportGrid = [&](const GridSnapshot &grid, const QString &title, bool) {
        written = WriteGridXlsx(grid, title, path, &error);
        return written;
    };
    actions.preview = [&](const QString &templateName, const ReportData &report, QWidget *) {
        written = RenderReportToPdf(templateName, report, path, &error);
    };
    // replace returns the previous actions, which the guard below restores together with the grid
    // preview handler.
    const ReportActions before = ReportActions::replace(actions);
    const GridPreviewHandler previewBefore = setGridPreviewHandler([&](const GridPrinter &printer) {
        // A grid print lays out every page at the default layout and writes one PDF, titled with
        // the window's title.
        written = printer.layout(printer.defaultPageLayout()).writePdf(path, list->windowTitle(), &error);
    });
    const auto restoreActions = qScopeGuard([&] {
        ReportActions::replace(before);
        setGridPreviewHandler(previewBefore);
    });
    // A PDF needs rows; an empty list fails here before any print runs.
    if (suffix == QLatin1String("pdf") && !list->hasRows())
        return fail(1, QStringLiteral("%1 has no rows to print").arg(name));
    if (suffix == QLatin1String("xlsx"))
        list->exportGrid();
    else
        list->printReport(0);
    // written stays false when the window's action never reached a hook.
    if (!written)
        return fail(1, error.isEmpty() ? QStringLiteral("%1 could not be written").arg(path) : error);
    std::printf("%s: %d rows written to %s\n", qPrintable(name), list->recordCount(), qPrintable(path));
    return 0;
}
