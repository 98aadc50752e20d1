/*
 * Tests the query-first statistics window built from a StatisticsWindowDef. cleaningQuery
 * describes a window over T_BJinfo, addCleaning seeds rows on the default connection, and codes
 * reads the grid back as a list of F_code values. Each test opens the window and sets criterion
 * widgets found by object name. It then runs the query through tbQuery, query() or Ctrl+Q, and
 * compares the grid, the toolbar, the status panel or the calls recorded by RecordedReports. The
 * last test logs an operator into Session, and a scope guard clears the session again.
 */
#include "access/rules/areascope.h"
#include "access/rules/session.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/statisticswindow.h"
#include "app/recordmanager/statuspanels.h"
#include "dbtestmain.h"
#include "recordmanagerfixture.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace fixture;

// The query-first variant: empty until "查询", criteria switched on by their
// tick boxes, the toolbar rule and the printed date range.
class TestStatisticsWindow : public QObject {
    Q_OBJECT

private slots:
    void opensEmptyWithTheToolbarOff();
    void criteria_data();
    void criteria();
    void keysAndPrinting();
    void dropDownCriteriaFillOnEntry();

private:
    // The last field of each date criterion names the tick box (cbFrom, cbTo) that switches it on.
    // The code criterion matches by prefix and the employee one by substring, which criteria()
    // relies on. The second report has no name; keysAndPrinting shows that its menu item prints
    // the grid instead of a named report.
    static StatisticsWindowDef cleaningQuery()
    {
        StatisticsWindowDef d;
        d.className = QStringLiteral("TfrmTestBJTJ");
        d.caption = QStringLiteral("保洁统计");
        d.table = QStringLiteral("T_BJinfo");
        d.columns = {{QStringLiteral("F_code"), QStringLiteral("编号")},
                     {QStringLiteral("F_date"), QStringLiteral("日期")},
                     {QStringLiteral("F_FZRemp"), QStringLiteral("负责人")}};
        d.criteria = {
            {CriterionDef::DateFrom, QStringLiteral("自"), QStringLiteral("F_date"), QStringLiteral("dtpFrom"),
             ClauseBuilder::Match::Contains, {}, QStringLiteral("cbFrom")},
            {CriterionDef::DateTo, QStringLiteral("至"), QStringLiteral("F_date"), QStringLiteral("dtpTo"),
             ClauseBuilder::Match::Contains, {}, QStringLiteral("cbTo")},
            {CriterionDef::Text, QStringLiteral("编号："), QStringLiteral("F_code"), QStringLiteral("edtCode"),
             ClauseBuilder::Match::Prefix},
            {CriterionDef::Text, QStringLiteral("负责人："), QStringLiteral("F_FZRemp"), QStringLiteral("edtEmp"),
             ClauseBuilder::Match::Contains},
            {CriterionDef::CodeList, QStringLiteral("类型："), QStringLiteral("F_type"), QStringLiteral("cbbType"),
             ClauseBuilder::Match::Contains, QStringLiteral("bjtype")},
        };
        d.reports = {{QStringLiteral("打印格式一"), QStringLiteral("frTestBJTJ")},
                     {QStringLiteral("打印格式二"), QString()}};
        d.exportTitle = QStringLiteral("保洁统计");
        return d;
    }

    // QSqlQuery built without a database runs on the default connection. A failed QVERIFY2 here
    // returns from this helper only, so the calling test carries on after the failure is recorded.
    static void addCleaning(const QString &code, const QDate &date, const QString &emp, const QString &type)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("insert into T_BJinfo (F_code, F_date, F_FZRemp, F_type) values (:c, :d, :e, :t)"));
        q.bindValue(QStringLiteral(":c"), code);
        q.bindValue(QStringLiteral(":d"), date);
        q.bindValue(QStringLiteral(":e"), emp);
        q.bindValue(QStringLiteral(":t"), type);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }

    // Reads the rows in grid order, so each comparison also checks the order of the rows.
    static QStringList codes(const StatisticsWindow &w)
    {
        QStringList out;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            out << w.grid()->value(r, QStringLiteral("F_code")).toString();
        return out;
    }
};

// Although a row exists, the window starts with no records, and only tbQuery and tbExit are
// enabled. The date edits start at the first of the current month and at today. After tbQuery the
// rest of the toolbar turns on, the row appears, and status panel 3 shows the count.
void TestStatisticsWindow::opensEmptyWithTheToolbarOff()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addCleaning(QStringLiteral("000001"), QDate::currentDate(), QStringLiteral("a"), QString());
    StatisticsWindow w(cleaningQuery());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.recordCount(), 0);
    for (const char *name : {"tbFirst", "tbPrior", "tbNext", "tbLast", "tbPrint", "tbSet", "tbExpert"})
        QVERIFY2(!enabled(&w, name), name);
    QVERIFY(enabled(&w, "tbQuery"));
    QVERIFY(enabled(&w, "tbExit"));
    const QDate today = QDate::currentDate();
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpFrom"))->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(w.findChild<QDateEdit *>(QStringLiteral("dtpTo"))->date(), today);

    click(&w, "tbQuery");
    for (const char *name : {"tbFirst", "tbPrior", "tbNext", "tbLast", "tbPrint", "tbSet", "tbExpert"})
        QVERIFY2(enabled(&w, name), name);
    QCOMPARE(codes(w), QStringList{"000001"});
    QCOMPARE(w.statusPanels()->panelText(3), QStringLiteral("记录数/1"));
}

