/*
 * Drives RecordListWindow and RecordForm built from ListWindowDef and EditWindowDef values. Each
 * list test starts from the shared suggestionsList description, changes one part of it, and checks
 * the grid rows, toolbar, messages or form values that result. Every test opens its own
 * TestDatabase and fills T_YJinfo through addSuggestion or through raw SQL with run().
 * ScriptedMessages records message boxes and supplies answers to them. A modal edit window is
 * worked by a callback given to whenModal before the click that opens it. Grid contents are read
 * back as lists of F_code through codes(), in display order.
 */
#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/inputs/tickdateedit.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/recordform.h"
#include "app/recordmanager/windowtoolbar.h"
#include "dbtestmain.h"
#include "recordmanagerfixture.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace fixture;

// What a list window and its edit window do by their description alone,
// beyond the plain pattern: tick and fixed filter items, extra buttons,
// the delete question, marker dates and flagged rows, tick-box dates, and
// required, unique and computed inputs.
class TestRecordManagerDescribed : public QObject {
    Q_OBJECT

private slots:
    void tickAndFixedFilterItems_data();
    void tickAndFixedFilterItems();
    void extraButtonsArePlacedAndRun_data();
    void extraButtonsArePlacedAndRun();
    void deleteQuestions_data();
    void deleteQuestions();
    void markerDatesAndFlaggedRows();
    void tickDateInput_data();
    void tickDateInput();
    void requiredAndUniqueInputs_data();
    void requiredAndUniqueInputs();
    void computedInputFollowsItsSources();

private:
    // The driver's error text becomes the failure message. As in any helper, a failing QVERIFY2
    // returns only from run, and the calling test goes on.
    static void run(const QString &sql)
    {
        QSqlQuery q;
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    // Reads F_code for every grid row in display order, which is the form each expected list in
    // the data tables is written in.
    static QStringList codes(const RecordListWindow &w)
    {
        QStringList out;
        for (int r = 0; r < w.grid()->rowCount(); ++r)
            out << w.grid()->value(r, QStringLiteral("F_code")).toString();
        return out;
    }
    // Waits until the window is really shown, so that visibility checks such as isVisible and
    // clicks on toolbar buttons act on exposed widgets.
    static void show(QWidget &w)
    {
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
    }
};

// ticked says whether the tick box is clicked. item is the field-selector index to choose, or -1
// for none. value is the fixed entry to pick. expected is the list of codes left in the grid.
void TestRecordManagerDescribed::tickAndFixedFilterItems_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    // Unticked, the answered suggestions stay hidden.
    QTest::newRow("unticked") << false << -1 << QString() << QStringList{"001", "003"};
    QTest::newRow("ticked") << true << -1 << QString() << QStringList{"001", "002", "003"};
    // Index 3 selects the type filter added below. Unticked, 建议 would also hide 002, but here only
    // 投诉 is picked, which leaves 001.
    QTest::newRow("fixed item, unticked") << false << 3 << "投诉" << QStringList{"001"};
    QTest::newRow("fixed item, ticked") << true << 3 << "建议" << QStringList{"002", "003"};
}

