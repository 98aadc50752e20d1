// Operators and their permissions as the operator list, the operator dialog
// and the password dialog keep them: what a new operator sees at login, when
// a withdrawn permission stops working, passwords stored exactly as typed,
// and no success message or half-written operator after a failed write.

#include "access/rules/loginrules.h"
#include "access/rules/operatorrules.h"
#include "access/rules/permissioncatalog.h"
#include "access/rules/session.h"
#include "access/tfrmlimitgl.h"
#include "access/tfrmmodpass.h"
#include "access/tfrmopergl.h"
#include "app/datamodule.h"
#include "app/mainwindow.h"
#include "app/rules/passwordcodec.h"
#include "dbtestmain.h"
#include "operatorfixture.h"
#include "otherclient.h"
#include "scriptedmessages.h"
#include "testdatabase.h"
#include "typing.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

namespace {

// The permission names of codes, as the dialog lists them.
QStringList permissionNamesOf(const QStringList &codes)
{
    // Codes with no row in Limits are skipped silently, so the result can be shorter than the
    // input. The order follows the input.
    QStringList names;
    for (const QString &code : codes) {
        QSqlQuery q;
        q.prepare(QStringLiteral("select F_name from Limits where F_code = :c"));
        q.bindValue(QStringLiteral(":c"), code);
        if (q.exec() && q.next())
            names << q.value(0).toString();
    }
    return names;
}

// Items are matched by their displayed text, so this depends on permissionNamesOf giving the same
// names as the list. Names the list lacks change nothing, and passing false unticks.
void tick(TFrmLimitGl &dialog, const QStringList &names, bool ticked = true)
{
    auto *list = dialog.findChild<QListWidget *>(QStringLiteral("clbOperLimt"));
    for (int i = 0; i < list->count(); ++i) {
        if (names.contains(list->item(i)->text()))
            list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// Sets the texts directly, with no key events, unlike typeText.
void type(TFrmLimitGl &dialog, const QString &name, const QString &password, const QString &repetition)
{
    dialog.findChild<QComboBox *>(QStringLiteral("cbbName"))->setEditText(name);
    dialog.findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->setText(password);
    dialog.findChild<QLineEdit *>(QStringLiteral("edtRepPass"))->setText(repetition);
}

QString storedAreaList(const QString &name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("select F_XQflag, F_XQname from OperList where F_Name = :n"));
    q.bindValue(QStringLiteral(":n"), name);
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    return q.value(0).toString() + QLatin1Char('|')
           + (q.value(1).isNull() ? QStringLiteral("<null>") : q.value(1).toString());
}

// A house row with a room code and an area name. An empty area name is allowed.
void addHouse(const QString &room, const QString &area)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("insert into T_FCinfo(F_code, F_XQname) values(:r, :a)"));
    q.bindValue(QStringLiteral(":r"), room);
    q.bindValue(QStringLiteral(":a"), area);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

// The session's clause is appended after "where (1=1)", so an empty clause leaves every house
// selected. The clause's values are bound after prepare. Ordering by code keeps the comparisons
// stable, and a failed query yields an empty list.
QStringList visibleHouses()
{
    QSqlQuery q;
    q.prepare(QStringLiteral("select F_code from T_FCinfo where (1=1) ") + Session::current().areaScopeClause()
              + QStringLiteral(" order by F_code"));
    Session::current().areaScope().bindTo(q);
    QStringList rooms;
    if (q.exec()) {
        while (q.next())
            rooms << q.value(0).toString();
    }
    return rooms;
}

QString storedPassword(const QString &name)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("select F_PassWord from OperList where F_Name = :n"));
    q.bindValue(QStringLiteral(":n"), name);
    return q.exec() && q.next() ? GetPass(q.value(0).toString()) : QStringLiteral("<none>");
}