// Rows are dated 2024-01-31, 02-01, 02-29 and 03-01, and the bounds are set to 02-01 and 02-29.
// The cases show that both bounds are inclusive and that an unticked bound is ignored. "3" finds
// nothing because codes match only at the start. A search text with a percent sign still finds
// "55%组". The type drop-down matches on its edit text.
void TestStatisticsWindow::criteria_data()
{
    QTest::addColumn<bool>("fromTicked");
    QTest::addColumn<bool>("toTicked");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("emp");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("expected");
    const QStringList all{"000001", "000002", "000003", "000004"};
    QTest::newRow("nothing ticked") << false << false << "" << "" << "" << all;
    QTest::newRow("from") << true << false << "" << "" << "" << QStringList{"000002", "000003", "000004"};
    QTest::newRow("to") << false << true << "" << "" << "" << QStringList{"000001", "000002", "000003"};
    QTest::newRow("between") << true << true << "" << "" << "" << QStringList{"000002", "000003"};
    QTest::newRow("code prefix") << false << false << "000003" << "" << "" << QStringList{"000003"};
    QTest::newRow("code is no contains") << false << false << "3" << "" << "" << QStringList{};
    QTest::newRow("employee contains, with a percent sign") << false << false << "" << "5%" << ""
                                                            << QStringList{"000004"};
    QTest::newRow("type") << false << false << "" << "" << "绿化" << QStringList{"000002"};
}

// Widgets are set after the window is shown, and query() is called directly instead of through the
// toolbar.
void TestStatisticsWindow::criteria()
{
    QFETCH(bool, fromTicked);
    QFETCH(bool, toTicked);
    QFETCH(QString, code);
    QFETCH(QString, emp);
    QFETCH(QString, type);
    QFETCH(QStringList, expected);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addCleaning(QStringLiteral("000001"), QDate(2024, 1, 31), QStringLiteral("王五"), QStringLiteral("保洁"));
    addCleaning(QStringLiteral("000002"), QDate(2024, 2, 1), QStringLiteral("李四"), QStringLiteral("绿化"));
    addCleaning(QStringLiteral("000003"), QDate(2024, 2, 29), QStringLiteral("张三"), QStringLiteral("保洁"));
    addCleaning(QStringLiteral("000004"), QDate(2024, 3, 1), QStringLiteral("55%组"), QStringLiteral("保洁"));
    StatisticsWindow w(cleaningQuery());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QDateEdit *>(QStringLiteral("dtpFrom"))->setDate(QDate(2024, 2, 1));
    w.findChild<QDateEdit *>(QStringLiteral("dtpTo"))->setDate(QDate(2024, 2, 29));
    w.findChild<QCheckBox *>(QStringLiteral("cbFrom"))->setChecked(fromTicked);
    w.findChild<QCheckBox *>(QStringLiteral("cbTo"))->setChecked(toTicked);
    w.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(code);
    w.findChild<QLineEdit *>(QStringLiteral("edtEmp"))->setText(emp);
    w.findChild<QComboBox *>(QStringLiteral("cbbType"))->setEditText(type);
    w.query();
    QCOMPARE(codes(w), expected);
}