void TestRecordManagerDescribed::tickAndFixedFilterItems()
{
    QFETCH(bool, ticked);
    QFETCH(int, item);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"), QStringLiteral("投诉"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"), QStringLiteral("建议"));
    addSuggestion(QStringLiteral("003"), QStringLiteral("c"), QStringLiteral("建议"));
    // Marks 002 answered, so the tick filter has a row to hide.
    run(QStringLiteral("update T_YJinfo set F_SLtype = '已答复' where F_code = '002'"));

    ListWindowDef def = suggestionsList();
    FilterDef kind{QStringLiteral("类型"), QStringLiteral("F_type"), ClauseBuilder::Match::Prefix};
    // The fixed items give a value list of exactly these two entries, which the count check below
    // relies on.
    kind.fixedItems = {QStringLiteral("投诉"), QStringLiteral("建议")};
    BoundStatement open;
    // COALESCE keeps rows with no status in the list, because NULL <> '已答复' is not true in SQL.
    // The value is bound through :answered rather than written into the text.
    open.append(QStringLiteral(" and COALESCE(F_SLtype,'') <> :answered "), {{QStringLiteral(":answered"), QStringLiteral("已答复")}});
    // Given as the last argument, this clause is the one in force while the box is unticked. The
    // empty set before it leaves the ticked state unfiltered, as the "ticked" row shows with all
    // three codes.
    def.filters << kind << FilterDef::tick(QStringLiteral("CheckBox2"), QStringLiteral("包含已答复"), {}, open);
    RecordListWindow w(def);
    show(w);

    auto *tick = w.findChild<QCheckBox *>(QStringLiteral("CheckBox2"));
    QVERIFY(tick);
    QCOMPARE(tick->text(), QStringLiteral("包含已答复"));
    // Clicked as the user would, so whatever the window connects to the box runs and the list is
    // filled again.
    if (ticked)
        tick->click();
    auto *values = w.filterBar()->valueList();
    if (item >= 0) {
        // Choosing the type field must show the value list. Picking an entry then filters the grid
        // by it.
        w.filterBar()->fieldSelector()->setCurrentIndex(item);
        QVERIFY(values->isVisible());
        QCOMPARE(values->count(), 2);
        values->setCurrentIndex(values->findText(value));
    }
    QCOMPARE(codes(w), expected);
    // No message box at all, so the bound clause raised no SQL error either.
    QCOMPARE(messages.count(), 0);
}

void TestRecordManagerDescribed::extraButtonsArePlacedAndRun_data()
{
    // order lists only the buttons being checked, in toolbar order. With tbExit and After the new
    // button comes last. With an anchor that does not exist it is placed at the end, whatever
    // before says.
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<bool>("before");
    QTest::addColumn<QStringList>("order");
    QTest::newRow("before edit") << "tbEdit" << true << QStringList{"tbNew", "tbPZ", "tbEdit", "tbDel"};
    QTest::newRow("after edit") << "tbEdit" << false << QStringList{"tbNew", "tbEdit", "tbPZ", "tbDel"};
    QTest::newRow("after exit, the last") << "tbExit" << false << QStringList{"tbExit", "tbPZ"};
    QTest::newRow("no such anchor: at the end") << "tbNone" << true << QStringList{"tbExit", "tbPZ"};
}

void TestRecordManagerDescribed::extraButtonsArePlacedAndRun()
{
    QFETCH(QString, anchor);
    QFETCH(bool, before);
    QFETCH(QStringList, order);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"));
    ListWindowDef def = suggestionsList();
    QString ran;
    // The action reads the current row's code, so the click below proves the button runs against
    // the selected record and not just that it exists.
    def.extraButtons = {{QStringLiteral("tbPZ"), QStringLiteral("销售"), anchor,
                         before ? ExtraButtonDef::Before : ExtraButtonDef::After,
                         [&ran](RecordWindow &w) { ran = w.currentValue(QStringLiteral("F_code")).toString(); }}};
    RecordListWindow w(def);
    show(w);

    QStringList names;
    // Walks the toolbar's actions in order and keeps only the buttons named in order, so
    // separators and unlisted buttons do not disturb the comparison.
    for (QAction *a : w.toolBar()->actions())
        if (QWidget *b = w.toolBar()->widgetForAction(a); b && order.contains(b->objectName()))
            names << b->objectName();
    QCOMPARE(names, order);
    QToolButton *sale = w.toolBar()->button(QStringLiteral("tbPZ"));
    QCOMPARE(sale->text(), QStringLiteral("销售"));
    QVERIFY(sale->isVisible());
    sale->click();
    QCOMPARE(ran, QStringLiteral("001"));
}