// Returns -1 when the query fails, so a failure cannot pass for a count of zero.
int count(const QString &sql)
{
    QSqlQuery q;
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Makes every write of a table fail, as a broken connection or a refusing
// server would.
void refuseWrites(const QString &table, const QString &event)
{
    // SQLite raises the error inside the trigger body. The other engine needs a plpgsql function
    // that the trigger calls for each row. Each trigger name carries the table name.
    QSqlQuery q;
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        QVERIFY2(q.exec(QStringLiteral("create trigger refuse_%1 before %2 on %1 begin select raise(abort, 'refused'); end")
                            .arg(table, event)),
                 qPrintable(q.lastError().text()));
    } else {
        QVERIFY(q.exec(QStringLiteral("create function refuse_write() returns trigger language plpgsql as "
                                      "$$ begin raise exception 'refused'; end $$")));
        QVERIFY2(q.exec(QStringLiteral("create trigger refuse_%1 before %2 on %1 for each row execute function refuse_write()")
                            .arg(table, event)),
                 qPrintable(q.lastError().text()));
    }
}

}  // namespace

class TestOperators : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newOperatorSeesOnlyGrantedFunctionsAndArea();
    void withdrawnPermissionTakesEffectAtNextLogin();
    void passwordIsStoredAsTyped_data();
    void passwordIsStoredAsTyped();
    void dialogRefusals_data();
    void dialogRefusals();
    void newOperatorsOneAfterAnother();
    void aNameSavedMeanwhileIsTaken();
    void operatorAndPermissionsAreWrittenTogether();
    void superUserIsProtectedAndAloneChangesOthers();
    void typedAreaListIsReadOrRefused_data();
    void typedAreaListIsReadOrRefused();
    void superUserKeepsItsNameInTheRule();
    void ownPasswordChange_data();
    void ownPasswordChange();
    void failedPasswordChangeSaysSo();

private:
    // Recreated by init for every test and reset by cleanup, so each test starts from a new
    // database and session.
    std::unique_ptr<OperatorFixture> m_fixture;
};

void TestOperators::init()
{
    m_fixture = std::make_unique<OperatorFixture>();
    QVERIFY(m_fixture->databaseIsValid());
    // Every test starts as admin. Tests that need another operator log in again.
    m_fixture->logIn(QStringLiteral("admin"));
}

void TestOperators::cleanup()
{
    m_fixture.reset();
}

// Three houses: one inside the chosen area, one outside it, and one with no area at all.
void TestOperators::newOperatorSeesOnlyGrantedFunctionsAndArea()
{
    addHouse(QStringLiteral("A-101"), QStringLiteral("东区"));
    addHouse(QStringLiteral("B-101"), QStringLiteral("西区"));
    addHouse(QStringLiteral("C-000"), QString());

    ScriptedMessages messages;
    TFrmLimitGl dialog(OperatorRules::New);
    // The blanks around the name are trimmed on save, since the operator later logs in under the
    // bare name.
    type(dialog, QStringLiteral("  张三 "), QStringLiteral("pw"), QStringLiteral("pw"));
    tick(dialog, permissionNamesOf({QStringLiteral("301"), QStringLiteral("401")}));
    dialog.findChild<QRadioButton *>(QStringLiteral("rbSomeAreas"))->click();
    dialog.findChild<QLineEdit *>(QStringLiteral("edtXQname"))->setText(QStringLiteral("'东区'"));
    // On failure, the captured messages are shown in the failure output.
    QVERIFY2(dialog.save(), qPrintable(messages.texts().join(QLatin1Char('|'))));
    QVERIFY(messages.texts().isEmpty());

    m_fixture->logIn(QStringLiteral("张三"), QStringLiteral("pw"));
    TFrmMain window(m_fixture->config());
    // SetLimits hides the menu actions the new operator was not granted. Only the two ticked codes
    // remain visible.
    window.SetLimits();
    QStringList visible;
    for (const QString &code : PermissionCatalog::allCodes())
        if (window.action(code)->isVisible())
            visible << code;
    QCOMPARE(visible, (QStringList{QStringLiteral("301"), QStringLiteral("401")}));
    // The house outside the area is hidden, while the house with no area stays visible to the
    // restricted operator.
    QCOMPARE(visibleHouses(), (QStringList{QStringLiteral("A-101"), QStringLiteral("C-000")}));
}

