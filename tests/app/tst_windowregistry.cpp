// The program's window registry as the main window uses it: which window each
// action opens, with which caption and placement mode, and what an action
// without a window says. Also the titles: the program's name stays out of the
// title bars of the function windows.

#include "app/mainwindow.h"
#include "app/messagedialogs.h"
#include "app/rules/messages.h"
#include "app/rules/programtitle.h"
#include "app/windowregistry.h"
#include "dbtestmain.h"
#include "operatorfixture.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// The window actions of the main window and their windows, as the main
// window's function table gives them. Every action registered with a window
// has its row here.
struct ExpectedWindow {
    const char *code;
    const char *windowClass;
    const char *caption;
    int placement;
};

const ExpectedWindow kWindows[] = {
    {"101", "TFrmUserInfo", "公司信息", 1},
    {"102", "TfrmModPass", "更改当前用户密码", 1},
    {"103", "TfrmOperGl", "操作员权限管理", 1},
    {"104", "TFrmDataBack", "系统备份及恢复", 1},
    {"105", "TFrmDataClear", "数据清理", 1},
    {"107", "TfrmExcelImport", "Excel 数据导入", 1},
    {"108", "TfrmSysInfoGl", "软件当前设置", 1},
    {"209", "TFrmCodeMan", "选项设置", 1},
    {"201", "TfrmXQinfoGL", "小区信息设置", 1},
    {"203", "TfrmPublicSetGL", "小区公共设施管理", 1},
    {"204", "TfrmBJinfoGL", "保洁绿化管理", 1},
    {"205", "TfrmXLinfoGL", "保安巡逻管理", 1},
    {"206", "TfrmPJdepotGL", "库存配件管理", 1},
    {"207", "TfrmFYinfoGL", "费用项目设置", 1},
    {"208", "TfrmGTFYinfoGL", "公摊费用项目设置", 0},
    {"301", "TfrmFCinfoGL", "房屋信息档案管理", 0},
    // The caption names the fee item chosen; the seeded database has none.
    {"303", "TfrmWYFYscgl", "应交物业费用管理-->", 0},
    {"304", "TfrmWuyeFYjsgl", "物业交费管理", 0},
    {"305", "TfrmWYyskGL", "预收款管理", 0},
    {"306", "TfrmCarPosGL", "车位管理", 0},
    {"307", "TfrmCltBXGL", "用户报修管理", 0},
    {"308", "TfrmYJinfoGL", "建议意见管理", 0},
    // Named after the fee item chosen, as the payable-fee window is.
    {"309", "TfrmGTFYscgl", "应交物业费用管理-->", 0},
    {"401", "TfrmJFTZbillTJ", "缴费通知单查询统计", 0},
    {"402", "TfrmJFSKbillTJ", "交费收款单查询统计", 0},
    {"403", "TfrmWYQKbillTJ", "个人欠费查询统计列表", 0},
    {"404", "TfrmKCPJdetailTJ", "库存配件查询汇总统计", 0},
    {"501", "TfrmYJFYdetailTJ", "应交费用明细统计", 0},
    {"502", "TfrmYJFYtotalTJ", "应交费用汇总统计", 0},
    {"503", "TfrmZHJFdetailTJ", "住户交费明细统计", 0},
    {"504", "TfrmZHJFtotalTJ", "住户交费汇总统计", 0},
    {"505", "TfrmBXdetailTj", "住户报修统计列表", 0},
    {"506", "TfrmWYJYtotalTJ", "物业收费经营分析统计", 0},
};

// The text the window system puts into a window's title bar. Qt appends the
// application's display name to every top-level title once a display name
// has been set; left unset, the display name reads as the application name
// and nothing is appended.
QString titleBarText(const QWidget *window)
{
    const QString title = window->windowTitle();
    const QString displayName = QGuiApplication::applicationDisplayName();
    if (displayName == QCoreApplication::applicationName() || title.endsWith(displayName))
        return title;
    return title + QStringLiteral(" \u2014 ") + displayName;
}