void TestRecordManagerDescribed::deleteQuestions_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("refusal");
    // box picks the kind of question, question is the caption expected for it, and refusal is the
    // answer scripted for the first question only.
    QTest::newRow("ok and cancel") << int(DeleteQuestion::OkCancel) << "系统提示" << int(AnswerNo);
    QTest::newRow("question box") << int(DeleteQuestion::Question) << "" << int(AnswerNo);
}

void TestRecordManagerDescribed::deleteQuestions()
{
    QFETCH(int, box);
    QFETCH(QString, question);
    QFETCH(int, refusal);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    addSuggestion(QStringLiteral("001"), QStringLiteral("张三"));
    ListWindowDef def = suggestionsList();
    // The text is made of the part before, the current row's F_YZname and the part after. With 张三
    // it reads 真的要删除业主"张三"的建议吗？, as checked below.
    def.deleteQuestion = {QStringLiteral("真的要删除业主\""), QStringLiteral("F_YZname"), QStringLiteral("\"的建议吗？"),
                          DeleteQuestion::Box(box)};
    RecordListWindow w(def);
    show(w);

    // Only the first question is refused. The second is left to ScriptedMessages' default answer,
    // under which the row is deleted, as the empty grid afterwards shows.
    messages.answerNext(refusal);
    click(&w, "tbDel");
    QCOMPARE(messages.last().text, QStringLiteral("真的要删除业主\"张三\"的建议吗？"));
    QCOMPARE(messages.last().caption, question);
    // The refused question left the row in place.
    QCOMPARE(codes(w), QStringList{"001"});
    click(&w, "tbDel");
    QCOMPARE(codes(w), QStringList{});
}

void TestRecordManagerDescribed::markerDatesAndFlaggedRows()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"));
    addSuggestion(QStringLiteral("003"), QStringLiteral("c"));
    // 001 gets the 1900-08-14 date and a flag; 003 gets 3000-08-14; 002 gets an ordinary date.
    run(QStringLiteral("update T_YJinfo set F_SLdate = '1900-08-14', F_JDemp = '1' where F_code = '001'"));
    run(QStringLiteral("update T_YJinfo set F_SLdate = '2024-05-06' where F_code = '002'"));
    run(QStringLiteral("update T_YJinfo set F_SLdate = '3000-08-14' where F_code = '003'"));
    ListWindowDef def = suggestionsList();
    GridColumn handled{QStringLiteral("F_SLdate"), QStringLiteral("受理时间")};
    // With markerDatesEmpty, the 1900-08-14 and 3000-08-14 dates show as empty cells while
    // 2024-05-06 still shows, as the text checks below assert.
    handled.markerDatesEmpty = true;
    def.columns << handled;
    // Rows are flagged by F_JDemp, which only 001 has set.
    def.flagRowsBy = QStringLiteral("F_JDemp");
    RecordListWindow w(def);
    show(w);

    auto *cells = qobject_cast<GridCellDelegate *>(w.grid()->itemDelegate());
    QVERIFY(cells);
    const int date = w.grid()->columnOfField(QStringLiteral("F_SLdate"));
    // styled() returns the option the delegate would paint with, so text and colour can be checked
    // without rendering.
    const auto text = [&](int row) { return cells->styled(w.grid()->model()->index(row, date)).text; };
    QCOMPARE(text(0), QString());
    QVERIFY(text(1).startsWith(QStringLiteral("2024")));
    QCOMPARE(text(2), QString());
    const QStyleOptionViewItem flagged = cells->styled(w.grid()->model()->index(0, 0));
    const QStyleOptionViewItem plain = cells->styled(w.grid()->model()->index(1, 0));
    // Row 0 is 001, the flagged one, and its text is red; row 1 is not flagged and is not red.
    QCOMPARE(flagged.palette.color(QPalette::Text), QColor(Qt::red));
    QVERIFY(plain.palette.color(QPalette::Text) != QColor(Qt::red));
}