// Ctrl+Q in a criterion field runs the query. tbPrint prints the first named report, tbPrintItem2
// the unnamed one as a grid, and tbExpert exports, and RecordedReports keeps the three calls in
// that order. Only the from bound is ticked, so the range text ends with the wording used when
// there is no to bound. The grid print gets that range as its header and "date" as its footer.
// Escape closes the window without showing any message.
void TestStatisticsWindow::keysAndPrinting()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    RecordedReports reports;
    addCleaning(QStringLiteral("000001"), QDate(2024, 1, 31), QStringLiteral("a"), QString());
    StatisticsWindow w(cleaningQuery());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.findChild<QDateEdit *>(QStringLiteral("dtpFrom"))->setDate(QDate(2024, 1, 1));
    w.findChild<QCheckBox *>(QStringLiteral("cbFrom"))->setChecked(true);
    auto *emp = w.findChild<QLineEdit *>(QStringLiteral("edtEmp"));
    emp->setFocus();
    QTest::keyClick(emp, Qt::Key_Q, Qt::ControlModifier);
    QCOMPARE(codes(w), QStringList{"000001"});

    click(&w, "tbPrint");
    w.findChild<QAction *>(QStringLiteral("tbPrintItem2"))->trigger();
    click(&w, "tbExpert");
    QCOMPARE(reports.calls.size(), 3);
    const QString range = QStringLiteral("统计日期：自 2024-01-01 至 记帐最后一天");
    QCOMPARE(reports.calls.at(0).name, QStringLiteral("frTestBJTJ"));
    QCOMPARE(reports.calls.at(0).variables.value(QStringLiteral("memDate")).toString(), range);
    QCOMPARE(reports.calls.at(1).what, QStringLiteral("grid"));
    QCOMPARE(reports.calls.at(1).name, QStringLiteral("保洁统计"));
    QCOMPARE(reports.calls.at(1).variables.value(QStringLiteral("header")).toString(), range);
    QCOMPARE(reports.calls.at(1).variables.value(QStringLiteral("footer")).toString(), QStringLiteral("date"));
    QCOMPARE(reports.calls.at(2).what, QStringLiteral("export"));

    QTest::keyClick(emp, Qt::Key_Escape);
    QVERIFY(!w.isVisible());
    QCOMPARE(messages.count(), 0);
}

// Stores two areas and an operator "clerk" whose area list holds only the second one, then logs
// that operator in. The scope guard clears the session however the test ends, including on a
// failed check.
void TestStatisticsWindow::dropDownCriteriaFillOnEntry()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addCleaning(QStringLiteral("000001"), QDate(2024, 1, 31), QStringLiteral("王五"), QStringLiteral("保洁"));
    addCleaning(QStringLiteral("000002"), QDate(2024, 2, 1), QStringLiteral("李四"), QStringLiteral("绿化"));
    QSqlQuery q;
    for (const QString &area : {QStringLiteral("阳光小区"), QStringLiteral("月亮小区")}) {
        q.prepare(QStringLiteral("insert into T_XQinfo (F_code, F_name) values (:c, :n)"));
        q.bindValue(QStringLiteral(":c"), area == QStringLiteral("阳光小区") ? QStringLiteral("001") : QStringLiteral("002"));
        q.bindValue(QStringLiteral(":n"), area);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    q.prepare(QStringLiteral("insert into OperList (F_Name, F_Flag, F_XQflag, F_XQname) values ('clerk', :admin, :scoped, :areas)"));
    q.bindValue(QStringLiteral(":admin"), 0);
    q.bindValue(QStringLiteral(":scoped"), 1);
    q.bindValue(QStringLiteral(":areas"), AreaScope::formatList({QStringLiteral("月亮小区")}));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    Session::current().logIn(QStringLiteral("clerk"));
    const auto leave = qScopeGuard([] { Session::current().clear(); });

    StatisticsWindowDef def = cleaningQuery();
    CriterionDef emp{CriterionDef::Lookup, QStringLiteral("负责人："), QStringLiteral("F_FZRemp"),
                     QStringLiteral("cbbEmp"), ClauseBuilder::Match::Prefix};
    emp.source = QStringLiteral("select distinct F_FZRemp from T_BJinfo order by F_FZRemp");
    CriterionDef area{CriterionDef::Area, QStringLiteral("小区："), QStringLiteral("F_XQname"), QStringLiteral("cbbXQname")};
    def.criteria = {emp, area};
    def.areaScoped = false;
    StatisticsWindow w(def);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *emps = qobject_cast<QComboBox *>(w.criterionInput(QStringLiteral("cbbEmp")));
    auto *areas = qobject_cast<QComboBox *>(w.criterionInput(QStringLiteral("cbbXQname")));
    QVERIFY(emps && areas);
    // Filled on entry, from the statement and from the operator's areas.
    QCOMPARE(emps->count(), 0);
    // Sending FocusIn fills the employee combo with the statement's two distinct names. It fills
    // the area combo from the operator's one area, not from all of T_XQinfo.
    QFocusEvent in(QEvent::FocusIn);
    QApplication::sendEvent(emps, &in);
    QApplication::sendEvent(areas, &in);
    QStringList names;
    for (int i = 0; i < emps->count(); ++i)
        names << emps->itemText(i);
    QCOMPARE(names.size(), 2);
    QVERIFY(names.contains(QStringLiteral("李四")) && names.contains(QStringLiteral("王五")));
    QCOMPARE(areas->count(), 1);
    QCOMPARE(areas->itemText(0), QStringLiteral("月亮小区"));

    // The lookup criterion matches by prefix, so "李" finds only row 000002.
    emps->setEditText(QStringLiteral("李"));
    w.query();
    QCOMPARE(codes(w), QStringList{"000002"});
}

VEL_DB_TEST_MAIN(TestStatisticsWindow)
#include "tst_recordmanager_statistics.moc"