// What was seen of the modal window while it was open.
struct SeenWindow {
    bool open = false;
    QString objectName;
    QString title;
    QString titleBar;
    bool heldByRegistry = false;
};

}  // namespace

class TestWindowRegistry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionOpensItsWindow_data();
    void actionOpensItsWindow();
    void everyRegisteredWindowIsListed();
    void messageBoxesKeepTheProgramName();

private:
    SeenWindow openFromMainWindow(const QString &code);

    std::unique_ptr<OperatorFixture> m_fixture;
};

void TestWindowRegistry::initTestCase()
{
    // The client names itself the way the program does at start-up.
    ProgramTitle::applyToApplication();
    useMessageDialogs();
}

void TestWindowRegistry::init()
{
    m_fixture = std::make_unique<OperatorFixture>();
    QVERIFY(m_fixture->databaseIsValid());
    QVERIFY(m_fixture->configLoaded());
    m_fixture->logIn(QStringLiteral("admin"));
}

void TestWindowRegistry::cleanup()
{
    m_fixture.reset();
}

// Triggers the action of a main window that uses the program's registry and
// closes the window it opens.
SeenWindow TestWindowRegistry::openFromMainWindow(const QString &code)
{
    TFrmMain window(m_fixture->config());
    window.setConfirmExit(false);
    window.setAutoBackupEnabled(false);
    const QString actionName = QStringLiteral("Action") + code;
    SeenWindow seen;
    // A timer of this call: when the action opens no modal window it never
    // fires after the call has returned.
    QTimer look;
    look.setSingleShot(true);
    connect(&look, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        seen.open = true;
        seen.objectName = modal->objectName();
        seen.title = modal->windowTitle();
        seen.titleBar = titleBarText(modal);
        seen.heldByRegistry = WindowRegistry::instance().openWindow(actionName) == modal;
        modal->close();
    });
    look.start(0);
    window.action(code)->trigger();
    return seen;
}

void TestWindowRegistry::actionOpensItsWindow_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("windowClass");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("placement");
    for (const ExpectedWindow &w : kWindows)
        QTest::newRow(w.code) << QString::fromLatin1(w.code) << QString::fromLatin1(w.windowClass)
                              << QString::fromUtf8(w.caption) << w.placement;
}

void TestWindowRegistry::actionOpensItsWindow()
{
    QFETCH(QString, code);
    QFETCH(QString, windowClass);
    QFETCH(QString, caption);
    QFETCH(int, placement);

    ScriptedMessages messages;
    const SeenWindow seen = openFromMainWindow(code);
    QVERIFY2(seen.open, qPrintable(messages.texts().join(QLatin1Char('|'))));
    QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join(QLatin1Char('|'))));
    QCOMPARE(seen.objectName, windowClass);
    QCOMPARE(seen.title, caption);
    QCOMPARE(seen.titleBar, caption);
    QVERIFY(seen.heldByRegistry);
    QCOMPARE(WindowRegistry::instance().placementMode(QStringLiteral("Action") + code), placement);
    QVERIFY(!WindowRegistry::instance().openWindow(QStringLiteral("Action") + code));
}

void TestWindowRegistry::everyRegisteredWindowIsListed()
{
    QStringList listed;
    for (const ExpectedWindow &w : kWindows)
        listed << QStringLiteral("Action") + QString::fromLatin1(w.code);
    QStringList registered = WindowRegistry::instance().windowActions();
    std::sort(listed.begin(), listed.end());
    std::sort(registered.begin(), registered.end());
    QCOMPARE(registered, listed);
}

void TestWindowRegistry::messageBoxesKeepTheProgramName()
{
    QString caption;
    QTimer::singleShot(0, this, [&caption] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        caption = box->windowTitle();
        box->accept();
    });
    ShowMess(QStringLiteral("已保存"), MessInformation);
    QCOMPARE(caption, QStringLiteral("Korrin物业管理软件(网络版)"));
}

VEL_DB_TEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