void TestRecordManagerDescribed::tickDateInput_data()
{
    // openEnd marks a date whose unticked state means an open end rather than no date. stored is
    // the loaded value, and savedUnticked is what the form reports while the box is unticked:
    // 1900-08-14 normally, 3000-08-14 for an open end.
    QTest::addColumn<bool>("openEnd");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shownTicked");
    QTest::addColumn<QDate>("savedUnticked");
    QTest::newRow("no date shows unticked") << false << "1900-08-14" << false << QDate(1900, 8, 14);
    // 1899-12-30 is also read as no date, and from then on the form reports 1900-08-14 for it.
    QTest::newRow("an old marker too") << false << "1899-12-30" << false << QDate(1900, 8, 14);
    QTest::newRow("a date shows ticked") << false << "2024-03-01" << true << QDate(1900, 8, 14);
    QTest::newRow("open end shows unticked") << true << "3000-08-14" << false << QDate(3000, 8, 14);
    QTest::newRow("an end date shows ticked") << true << "2031-05-05" << true << QDate(3000, 8, 14);
}

void TestRecordManagerDescribed::tickDateInput()
{
    QFETCH(bool, openEnd);
    QFETCH(QString, stored);
    QFETCH(bool, shownTicked);
    QFETCH(QDate, savedUnticked);
    EditWindowDef def;
    def.table = QStringLiteral("T_YJinfo");
    // Only one field exists, so every column the form loads or reports is F_SLdate.
    def.fields = {{QStringLiteral("F_SLdate"), QStringLiteral("受理时间："), QStringLiteral("dtpSLDate"), Editor::TickDate,
                   {}, openEnd ? FieldFlags(OpenEnd) : NoFieldFlags}};
    RecordForm form(def);
    auto *edit = form.findChild<TickDateEdit *>(QStringLiteral("dtpSLDate"));
    QVERIFY(edit);

    // A cleared new form leaves the box unticked, and the value reported is the marker date, not
    // an empty variant.
    form.clearInputs(false);
    QVERIFY(!edit->isTicked());
    QCOMPARE(form.value(QStringLiteral("F_SLdate")).toDate(), savedUnticked);

    // The loader hands back the same stored text for whatever column is asked, and here only
    // F_SLdate is asked for.
    form.loadRecord([&](const QString &) { return QVariant(stored); });
    QCOMPARE(edit->isTicked(), shownTicked);
    if (shownTicked)
        QCOMPARE(form.value(QStringLiteral("F_SLdate")).toDate(), QDate::fromString(stored, Qt::ISODate));
    // set with true both ticks the box and sets the date, which then becomes the reported value.
    edit->set(QDate(2025, 1, 2), true);
    QCOMPARE(form.value(QStringLiteral("F_SLdate")).toDate(), QDate(2025, 1, 2));
    // Unticking goes back to the marker and drops the date, so saving would store no date or an
    // open end.
    edit->setTicked(false);
    QCOMPARE(form.value(QStringLiteral("F_SLdate")).toDate(), savedUnticked);
}

void TestRecordManagerDescribed::requiredAndUniqueInputs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("uniqueMessage");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<int>("rows");
    // Two spaces count as empty, so the required check looks at the trimmed text.
    QTest::newRow("required, empty") << "  " << "" << QStringList{"业主姓名不能为空！"} << 2;
    QTest::newRow("taken, with its message") << "张三" << "业主重复！" << QStringList{"业主重复！"} << 2;
    // An empty uniqueMessage still refuses a taken name, but shows nothing; the grid stays at two
    // rows.
    QTest::newRow("taken, silently") << "张三" << "" << QStringList{} << 2;
    // The value is bound: pasted into the statement, the quote would break it and let the row in.
    QTest::newRow("taken, with a quote") << "O'Brien" << "业主重复！" << QStringList{"业主重复！"} << 2;
    // A free name is saved, and the grid grows to three rows.
    QTest::newRow("free") << "李四" << "业主重复！" << QStringList{} << 3;
}

