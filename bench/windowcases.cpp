/*
 * Times the client's own windows: a list until its first rows show, the print preview's first
 * page, the spreadsheet export, start-up until the login dialog, and peak memory. One
 * ClientSession per process holds the data module, the login and the main window. Every case
 * reuses it, and window() opens a RecordWindow and waits for its rows. The memory cases start
 * velbench again with --child. There runBenchChild does one piece of work in a fresh process and
 * prints "rss N", which childFigure reads. Bare figures time a plain query's first row on
 * context.db; the other cases fill only ours.
 */
#include "bench/windowcases.h"

#include "app/datamodule.h"
#include "app/gridexport.h"
#include "app/gridprint.h"
#include "app/gridprinter.h"
#include "app/grid/gridview.h"
#include "app/headlesssession.h"
#include "app/mainwindow.h"
#include "app/report/reportpages.h"
#include "app/recordmanager/inputs/tickdateedit.h"
#include "app/recordmanager/recordwindow.h"
#include "app/rules/appconfig.h"
#include "app/rules/startup.h"
#include "app/windowregistry.h"
#include "bench/benchsupport.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QSqlQuery>
#include <QRadioButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTemporaryDir>

#include <memory>

namespace {

// The cap on rows that the print and export cases use.
constexpr int kLongList = 20000;

// The client's session inside velbench: the data module on the bench
// database, "admin" logged in, the main window as every window's owner.
class ClientSession {
public:
    // The session is built once and kept for the whole process, so only the first successful
    // call's configPath counts. A failed construction is not kept, so the next call tries again.
    static ClientSession *open(const QString &configPath, QString *error)
    {
        static std::unique_ptr<ClientSession> session;
        if (!session) {
            auto s = std::make_unique<ClientSession>(configPath);
            if (!s->m_error.isEmpty()) {
                *error = s->m_error;
                return nullptr;
            }
            session = std::move(s);
        }
        return session.get();
    }

    // On any failure the constructor stops early and leaves the reason in m_error, which open()
    // checks. The main window is built only after the login succeeds.
    explicit ClientSession(const QString &configPath) : m_startup(configPath), m_config(configPath)
    {
        m_config.load();
        if (!m_startup.connectDatabase()) {
            m_error = QStringLiteral("cannot connect: ") + m_startup.lastError();
            return;
        }
        m_data.UseConnection(m_startup.settings());
        setMessagePresenter(&m_messages);
        if (!logInAsAdmin(m_data, &m_error))
            return;
        m_main = std::make_unique<TFrmMain>(&m_config);
        m_main->setAutoBackupEnabled(false);
        m_main->setConfirmExit(false);
        m_main->SetLimits();
    }

    // The action's window, shown with the criteria prepare chooses, once its
    // list has rows (or after a minute).
    std::unique_ptr<RecordWindow> window(const QString &action, const std::function<void(RecordWindow *)> &prepare = {})
    {
        // A window that is not a RecordWindow gives nullptr here.
        std::unique_ptr<RecordWindow> w(
            qobject_cast<RecordWindow *>(WindowRegistry::instance().createWindow(action, m_main.get())));
        if (!w)
            return nullptr;
        // As the user does: the window opens, then the criteria are chosen.
        w->show();
        if (prepare)
            prepare(w.get());
        QElapsedTimer wait;
        wait.start();
        // Events are processed until the list has rows or 60 s pass. A window still empty after
        // that is returned anyway, and callers check recordCount.
        while (w->recordCount() == 0 && wait.elapsed() < 60000)
            QCoreApplication::processEvents();
        // The grid is repainted at once, so the time a caller measures includes drawing the first
        // rows.
        w->grid()->viewport()->repaint();
        return w;
    }

private:
    Startup m_startup;
    AppConfig m_config;
    TdmData m_data;
    PrintedMessages m_messages;
    std::unique_ptr<TFrmMain> m_main;
    QString m_error;
};

// The house list on a whole area, houses of every status.
void everyHouse(RecordWindow *w)
{
    // A control that cannot be found is skipped, and the window keeps its defaults.
    if (auto *all = w->findChild<QRadioButton *>(QStringLiteral("rbStatus3")))
        all->setChecked(true);
    if (auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("tvTree")); tree && tree->topLevelItemCount() > 0)
        tree->setCurrentItem(tree->topLevelItem(0));
}

// The payable-fee window on its first fee item with every edit date: the
// most it ever lists.
void everyRecordOfTheFirstItem(RecordWindow *w)
{
    if (auto *items = w->findChild<QTableWidget *>(QStringLiteral("vleList")); items && items->rowCount() > 0)
        items->setCurrentCell(0, 1);
    if (auto *from = w->findChild<TickDateEdit *>(QStringLiteral("dtpFromDate")))
        from->setTicked(false);
}