void TestOperators::withdrawnPermissionTakesEffectAtNextLogin()
{
    OperatorFixture::addOperator(QStringLiteral("李四"), {QStringLiteral("301"), QStringLiteral("304")});
    m_fixture->logIn(QStringLiteral("李四"));
    QVERIFY(Session::current().isPermitted(QStringLiteral("304")));

    {
        ScriptedMessages messages;
        TFrmLimitGl dialog(OperatorRules::Change, OperatorRules::idOf(QStringLiteral("李四")));
        tick(dialog, permissionNamesOf({QStringLiteral("304")}), false);
        // Unticks only the one code, so the other granted code must survive the save.
        QVERIFY(dialog.save());
    }
    // The logged-in operator keeps what was read at his login.
    QVERIFY(Session::current().isPermitted(QStringLiteral("304")));
    m_fixture->logIn(QStringLiteral("李四"));
    QVERIFY(!Session::current().isPermitted(QStringLiteral("304")));
    QVERIFY(Session::current().isPermitted(QStringLiteral("301")));
}

void TestOperators::passwordIsStoredAsTyped_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("wrong");
    QTest::newRow("leading blanks") << QStringLiteral("  abc") << QStringLiteral("abc");
    QTest::newRow("trailing blank") << QStringLiteral("abc ") << QStringLiteral("abc");
    QTest::newRow("blanks only") << QStringLiteral("   ") << QString();
    QTest::newRow("letter case") << QStringLiteral("AbC") << QStringLiteral("abc");
}

// Each row's wrong value is the password trimmed or in another case. For blanks only, it is the
// empty string. Storage, the change dialog and login must all keep the blanks and the case.
void TestOperators::passwordIsStoredAsTyped()
{
    QFETCH(QString, password);
    QFETCH(QString, wrong);
    ScriptedMessages messages;
    TFrmLimitGl dialog(OperatorRules::New);
    type(dialog, QStringLiteral("王五"), password, password);
    QVERIFY(dialog.save());
    QCOMPARE(storedPassword(QStringLiteral("王五")), password);

    // The change dialog shows the password as stored, blanks included.
    TFrmLimitGl change(OperatorRules::Change, OperatorRules::idOf(QStringLiteral("王五")));
    QCOMPARE(change.findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->text(), password);

    // In change-of-operator mode a wrong password gives Stay, and the right one then logs in.
    LoginRules login(LoginRules::ChangeOperator);
    QCOMPARE(login.confirm(QStringLiteral("王五"), wrong).result, LoginRules::Result::Stay);
    QCOMPARE(login.confirm(QStringLiteral("王五"), password).result, LoginRules::Result::LoggedIn);
}

void TestOperators::dialogRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("repetition");
    QTest::addColumn<QString>("message");
    // The rows cover a name of blanks, a repetition that differs only by a trailing blank, and a
    // duplicate of admin in capitals, which shows the duplicate check ignores letter case.
    QTest::newRow("empty name") << QStringLiteral("   ") << QString() << QString() << QStringLiteral("操作员名称不能为空！");
    QTest::newRow("repetition differs by a blank")
        << QStringLiteral("赵六") << QStringLiteral("pw ") << QStringLiteral("pw") << QStringLiteral("验正码不正确，请重新确认输入！");
    QTest::newRow("duplicate in another letter case")
        << QStringLiteral("ADMIN") << QString() << QString() << QStringLiteral("操作员名称重复，请重新输入！");
}

void TestOperators::dialogRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, password);
    QFETCH(QString, repetition);
    QFETCH(QString, message);
    ScriptedMessages messages;
    // Counting before and after shows that a refused save writes no row.
    const int before = count(QStringLiteral("select count(*) from OperList"));
    TFrmLimitGl dialog(OperatorRules::New);
    type(dialog, name, password, repetition);
    QVERIFY(!dialog.save());
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(count(QStringLiteral("select count(*) from OperList")), before);
}

