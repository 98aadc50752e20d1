/*
 * Qt Test cases for an operator's permissions, read at login and applied to the main window. init
 * gives each test a new OperatorFixture and checks its database and configuration first, and
 * cleanup destroys it. A test adds operators with their granted codes and logs one in through the
 * fixture. It then either asks Session::current(), or builds a TFrmMain with its own
 * WindowRegistry, calls SetLimits, shows it, waits for its desktop and inspects actions, menu
 * items, desktop buttons and the menu bar. answerLogin queues the replies for a login dialog that
 * an action triggered afterwards opens.
 */
#include "access/rules/permissioncatalog.h"
#include "access/rules/session.h"
#include "access/tfrmoperlogin.h"
#include "app/rules/appconfig.h"
#include "app/datamodule.h"
#include "app/desktop.h"
#include "app/mainwindow.h"
#include "app/windowregistry.h"
#include "dbtestmain.h"
#include "operatorfixture.h"
#include "scriptedmessages.h"
#include "testdatabase.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

// The operator's permissions: read at login from OperLimit and Limits, and
// applied to the main window's actions, menu items, desktop buttons and menu
// groups.
class TestPermissions : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void catalogue();
    void grantsAreReadWithoutRegardToLetterCase();
    void removedCatalogueEntryIsWithdrawnAtNextLogin();
    void permissionsShowExactlyTheGrantedFunctions_data();
    void permissionsShowExactlyTheGrantedFunctions();
    void changeOfOperatorThroughMenu();

private:
    QStringList visibleMenuBar(TFrmMain &window) const;
    // Answers the next login dialog that opens with the name and password.
    void answerLogin(const QString &name, const QString &password);

    // A new fixture per test, made in init and destroyed in cleanup, so each test starts from a
    // fixture of its own.
    std::unique_ptr<OperatorFixture> m_fixture;
};

void TestPermissions::init()
{
    m_fixture = std::make_unique<OperatorFixture>();
    QVERIFY(m_fixture->databaseIsValid());
    QVERIFY(m_fixture->configLoaded());
}

void TestPermissions::cleanup()
{
    m_fixture.reset();
}

// Object names of the menu bar entries that are visible, in bar order; since hidden groups drop
// out, comparing with an expected list checks both which groups show and their order.
QStringList TestPermissions::visibleMenuBar(TFrmMain &window) const
{
    QStringList names;
    for (QAction *action : window.menuBar()->actions()) {
        if (action->isVisible())
            names.append(action->objectName());
    }
    return names;
}