// The time covers prepare, exec and the first next(). Any failure gives -1, which the table prints
// as "-" rather than failing the case.
double firstRowOf(QSqlDatabase db, const QString &sql, const QVariantMap &binds = {})
{
    QElapsedTimer clock;
    clock.start();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    q.prepare(sql);
    for (auto it = binds.cbegin(); it != binds.cend(); ++it)
        q.bindValue(it.key(), it.value());
    if (!q.exec() || !q.next())
        return -1;
    return benchsupport::milliseconds(clock);
}

// The house list's first rows as a long list to print and export.
GridSnapshot longList(ClientSession *session)
{
    std::unique_ptr<RecordWindow> houses = session->window(QStringLiteral("Action301"), everyHouse);
    if (!houses)
        return {};
    // Batches are fetched until the model holds 20000 rows or has no more. The last batch can
    // overshoot, which is why the snapshot is cut back below.
    while (houses->grid()->model()->canFetchMore(QModelIndex()) && houses->grid()->model()->rowCount() < kLongList)
        houses->grid()->model()->fetchMore(QModelIndex());
    GridSnapshot grid = houses->grid()->snapshot();
    if (grid.rows.size() > kLongList)
        grid.rows.resize(kLongList);
    return grid;
}

// The preview's work until its first page is on the screen: the grid laid
// out onto pages and the first one painted at screen resolution.
bool previewFirstPage(const GridSnapshot &grid)
{
    bool painted = false;
    // The handler runs in place of the preview and sets painted. The previous handler is put back
    // afterwards so later prints are not captured. If PrintGrid never calls the handler, the
    // result stays false.
    const GridPreviewHandler before = setGridPreviewHandler([&](const GridPrinter &printer) {
        // As the preview window does: the first page break, the first page.
        const std::unique_ptr<ReportPageSource> pages = printer.pages(printer.defaultPageLayout());
        pages->paginate(1);
        QImage page(1123, 794, QImage::Format_RGB32);
        page.fill(Qt::white);
        QPainter painter(&page);
        // The painter is scaled to 96/25.4 pixels per millimetre, so the image's 1123 by 794
        // pixels are about 297 by 210 mm.
        painter.scale(96 / 25.4, 96 / 25.4);
        pages->paintPage(&painter, 0);
        painted = pages->pageCount() > 0;
    });
    PrintGrid(grid, QStringLiteral("住户信息列表"), 0, QStringLiteral("date"), QString());
    setGridPreviewHandler(before);
    return painted;
}

// The most memory the process held at once (its resident high-water mark).
double peakResidentMegabytes()
{
    // This file exists only on Linux; anywhere else the figure is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

// Runs velbench as a child in the given mode; the figure it prints.
CaseResult childFigure(const BenchContext &context, const QString &mode)
{
    CaseResult result;
    result.unit = QStringLiteral("MB");
    // Each run is a fresh process, so one run's peak never raises the next one's.
    for (int run = 0; run < context.repeats; ++run) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--child"), mode, QStringLiteral("--config"), context.configPath});
        // A child that takes over 10 minutes or exits non-zero fails the case, and its stderr is
        // put into the message.
        if (!child.waitForFinished(600000) || child.exitCode() != 0)
            return CaseResult::failed(QStringLiteral("the child process failed: ") + QString::fromLocal8Bit(child.readAllStandardError()));
        const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
        // The child must print exactly two words, "rss" and the number.
        if (words.size() != 2 || words.first() != "rss")
            return CaseResult::failed(QStringLiteral("the child printed no figure"));
        result.ours << words.last().toDouble();
    }
    return result;
}

}  // namespace

namespace {

// A list window until its first rows show, beside the bare query's first row.
CaseResult firstRowsCase(BenchContext &context, const QString &action, const std::function<void(RecordWindow *)> &prepare,
                         const QString &bareSql, const QVariantMap &binds = {})
{
    QString error;
    ClientSession *session = ClientSession::open(context.configPath, &error);
    if (!session)
        return CaseResult::failed(error);
    CaseResult result;
    // Ours is timed from creating the window until its rows are painted. Bare's first row is timed
    // afterwards on the same connection, which goes through the proxy when --rtt is set.
    for (int run = 0; run < context.repeats; ++run) {
        QElapsedTimer clock;
        clock.start();
        std::unique_ptr<RecordWindow> w = session->window(action, prepare);
        if (!w || w->recordCount() == 0)
            return CaseResult::failed(QStringLiteral("the list of %1 shows no rows").arg(action));
        result.ours << benchsupport::milliseconds(clock);
        result.bare << firstRowOf(context.db, bareSql, binds);
    }
    return result;
}

}  // namespace