void TestOperators::newOperatorsOneAfterAnother()
{
    ScriptedMessages messages;
    TfrmOperGl list;
    // The list is the parent, and saved must be emitted once for each successful save.
    TFrmLimitGl dialog(OperatorRules::New, 0, &list);
    QSignalSpy saved(&dialog, &TFrmLimitGl::saved);
    type(dialog, QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("1"));
    QVERIFY(dialog.save());
    // The dialog stays open and empty for the next one.
    QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("cbbName"))->currentText(), QString());
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtPassWord"))->text(), QString());
    type(dialog, QStringLiteral("乙"), QString(), QString());
    QVERIFY(dialog.save());
    QCOMPARE(saved.count(), 2);
    // With no area chosen, the list is stored as an empty string, not NULL.
    QCOMPARE(count(QStringLiteral("select count(*) from OperList where F_Name in ('甲', '乙') and F_XQname = ''")), 2);
}

// Another workstation saves the same name first: this save waits for its
// lock and then reads the name as taken.
void TestOperators::aNameSavedMeanwhileIsTaken()
{
    const auto other = OtherClient::winsTheLock(m_fixture->settings(), QStringLiteral("OperList"), [](QSqlDatabase db) {
        QSqlQuery q(db);
        return q.exec(QStringLiteral("insert into OperList(F_Name, F_PassWord) values('丙', '')"));
    });
    // Saved through OperatorRules without the dialog, with an empty password as the repetition.
    OperatorRecord record;
    record.name = QStringLiteral("丙");
    const OperatorRules::Verdict verdict = OperatorRules::save(OperatorRules::New, &record, QString());
    QVERIFY(!verdict.ok);
    QCOMPARE(verdict.message, QStringLiteral("操作员名称重复，请重新输入！"));
    // Exactly one row: the other client's insert stands and this save added nothing.
    QCOMPARE(count(QStringLiteral("select count(*) from OperList where F_Name = '丙'")), 1);
}

void TestOperators::operatorAndPermissionsAreWrittenTogether()
{
    // Only the OperLimit insert fails. The operator row must still be missing afterwards, so the
    // operator and its permissions are written as one unit.
    refuseWrites(QStringLiteral("OperLimit"), QStringLiteral("insert"));
    ScriptedMessages messages;
    TFrmLimitGl dialog(OperatorRules::New);
    type(dialog, QStringLiteral("孙七"), QString(), QString());
    tick(dialog, permissionNamesOf({QStringLiteral("301")}));
    QVERIFY(!dialog.save());
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存失败，请检测数据库连接！")});
    QCOMPARE(count(QStringLiteral("select count(*) from OperList where F_Name = '孙七'")), 0);
}

void TestOperators::superUserIsProtectedAndAloneChangesOthers()
{
    OperatorFixture::addOperator(QStringLiteral("周八"), {QStringLiteral("103")});
    {
        // Answers yes to any confirmation question, so the deletion of the ordinary operator goes
        // ahead.
        ScriptedMessages messages(AnswerYes);
        TfrmOperGl list;
        QVERIFY(list.findChild<QPushButton *>(QStringLiteral("btnEdit"))->isEnabled());
        // Selects the admin row by name. Both editing and deleting it are refused, each with its
        // own message, and the row remains.
        list.refresh(QStringLiteral("admin"));
        list.editOperator();
        list.deleteOperator();
        QCOMPARE(messages.texts(), (QStringList{QStringLiteral("此用户为系统默认用户，不能修改和编辑！"),
                                                QStringLiteral("此用户为系统默认用户，不能删除！")}));
        QCOMPARE(count(QStringLiteral("select count(*) from OperList where F_Name = 'admin'")), 1);
        list.refresh(QStringLiteral("周八"));
        // Cleared so that only the confirmation question for the next delete is compared.
        messages.clear();
        list.deleteOperator();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("真的要删除当前操作员 \"周八\" 吗？")});
        QCOMPARE(count(QStringLiteral("select count(*) from OperList where F_Name = '周八'")), 0);
    }
    OperatorFixture::addOperator(QStringLiteral("吴九"), {QStringLiteral("103")});
    // A non-admin operator with code 103 can open the list and use Button1, but the edit and
    // delete buttons are disabled.
    m_fixture->logIn(QStringLiteral("吴九"));
    TfrmOperGl list;
    QVERIFY(list.findChild<QPushButton *>(QStringLiteral("Button1"))->isEnabled());
    QVERIFY(!list.findChild<QPushButton *>(QStringLiteral("btnEdit"))->isEnabled());
    QVERIFY(!list.findChild<QPushButton *>(QStringLiteral("btnDel"))->isEnabled());
}

void TestOperators::typedAreaListIsReadOrRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");         // F_XQflag|F_XQname; <none>: refused
    QTest::addColumn<QStringList>("visible");    // the houses he sees at login
    const QString unreadable = QStringLiteral("<none>");
    // Full-width commas are accepted, blanks inside the quotes are trimmed and repeats are
    // dropped. A doubled quote stays in the stored form. An empty entry stores flag 1 with an
    // empty list, which leaves only the house with no area visible.
    QTest::newRow("full-width comma, blanks and a repeat")
        << QStringLiteral(" '东区' ， ' 西区 ','东区'") << QStringLiteral("1|'东区','西区'")
        << QStringList{"A-101", "B-101", "C-000"};
    QTest::newRow("a quote in a name") << QStringLiteral("'O''Brien'") << QStringLiteral("1|'O''Brien'")
                                       << QStringList{"C-000", "D-101"};
    QTest::newRow("nothing") << QString() << QStringLiteral("1|") << QStringList{"C-000"};
    // Refused forms: names without quotes, an unclosed quote, text after the closing quote, and
    // names separated only by blanks.
    QTest::newRow("names without quotes") << QStringLiteral("东区,西区") << unreadable << QStringList();
    QTest::newRow("a quote left open") << QStringLiteral("'东区','西区") << unreadable << QStringList();
    QTest::newRow("text after a name") << QStringLiteral("'东区')) or (1=1") << unreadable << QStringList();
    QTest::newRow("names apart by blanks") << QStringLiteral("'东区' '西区'") << unreadable << QStringList();
}

void TestOperators::typedAreaListIsReadOrRefused()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QStringList, visible);
    addHouse(QStringLiteral("A-101"), QStringLiteral("东区"));
    addHouse(QStringLiteral("B-101"), QStringLiteral("西区"));
    addHouse(QStringLiteral("C-000"), QString());
    addHouse(QStringLiteral("D-101"), QStringLiteral("O'Brien"));

    ScriptedMessages messages;
    TFrmLimitGl dialog(OperatorRules::New);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    type(dialog, QStringLiteral("冯二"), QString(), QString());
    // The area box is typed into only after the some-areas option is chosen, so the test checks
    // that the box has become visible.
    QTest::mouseClick(dialog.findChild<QRadioButton *>(QStringLiteral("rbSomeAreas")), Qt::LeftButton);
    auto *areas = dialog.findChild<QLineEdit *>(QStringLiteral("edtXQname"));
    QVERIFY(areas->isVisible());
    areas->setFocus();
    typeText(areas, typed);
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(storedAreaList(QStringLiteral("冯二")), stored);
    // On a refusal, the information message appears, focus returns to the area box with the typed
    // text intact, and no row is written.
    if (stored == QLatin1String("<none>")) {
        QCOMPARE(messages.texts(), QStringList{QStringLiteral(
                                       "“显示 部分 小区”的小区名称列表无法识别，请按 '小区一','小区二' "
                                       "的格式输入，或点“...”按钮选择！")});
        QCOMPARE(messages.last().kind, int(MessInformation));
        QCOMPARE(dialog.focusWidget(), areas);
        QCOMPARE(areas->text(), typed);
        return;
    }
    QCOMPARE(messages.texts(), QStringList());
    m_fixture->logIn(QStringLiteral("冯二"));
    QCOMPARE(visibleHouses(), visible);
}