void TestRecordManagerDescribed::requiredAndUniqueInputs()
{
    QFETCH(QString, name);
    QFETCH(QString, uniqueMessage);
    QFETCH(QStringList, messages);
    QFETCH(int, rows);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages shown;
    addSuggestion(QStringLiteral("001"), QStringLiteral("张三"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("O'Brien"));
    ListWindowDef def = suggestionsList();
    // fields[1] of suggestionsList is the owner-name input, the one the dialog shows as edtYZname.
    FieldDef &owner = def.editor.fields[1];
    owner.requiredMessage = QStringLiteral("业主姓名不能为空！");
    owner.unique = true;
    owner.uniqueMessage = uniqueMessage;
    // Sets the kind of message box the unique refusal is shown as.
    owner.uniqueMessageKind = MessInformation;
    RecordListWindow w(def);
    show(w);
    bool ran = false;
    whenModal([&](QWidget *dialog) {
        ran = true;
        // Unticking continuous add makes a successful save close the dialog, so dialog->isVisible
        // afterwards tells a saved row from a refused one.
        dialog->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtYZname"))->setText(name);
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        QCOMPARE(shown.texts(), messages);
        // Still open means refused. Focus must then be on the name input, and Button2 closes
        // without saving.
        if (dialog->isVisible()) {
            QCOMPARE(dialog->focusWidget(), dialog->findChild<QLineEdit *>(QStringLiteral("edtYZname")));
            dialog->findChild<QPushButton *>(QStringLiteral("Button2"))->click();
        }
    });
    click(&w, "tbNew");
    // Proves the dialog opened at all; otherwise none of the checks inside the callback would have
    // run.
    QVERIFY(ran);
    QCOMPARE(w.grid()->rowCount(), rows);
}

void TestRecordManagerDescribed::computedInputFollowsItsSources()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    EditWindowDef def;
    def.table = QStringLiteral("T_publicSet");
    FieldDef total{QStringLiteral("F_totalprice"), QStringLiteral("金额："), QStringLiteral("ceTotal"), Editor::Money};
    // Any change to either source recomputes the total through compute.
    total.computedFrom = {QStringLiteral("F_amount"), QStringLiteral("F_price")};
    total.compute = [](const RecordForm &f) {
        return QVariant(f.value(QStringLiteral("F_amount")).toDouble() * f.value(QStringLiteral("F_price")).toDouble());
    };
    // The amount comes first: loading a row sets it before its sources.
    def.fields = {total,
                  {QStringLiteral("F_amount"), QStringLiteral("数量："), QStringLiteral("rceAmount"), Editor::Amount},
                  {QStringLiteral("F_price"), QStringLiteral("单价："), QStringLiteral("cePrice"), Editor::Price}};
    RecordForm form(def);
    auto *amount = form.findChild<NumberEdit *>(QStringLiteral("rceAmount"));
    auto *price = form.findChild<NumberEdit *>(QStringLiteral("cePrice"));
    auto *sum = form.findChild<NumberEdit *>(QStringLiteral("ceTotal"));
    form.clearInputs(false);
    amount->setValue(3);
    price->setValue(2.5);
    // 3 × 2.5 = 7.5, written into the total as soon as the price is set.
    QCOMPARE(sum->value(), 7.5);
    // The total stays editable: a typed value holds until one of its sources changes again.
    sum->setValue(8);
    QCOMPARE(form.value(QStringLiteral("F_totalprice")).toDouble(), 8.0);

    const QVariantMap row{{QStringLiteral("F_totalprice"), 9.0}, {QStringLiteral("F_amount"), 2.0},
                          {QStringLiteral("F_price"), 4.0}};
    // Loading sets the total and its sources from the stored row without recomputing it, so the
    // stored 9 stays rather than 2 × 4 = 8.
    form.loadRecord([&](const QString &column) { return row.value(column); });
    QCOMPARE(sum->value(), 9.0);
    // A source change after loading recomputes the total: 2 × 5 = 10.
    price->setValue(5);
    QCOMPARE(sum->value(), 10.0);
}

VEL_DB_TEST_MAIN(TestRecordManagerDescribed)
#include "tst_recordmanager_described.moc"