void TestPermissions::answerLogin(const QString &name, const QString &password)
{
    // With zero delay the lambda runs at the next turn of the event loop, which is inside the
    // modal loop of the login dialog the caller opens next; answerLogin must therefore be called
    // before the action is triggered.
    QTimer::singleShot(0, this, [name, password] {
        auto *dialog = qobject_cast<TfrmOperLogin *>(QApplication::activeModalWidget());
        // QVERIFY returns only from the lambda: with no login dialog active, the failure is
        // recorded and nothing is answered.
        QVERIFY(dialog);
        dialog->findChild<QComboBox *>(QStringLiteral("cbbOperName"))->setEditText(name);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(password);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnOk")), Qt::LeftButton);
        // A wrong password leaves the dialog open: give up then.
        if (dialog->isVisible())
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
}

// The catalogue of the program and the seeded Limits table name the same 34 codes.
void TestPermissions::catalogue()
{
    // The program's catalogue holds 34 actions; the checks below tie the seeded Limits rows and
    // the grouping to that same count.
    QCOMPARE(PermissionCatalog::actions().size(), 34);
    QStringList seeded;
    QSqlQuery q(QStringLiteral("select F_code from Limits order by F_code"));
    while (q.next())
        seeded.append(q.value(0).toString());
    // Both lists are sorted before comparing, so their order does not matter, but every code and
    // every duplicate does.
    QStringList codes = PermissionCatalog::allCodes();
    codes.sort();
    QCOMPARE(seeded, codes);
    int grouped = 0;
    for (const ActionGroup &group : PermissionCatalog::groups()) {
        for (const QString &code : group.codes)
            QCOMPARE(code.left(1), group.name.mid(2, 1));
        grouped += int(group.codes.size());
    }
    // The group sizes must add up to the same 34 codes.
    QCOMPARE(grouped, 34);
}

// Operator names are written in varying letter case by different windows.
void TestPermissions::grantsAreReadWithoutRegardToLetterCase()
{
    // The operator gets no grants here; the one grant is inserted by hand under the name in
    // capitals and the login uses lower case, so a lookup that minded letter case would find
    // nothing.
    OperatorFixture::addOperator(QStringLiteral("Zhang"), {});
    QSqlQuery grant;
    QVERIFY(grant.prepare(QStringLiteral("insert into OperLimit(F_OperName, F_lmtName) "
                                         "select :name, F_name from Limits where F_code = :code")));
    grant.bindValue(QStringLiteral(":name"), QStringLiteral("ZHANG"));
    grant.bindValue(QStringLiteral(":code"), QStringLiteral("403"));
    QVERIFY2(grant.exec(), qPrintable(grant.lastError().text()));
    m_fixture->logIn(QStringLiteral("zhang"));
    QCOMPARE(Session::current().permittedCodes(), QSet<QString>{QStringLiteral("403")});
    // Matching names without regard to case must not make this operator an admin.
    QVERIFY(!Session::current().isAdmin());
}

void TestPermissions::removedCatalogueEntryIsWithdrawnAtNextLogin()
{
    OperatorFixture::addOperator(QStringLiteral("张三"), {"201", "304"});
    m_fixture->logIn(QStringLiteral("张三"));
    QCOMPARE(Session::current().permittedCodes(), (QSet<QString>{QStringLiteral("201"), QStringLiteral("304")}));
    QSqlQuery q;
    // Code 304 is taken out of the Limits table while the session is still live.
    QVERIFY(q.exec(QStringLiteral("delete from Limits where F_code = '304'")));
    // Still held until the next login.
    QVERIFY(Session::current().isPermitted(QStringLiteral("304")));
    // A new login reads the grants again against Limits, and the removed code drops out.
    m_fixture->logIn(QStringLiteral("张三"));
    QCOMPARE(Session::current().permittedCodes(), QSet<QString>{QStringLiteral("201")});
}

void TestPermissions::permissionsShowExactlyTheGrantedFunctions_data()
{
    // name is the login name, granted the codes given and expected visible, and groups the object
    // names of the visible menu bar entries in bar order.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<QStringList>("groups");

    // Entries every operator sees, whatever the grants, after the permission groups.
    const QStringList tail{QStringLiteral("vWindows"), QStringLiteral("nFz"), QStringLiteral("N41")};
    // By first digit, codes 104, 301, 309 and 502 fall in mi100, mi300 and mi500; mi200 and mi400
    // stay hidden, as none of their codes is granted.
    QTest::newRow("a few") << QStringLiteral("张三") << QStringList{"104", "301", "309", "502"}
                           << (QStringList{"mi100", "mi300", "mi500"} << tail);
    QTest::newRow("none") << QStringLiteral("李四") << QStringList() << tail;
    // Blanks and capitals around the admin name still make an admin, who sees every catalogue code
    // and all five groups.
    QTest::newRow("admin in any case") << QStringLiteral(" ADMIN ") << PermissionCatalog::allCodes()
                                       << (QStringList{"mi100", "mi200", "mi300", "mi400", "mi500"} << tail);
}

void TestPermissions::permissionsShowExactlyTheGrantedFunctions()
{
    QFETCH(QString, name);
    QFETCH(QStringList, granted);
    QFETCH(QStringList, groups);
    // An admin name gets no OperLimit rows; its permissions come from being admin.
    if (!Session::isAdminName(name))
        OperatorFixture::addOperator(name, granted);
    m_fixture->logIn(name);

    WindowRegistry registry;
    TFrmMain window(m_fixture->config(), &registry);
    window.setAutoBackupEnabled(false);
    window.SetLimits();
    window.show();
    // QTRY_VERIFY polls while processing events, as the desktop may exist only after the events
    // that showing the window posts have run.
    QTRY_VERIFY(window.desktop());
    TFrmBtnImage *desktop = window.desktop();

    // Each catalogue code is checked in three places, its action, its desktop button and its menu
    // item, and each must be visible exactly when the code was granted.
    for (const QString &code : PermissionCatalog::allCodes()) {
        const bool expected = granted.contains(code);
        QAction *action = window.action(code);
        QVERIFY(action);
        QCOMPARE(action->isVisible(), expected);
        // isHidden rather than isVisible, since the button may sit on a desktop tab that is not
        // the current one, where isVisible is false even for a shown button.
        QCOMPARE(!desktop->button(code)->isHidden(), expected);
        // The menu item, whether the action itself or a labelled item following it.
        const ActionInfo *info = PermissionCatalog::byCode(code);
        QMenu *menu = window.menu(info->group);
        bool itemVisible = false;
        for (QAction *item : menu->actions()) {
            // The loop keeps the last match, so when both the action and an item named mi plus its
            // action name are in the menu, the later one decides.
            if (item == action || item->objectName() == QStringLiteral("mi") + info->actionName())
                itemVisible = item->isVisible();
        }
        QCOMPARE(itemVisible, expected);
    }
    QCOMPARE(visibleMenuBar(window), groups);
    // The desktop keeps its tabs, even when they are empty.
    QCOMPARE(desktop->pages()->count(), 5);
    // Relogin and exit stay in "系统管理" for everyone who sees that group.
    QVERIFY(window.findChild<QAction *>(QStringLiteral("N43"))->isVisible());
    window.setConfirmExit(false);
}

void TestPermissions::changeOfOperatorThroughMenu()
{
    // This operator holds only code 201, so mi200 is the first visible group, and code 101 and
    // desktop button 506 are hidden.
    OperatorFixture::addOperator(QStringLiteral("李四"), {"201"}, QStringLiteral("pw"));
    m_fixture->logIn(QStringLiteral("李四"), QStringLiteral("pw"));
    WindowRegistry registry;
    TFrmMain window(m_fixture->config(), &registry);
    window.setAutoBackupEnabled(false);
    window.setConfirmExit(false);
    window.SetLimits();
    window.show();
    QTRY_VERIFY(window.desktop());
    QCOMPARE(visibleMenuBar(window).first(), QStringLiteral("mi200"));

    // A failed change keeps the operator and the permissions.
    ScriptedMessages messages;
    // Queued before the trigger, because triggering N43 opens the login dialog modally and returns
    // only after it closes.
    answerLogin(QStringLiteral("admin"), QStringLiteral("wrong"));
    window.findChild<QAction *>(QStringLiteral("N43"))->trigger();
    QCOMPARE(Session::current().currentOperator(), QStringLiteral("李四"));
    QVERIFY(!window.action(QStringLiteral("101"))->isVisible());
    // Status panel 2 shows the current operator after a leading blank.
    QCOMPARE(window.statusPanel(2)->text(), QStringLiteral(" 李四"));

    // An empty password for admin is accepted, as the checks below show the change to admin took
    // place.
    answerLogin(QStringLiteral("admin"), QString());
    window.findChild<QAction *>(QStringLiteral("N43"))->trigger();
    QCOMPARE(Session::current().currentOperator(), QStringLiteral("admin"));
    QVERIFY(window.action(QStringLiteral("101"))->isVisible());
    QVERIFY(!window.desktop()->button(QStringLiteral("506"))->isHidden());
    QCOMPARE(window.statusPanel(2)->text(), QStringLiteral(" admin"));

    // Changing back withdraws admin's extra permissions: each successful change replaces the shown
    // set instead of adding to it.
    answerLogin(QStringLiteral("李四"), QStringLiteral("pw"));
    window.findChild<QAction *>(QStringLiteral("N43"))->trigger();
    QVERIFY(!window.action(QStringLiteral("101"))->isVisible());
    QVERIFY(window.desktop()->button(QStringLiteral("506"))->isHidden());
    QVERIFY(!window.desktop()->button(QStringLiteral("201"))->isHidden());
}


VEL_DB_TEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