CaseResult houseListFirstRows(BenchContext &context)
{
    // The bare query reads every house in T_FCinfo, in the order given here.
    return firstRowsCase(context, QStringLiteral("Action301"), everyHouse,
                         QStringLiteral("select * from T_FCinfo order by F_XQname, F_LDcode, F_code"));
}

CaseResult payableFeeListFirstRows(BenchContext &context)
{
    // The first fee item's name is bound to :item, matching the item everyRecordOfTheFirstItem
    // picks.
    return firstRowsCase(context, QStringLiteral("Action303"), everyRecordOfTheFirstItem,
                         QStringLiteral("select * from T_wyFYrec where F_SFname = :item and "
                                        "COALESCE(F_GTflag,0) = 0 order by F_editDate"),
                         {{QStringLiteral(":item"), context.estate.feeItems.first().name}});
}

CaseResult printPreviewFirstPage(BenchContext &context)
{
    QString error;
    ClientSession *session = ClientSession::open(context.configPath, &error);
    if (!session)
        return CaseResult::failed(error);
    const GridSnapshot grid = longList(session);
    // The list must reach min(20000, houses) rows: 10000 houses need 10000 rows, and 50000 need
    // 20000.
    if (grid.rows.size() < qMin(kLongList, context.houses))
        return CaseResult::failed(QStringLiteral("the list to print has %1 rows").arg(grid.rows.size()));
    CaseResult result;
    for (int run = 0; run < context.repeats; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!previewFirstPage(grid))
            return CaseResult::failed(QStringLiteral("no page to preview"));
        result.ours << benchsupport::milliseconds(clock);
    }
    return result;
}

CaseResult printPreviewMemory(BenchContext &context)
{
    return childFigure(context, QStringLiteral("print"));
}

CaseResult exportOfTheLongList(BenchContext &context)
{
    QString error;
    ClientSession *session = ClientSession::open(context.configPath, &error);
    if (!session)
        return CaseResult::failed(error);
    const GridSnapshot grid = longList(session);
    // The folder is removed when the case returns. Every run writes the same file in it.
    QTemporaryDir folder;
    CaseResult result;
    for (int run = 0; run < context.repeats; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (!WriteGridXlsx(grid, QStringLiteral("住户信息列表"), folder.filePath(QStringLiteral("houses.xlsx")), &error))
            return CaseResult::failed(error);
        result.ours << benchsupport::milliseconds(clock);
    }
    return result;
}

CaseResult startToLoginDialog(BenchContext &context)
{
    CaseResult result;
    // The client is expected next to velbench.
    const QString client = QCoreApplication::applicationDirPath() + QStringLiteral("/velmora");
    for (int run = 0; run < context.repeats; ++run) {
        QProcess velmora;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VELMORA_EXIT_AT_LOGIN"), QStringLiteral("1"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        velmora.setProcessEnvironment(environment);
        velmora.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer clock;
        clock.start();
        velmora.start(client, {QStringLiteral("--config"), context.configPath});
        double shown = -1;
        // Each wait allows 30 s for more output. Timing stops at the first read that contains the
        // client's "login dialog shown" line, and the loop ends on a timeout or when output stops.
        while (shown < 0 && velmora.waitForReadyRead(30000)) {
            if (velmora.readAll().contains("login dialog shown"))
                shown = benchsupport::milliseconds(clock);
        }
        // The client is waited for so that it exits before the next run starts.
        velmora.waitForFinished(30000);
        if (shown < 0)
            return CaseResult::failed(QStringLiteral("the client showed no login dialog"));
        result.ours << shown;
    }
    return result;
}

CaseResult payableFeeWindowMemory(BenchContext &context)
{
    return childFigure(context, QStringLiteral("fee-window"));
}

// Exits 0 after printing the figure, 1 when the session or the work fails, and 2 for an unknown
// mode. childFigure treats any non-zero exit as a failure.
int runBenchChild(const QString &mode, const QString &configPath)
{
    QString error;
    ClientSession *session = ClientSession::open(configPath, &error);
    if (!session) {
        std::fprintf(stderr, "velbench child: %s\n", qPrintable(error));
        return 1;
    }
    if (mode == QLatin1String("print")) {
        if (!previewFirstPage(longList(session)))
            return 1;
    } else if (mode == QLatin1String("fee-window")) {
        std::unique_ptr<RecordWindow> w = session->window(QStringLiteral("Action303"), everyRecordOfTheFirstItem);
        if (!w || w->recordCount() == 0)
            return 1;
    } else {
        return 2;
    }
    // The figure is printed after the work, so the high-water mark includes the work's peak.
    std::printf("rss %.1f\n", peakResidentMegabytes());
    return 0;
}