void TestOperators::superUserKeepsItsNameInTheRule()
{
    const int admin = OperatorRules::idOf(QStringLiteral("admin"));
    QVERIFY(admin > 0);
    OperatorRecord record;
    QVERIFY(OperatorRules::load(admin, &record));
    record.name = QStringLiteral("boss");
    // The stored password is passed as the repetition, so only the protected name can cause the
    // refusal. The verdict also names cbbName as the field to focus.
    const OperatorRules::Verdict verdict = OperatorRules::save(OperatorRules::Change, &record, record.password);
    QVERIFY(!verdict.ok);
    QCOMPARE(verdict.message, QStringLiteral("此用户为系统默认用户，不能修改和编辑！"));
    QCOMPARE(verdict.focus, QStringLiteral("cbbName"));

    // The operator dialog over that row, reached without the list, says the same.
    ScriptedMessages messages;
    // Renaming admin through the dialog is refused just as it is through the rules. Neither new
    // name reaches the table.
    TFrmLimitGl dialog(OperatorRules::Change, admin);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QComboBox *name = dialog.findChild<QComboBox *>(QStringLiteral("cbbName"));
    name->lineEdit()->selectAll();
    QTest::keyClicks(name->lineEdit(), QStringLiteral("root"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnSave")), Qt::LeftButton);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("此用户为系统默认用户，不能修改和编辑！")});
    QCOMPARE(count(QStringLiteral("select count(*) from OperList where F_Name = 'admin'")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from OperList where F_Name in ('boss', 'root')")), 0);
}

void TestOperators::ownPasswordChange_data()
{
    QTest::addColumn<QString>("oldPassword");
    QTest::addColumn<QString>("newPassword");
    QTest::addColumn<QString>("repetition");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("stored");
    // The old password is compared exactly, so "old " is refused. The new password is stored with
    // its leading blanks. A repetition that differs only by blanks is refused.
    QTest::newRow("changed") << QStringLiteral("old") << QStringLiteral("  new") << QStringLiteral("  new")
                             << QStringLiteral("更改口令成功！") << QStringLiteral("  new");
    QTest::newRow("wrong old password") << QStringLiteral("old ") << QStringLiteral("new") << QStringLiteral("new")
                                        << QStringLiteral("旧口令输入错误，不能更改！") << QStringLiteral("old");
    // A repetition without the blanks would store a password nobody typed twice.
    QTest::newRow("repetition differs by blanks") << QStringLiteral("old") << QStringLiteral("new ") << QStringLiteral("new")
                                                  << QStringLiteral("新口令错误，不能更改！") << QStringLiteral("old");
}

void TestOperators::ownPasswordChange()
{
    QFETCH(QString, oldPassword);
    QFETCH(QString, newPassword);
    QFETCH(QString, repetition);
    QFETCH(QString, message);
    QFETCH(QString, stored);
    OperatorFixture::addOperator(QStringLiteral("郑十"), {}, QStringLiteral("old"));
    m_fixture->logIn(QStringLiteral("郑十"), QStringLiteral("old"));

    ScriptedMessages messages;
    TfrmModPass dialog;
    dialog.findChild<QLineEdit *>(QStringLiteral("edtOldPass"))->setText(oldPassword);
    dialog.findChild<QLineEdit *>(QStringLiteral("edtNewPass"))->setText(newPassword);
    dialog.findChild<QLineEdit *>(QStringLiteral("edtAdjustPass"))->setText(repetition);
    dialog.findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(storedPassword(QStringLiteral("郑十")), stored);
    // The test expects the dialog to end as Accepted in every row, refusals included.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestOperators::failedPasswordChangeSaysSo()
{
    OperatorFixture::addOperator(QStringLiteral("钱一"), {}, QStringLiteral("old"));
    m_fixture->logIn(QStringLiteral("钱一"), QStringLiteral("old"));
    // Every update of OperList now fails, so the password change cannot be written.
    refuseWrites(QStringLiteral("OperList"), QStringLiteral("update"));
    ScriptedMessages messages;
    const OperatorRules::Verdict verdict =
        OperatorRules::changeOwnPassword(QStringLiteral("钱一"), QStringLiteral("old"), QStringLiteral("new"),
                                         QStringLiteral("new"));
    QVERIFY(!verdict.ok);
    // The message must not contain the word that the success message in ownPasswordChange
    // contains, and the stored password stays the old one.
    QVERIFY(!verdict.message.contains(QStringLiteral("成功")));
    QCOMPARE(storedPassword(QStringLiteral("钱一")), QStringLiteral("old"));
}

VEL_DB_TEST_MAIN(TestOperators)
#include "tst_operators.moc"
