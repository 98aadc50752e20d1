/*
 * Drives a RecordListWindow built from suggestionsList() against a fresh TestDatabase in each
 * test, seeding rows with addSuggestion before the window is constructed. The nested Window helper
 * opens and exposes the window, then reads the grid's F_code column from top to bottom, so results
 * compare as ordered code lists. ScriptedMessages captures message boxes and supplies their
 * answers. RecordedReports records preview, grid, design and export requests so they can be
 * checked in call order. Widgets are found by object name and toolbar buttons are pressed through
 * click(); filters and navigationEnabling take their rows from the matching _data methods.
 */
#include "app/datamodule.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/statuspanels.h"
#include "dbtestmain.h"
#include "recordmanagerfixture.h"
#include "scriptedmessages.h"

#include <QComboBox>
#include <QLineEdit>

using namespace fixture;

// The list window of the record manager, built from a description only:
// filters, empty-table guards, delete, navigation, keys, print and export.
class TestRecordManagerList : public QObject {
    Q_OBJECT

private slots:
    void filters_data();
    void filters();
    void codeListFilterUsesTheDropDown();
    void blankFilterItemLeavesTheValueBoxes();
    void displayFormatsFollowTheSettings();
    void emptyTableGuards();
    void deleteAsksAndReopensOnTheFirstRow();
    void deleteKeyInTheFilterBoxAsksToo();
    void navigationEnabling_data();
    void navigationEnabling();
    void listKeys();
    void printDesignAndExport();

private:
    // Members initialise in declaration order, so def is fully built before window is constructed
    // from it; swapping the two lines would hand the window an unconstructed definition.
    struct Window {
        ListWindowDef def = suggestionsList();
        RecordListWindow window{def};
        Window()
        {
            window.show();
            // A failed wait is recorded as a test failure, but QVERIFY only returns from this
            // constructor, so the test body still runs on the unexposed window.
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // Reads in grid row order, so each comparison also checks sorting; an empty grid gives an
        // empty list.
        QStringList codes() const
        {
            QStringList out;
            for (int r = 0; r < window.grid()->rowCount(); ++r)
                out << window.grid()->value(r, QStringLiteral("F_code")).toString();
            return out;
        }
        // Reads the window's own current record rather than the grid selection; deletion and
        // navigation tests depend on this value.
        QString current() const { return window.currentValue(QStringLiteral("F_code")).toString(); }
    };
};

void TestRecordManagerList::filters_data()
{
    // item is the ComboBox1 index, where -1 means no field is chosen; text goes into Edit1;
    // expected is the ordered list of codes left in the grid.
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("no item chosen") << -1 << QString() << QStringList{"001", "002", "003", "004", "005", "006"};
    QTest::newRow("code prefix") << 0 << "00" << QStringList{"001", "002", "003", "004", "005", "006"};
    // Every seeded code starts with "0", so a prefix match on "1" finds nothing, while a contains
    // match would have found 001.
    QTest::newRow("code is a prefix, not contains") << 0 << "1" << QStringList{};
    // The spaces are trimmed before matching, so " 003 " selects only 003.
    QTest::newRow("code prefix trimmed") << 0 << " 003 " << QStringList{"003"};
    QTest::newRow("contains") << 1 << "rien" << QStringList{"001"};
    // Case-insensitive contains: "BRIEN" finds only "O'Brien".
    QTest::newRow("letter case ignored") << 1 << "BRIEN" << QStringList{"001"};
    QTest::newRow("a quote") << 1 << "O'B" << QStringList{"001"};
    // Pasted into the pattern's quotes, this text would make every row match.
    QTest::newRow("a text that reads as SQL") << 1 << "x' or 'a' like 'a" << QStringList{};
    // The same literal handling applies on the code field, where the match is by prefix.
    QTest::newRow("a code that reads as SQL") << 0 << "0' or 'a' like 'a" << QStringList{};
    // Only 002 "10%off" matches. If % acted as a wildcard, 003 "100ff" would match as well,
    // because it also contains "10".
    QTest::newRow("a percent sign") << 1 << "10%" << QStringList{"002"};
    // Only 004 "A_1" matches. If _ acted as a single-character wildcard, 005 "AB1" would match
    // too.
    QTest::newRow("an underscore") << 1 << "A_1" << QStringList{"004"};
    // The C++ literal is a, backslash, b, so the text holds one backslash and finds only 006.
    QTest::newRow("a backslash") << 1 << "a\\b" << QStringList{"006"};
    // Empty text with a field chosen adds no condition, which gives the same six rows as choosing
    // no item.
    QTest::newRow("empty text matches all") << 1 << "" << QStringList{"001", "002", "003", "004", "005", "006"};
}

void TestRecordManagerList::filters()
{
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    // Several names pair a special character with a look-alike row (002/003, 004/005), so literal
    // and wildcard matching give different results.
    addSuggestion(QStringLiteral("001"), QStringLiteral("O'Brien"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("10%off"));
    addSuggestion(QStringLiteral("003"), QStringLiteral("100ff"));
    addSuggestion(QStringLiteral("004"), QStringLiteral("A_1"));
    addSuggestion(QStringLiteral("005"), QStringLiteral("AB1"));
    addSuggestion(QStringLiteral("006"), QStringLiteral("a\\b"));
    Window w;
    auto *field = w.window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *edit = w.window.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    QVERIFY(field && edit);
    field->setCurrentIndex(item);
    edit->setText(text);
    QCOMPARE(w.codes(), expected);
    // Panel 3 holds the count label followed by the number of rows left after filtering, so it
    // must track the filter.
    QCOMPARE(w.window.statusPanels()->panelText(3), QStringLiteral("记录数：") + QString::number(expected.size()));
    // No filter text, however odd, may raise a message box.
    QCOMPARE(messages.count(), 0);
}

// Choosing a code-list field swaps Edit1 for the ComboBox2 drop-down.
void TestRecordManagerList::codeListFilterUsesTheDropDown()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"), QStringLiteral("投诉"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"), QStringLiteral("建议"));
    Window w;
    auto *field = w.window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *edit = w.window.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *values = w.window.findChild<QComboBox *>(QStringLiteral("ComboBox2"));
    field->setCurrentIndex(1);
    edit->setText(QStringLiteral("b"));
    QCOMPARE(w.codes(), QStringList{"002"});

    field->setCurrentIndex(2);
    QVERIFY(values->isVisible());
    QVERIFY(!edit->isVisible());
    // The switch empties Edit1, so the hidden "b" no longer filters and both rows return.
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(w.codes(), (QStringList{"001", "002"}));
    QVERIFY(values->findText(QStringLiteral("投诉")) >= 0);
    values->setCurrentIndex(values->findText(QStringLiteral("投诉")));
    // Picking a drop-down value filters on the code-list column and leaves only 001.
    QCOMPARE(w.codes(), QStringList{"001"});

    field->setCurrentIndex(1);
    QVERIFY(!values->isVisible());
    QVERIFY(edit->isVisible());
    // Returning to a text field hides the drop-down and its value stops applying; the edit box was
    // already emptied, so both rows return.
    QCOMPARE(w.codes(), (QStringList{"001", "002"}));
}

// An empty FilterDef appended to the definition becomes a blank last item in ComboBox1.
void TestRecordManagerList::blankFilterItemLeavesTheValueBoxes()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"), QStringLiteral("投诉"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"), QStringLiteral("建议"));
    // Built by hand rather than through Window, because the definition must be changed before the
    // window is constructed.
    ListWindowDef def = suggestionsList();
    def.filters << FilterDef{};
    RecordListWindow window(def);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *field = window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *edit = window.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *values = window.findChild<QComboBox *>(QStringLiteral("ComboBox2"));
    // The blank item is last because it was appended after the definition's own filters.
    const int blank = field->count() - 1;
    // Same ordered F_code read as Window::codes, for this hand-built window.
    const auto codes = [&window] {
        QStringList out;
        for (int r = 0; r < window.grid()->rowCount(); ++r)
            out << window.grid()->value(r, QStringLiteral("F_code")).toString();
        return out;
    };

    field->setCurrentIndex(1);
    edit->setText(QStringLiteral("b"));
    field->setCurrentIndex(blank);
    QVERIFY(edit->isVisible());
    // Choosing the blank item leaves the current value box showing, with its text kept.
    QCOMPARE(edit->text(), QStringLiteral("b"));

    field->setCurrentIndex(2);
    values->setCurrentIndex(values->findText(QStringLiteral("投诉")));
    QCOMPARE(codes(), QStringList{"001"});
    field->setCurrentIndex(blank);
    QVERIFY(values->isVisible());
    QVERIFY(!edit->isVisible());
    // Likewise, the drop-down stays visible and keeps its chosen value.
    QCOMPARE(values->currentText(), QStringLiteral("投诉"));
    // The blank item adds no condition.
    click(&window, "SpeedButton1");
    // After SpeedButton1 re-applies the filter, both rows show even though a drop-down value is
    // still displayed.
    QCOMPARE(codes(), (QStringList{"001", "002"}));
    QCOMPARE(messages.count(), 0);
}

void TestRecordManagerList::displayFormatsFollowTheSettings()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    TdmData data;
    data.SetDisplayDecimals(2, 2, 2);
    ListWindowDef def = suggestionsList();
    // formatClass 5 ties the F_price column to the price format: the open window's format is
    // compared with data.PriceFormat().
    def.formatClass = 5;
    def.columns << GridColumn{QStringLiteral("F_price"), QStringLiteral("单价")};
    RecordListWindow window(def);
    // Reads the display format of the last grid column, which is the F_price column appended
    // above.
    const auto priceFormat = [&window] { return window.grid()->gridModel()->columns().last().displayFormat; };

    // A window not yet open takes its formats when it opens.
    data.SetDisplayDecimals(2, 3, 2);
    // Before show the column has no format, even though the decimals were already changed.
    QVERIFY(priceFormat().isEmpty());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(priceFormat(), data.PriceFormat());

    data.SetDisplayDecimals(2, 4, 2);
    // While the window is open, a change made through SetDisplayDecimals reaches the column at
    // once; the middle argument 4 gives two fixed and two optional decimals here.
    QCOMPARE(priceFormat(), QStringLiteral("￥,0.00##"));
    QCOMPARE(messages.count(), 0);
}

// No rows are added, so every toolbar action runs against an empty list.
void TestRecordManagerList::emptyTableGuards()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    RecordedReports reports;
    Window w;
    QCOMPARE(w.window.statusPanels()->panelText(3), QStringLiteral("记录数：0"));
    // Panel 4 is the company label followed by two spaces.
    QCOMPARE(w.window.statusPanels()->panelText(4), StatusPanels::companyLabel() + QStringLiteral("  "));

    click(&w.window, "tbEdit");
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("此表为空，没有记录需要修改！"));
    // Only tbEdit reports the empty table, as an error-kind message.
    QCOMPARE(messages.last().kind, int(MessError));

    click(&w.window, "tbDel");
    click(&w.window, "tbPrint");
    QCOMPARE(messages.count(), 1);
    // tbDel and tbPrint do nothing silently: the message count stays at one and no report call is
    // recorded.
    QVERIFY(reports.calls.isEmpty());
    // The designer opens on an empty list, to lay out a template.
    click(&w.window, "tbset");
    QCOMPARE(reports.calls.size(), 1);
    QCOMPARE(reports.calls.at(0).what, QStringLiteral("design"));
}

void TestRecordManagerList::deleteAsksAndReopensOnTheFirstRow()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    for (const char *c : {"001", "002", "003"})
        addSuggestion(QString::fromLatin1(c), QStringLiteral("n"));
    Window w;
    // Starts on the last row so the test can see the current row move after the delete.
    w.window.navigateLast();
    QCOMPARE(w.current(), QStringLiteral("003"));

    // answerNext sets the answer for the next message only, so each delete attempt gets its own
    // answer.
    messages.answerNext(AnswerNo);
    click(&w.window, "tbDel");
    QCOMPARE(messages.last().caption, QStringLiteral("系统提示"));
    QCOMPARE(messages.last().text, QStringLiteral("真的要删除当前编号003吗？"));
    // The prompt names the current code and uses OK/Cancel buttons; a No answer leaves all three
    // rows in place.
    QVERIFY(messages.last().buttons == MessageRequest::Buttons::OkCancel);
    QCOMPARE(w.codes(), (QStringList{"001", "002", "003"}));

    messages.answerNext(AnswerYes);
    click(&w.window, "tbDel");
    QCOMPARE(w.codes(), (QStringList{"001", "002"}));
    // The row is removed from T_YJinfo itself, not only from the grid.
    QCOMPARE(column(QStringLiteral("select F_code from T_YJinfo order by F_code")), (QStringList{"001", "002"}));
    // After deleting 003 the list reopens on the first row, 001, not on the neighbouring 002.
    QCOMPARE(w.current(), QStringLiteral("001"));
    QCOMPARE(w.window.statusPanels()->panelText(3), QStringLiteral("记录数：2"));
}

void TestRecordManagerList::deleteKeyInTheFilterBoxAsksToo()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    // Constructed with AnswerNo, which here answers the delete prompt so the row is kept.
    ScriptedMessages messages(AnswerNo);
    addSuggestion(QStringLiteral("001"), QStringLiteral("n"));
    Window w;
    auto *edit = w.window.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    edit->setFocus();
    // Delete pressed in Edit1 runs the record delete prompt rather than editing the text.
    QTest::keyClick(edit, Qt::Key_Delete);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("真的要删除当前编号001吗？"));
    QCOMPARE(w.codes(), QStringList{"001"});
}

void TestRecordManagerList::navigationEnabling_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("current");
    // The enabled string is read against the four buttons in that order. Each case starts on a
    // freshly opened window showing 001.
    QTest::addColumn<QString>("enabled");   // first, prior, next, last as 1/0
    QTest::newRow("opened") << QStringList{} << "001" << "1111";
    QTest::newRow("first") << QStringList{"tbFirst"} << "001" << "0011";
    QTest::newRow("next") << QStringList{"tbNext"} << "002" << "1111";
    QTest::newRow("last") << QStringList{"tbLast"} << "003" << "1100";
    QTest::newRow("last, prior") << QStringList{"tbLast", "tbPrior"} << "002" << "1111";
    // Prior on the first row only sets the begin marker; the next one disables.
    QTest::newRow("prior at first after opening") << QStringList{"tbPrior"} << "001" << "0011";
    QTest::newRow("next, prior, prior") << QStringList{"tbNext", "tbPrior", "tbPrior"} << "001" << "1111";
    QTest::newRow("next, prior, prior, prior") << QStringList{"tbNext", "tbPrior", "tbPrior", "tbPrior"} << "001"
                                               << "0011";
    // Four Nexts from 001: the first two reach 003, and a further Next is needed to reach the end
    // and disable Next and Last.
    QTest::newRow("to the end by next") << QStringList{"tbNext", "tbNext", "tbNext", "tbNext"} << "003" << "1100";
    // Reaching 003 by Next alone does not yet disable anything; compare with the explicit tbLast
    // case, which gives 1100.
    QTest::newRow("next twice lands on last, still enabled") << QStringList{"tbNext", "tbNext"} << "003" << "1111";
}

void TestRecordManagerList::navigationEnabling()
{
    QFETCH(QStringList, clicks);
    QFETCH(QString, current);
    QFETCH(QString, enabled);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    for (const char *c : {"001", "002", "003"})
        addSuggestion(QString::fromLatin1(c), QStringLiteral("n"));
    Window w;
    // Buttons are pressed in list order; an empty list checks the state just after opening.
    for (const QString &name : clicks)
        click(&w.window, qPrintable(name));
    QCOMPARE(w.current(), current);
    // Builds the four-character state in first, prior, next, last order; each enabled() result
    // becomes "1" or "0" to match the data column.
    const QString state = QString::number(fixture::enabled(&w.window, "tbFirst"))
                          + QString::number(fixture::enabled(&w.window, "tbPrior"))
                          + QString::number(fixture::enabled(&w.window, "tbNext"))
                          + QString::number(fixture::enabled(&w.window, "tbLast"));
    QCOMPARE(state, enabled);
}

void TestRecordManagerList::listKeys()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    for (const char *c : {"001", "002", "003"})
        addSuggestion(QString::fromLatin1(c), QStringLiteral("n"));
    Window w;
    GridView *grid = w.window.grid();
    grid->setFocus();
    // End goes to the last row and, like tbLast, disables Next.
    QTest::keyClick(grid, Qt::Key_End);
    QCOMPARE(w.current(), QStringLiteral("003"));
    QVERIFY(!fixture::enabled(&w.window, "tbNext"));
    // With three rows, PageUp from 003 and PageDown from 001 each land on 002.
    QTest::keyClick(grid, Qt::Key_PageUp);
    QCOMPARE(w.current(), QStringLiteral("002"));
    QTest::keyClick(grid, Qt::Key_Home);
    QCOMPARE(w.current(), QStringLiteral("001"));
    QTest::keyClick(grid, Qt::Key_PageDown);
    QCOMPARE(w.current(), QStringLiteral("002"));

    // Enter moves on to the next control instead of acting.
    auto *edit = w.window.findChild<QLineEdit *>(QStringLiteral("Edit1"));
    auto *field = w.window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Return);
    // Return in ComboBox1 moves focus to Edit1 instead of applying the filter.
    QCOMPARE(QApplication::focusWidget(), edit);

    // Ctrl+E opens the edit window on the current row; Escape closes it.
    QString seen;
    // Registered before the key press, because a modal dialog runs its own event loop and the key
    // press does not return until the dialog closes.
    whenModal([&seen](QWidget *modal) {
        seen = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    QTest::keyClick(grid, Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(seen, QStringLiteral("建议意见 - 修改"));
    whenModal([&seen](QWidget *modal) {
        seen = modal->windowTitle();
        QTest::keyClick(modal, Qt::Key_Escape);
    });
    // Ctrl+A opens the same dialog in add mode; the window title tells the two modes apart.
    QTest::keyClick(grid, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(seen, QStringLiteral("建议意见 - 新增"));
    // Still three rows: Escape closed the add dialog without saving.
    QCOMPARE(column(QStringLiteral("select count(*) from T_YJinfo")), QStringList{"3"});

    QVERIFY(w.window.isVisible());
    QTest::keyClick(grid, Qt::Key_Escape);
    // Escape in the grid hides the list window.
    QVERIFY(!w.window.isVisible());
    QCOMPARE(messages.count(), 0);
}

void TestRecordManagerList::printDesignAndExport()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    RecordedReports reports;
    for (const char *c : {"001", "002", "003"})
        addSuggestion(QString::fromLatin1(c), QStringLiteral("n"));
    Window w;
    // One Next makes 002 current, which is row index 1 counted from zero.
    click(&w.window, "tbNext");
    click(&w.window, "tbPrint");
    // tbPrint previews directly, and the second print choice is a separate action found by its
    // object name.
    auto *second = w.window.findChild<QAction *>(QStringLiteral("tbPrintItem2"));
    QVERIFY(second);
    second->trigger();
    click(&w.window, "tbset");
    click(&w.window, "tbExport");
    // Four calls, one per action, in the order the actions ran.
    QCOMPARE(reports.calls.size(), 4);
    QCOMPARE(reports.calls.at(0).what, QStringLiteral("preview"));
    QCOMPARE(reports.calls.at(0).name, QStringLiteral("frTestYJ"));
    // The preview gets the whole list, three rows, together with the current row index.
    QCOMPARE(reports.calls.at(0).rows, 3);
    QCOMPARE(reports.calls.at(0).currentRow, 1);
    QCOMPARE(reports.calls.at(1).what, QStringLiteral("grid"));
    QCOMPARE(reports.calls.at(1).name, QStringLiteral("建议意见"));
    // The grid print is named by the window's caption and carries a footer variable set to "date".
    QCOMPARE(reports.calls.at(1).variables.value(QStringLiteral("footer")).toString(), QStringLiteral("date"));
    QCOMPARE(reports.calls.at(2).what, QStringLiteral("design"));
    QCOMPARE(reports.calls.at(2).name, QStringLiteral("frTestYJ"));
    QCOMPARE(reports.calls.at(3).what, QStringLiteral("export"));
    QCOMPARE(reports.calls.at(3).name, QStringLiteral("建议意见列表"));
    // The export also receives all three rows, under a list name different from the grid print's.
    QCOMPARE(reports.calls.at(3).rows, 3);
}

// Declaring a Q_OBJECT class in a .cpp file needs the moc include below, or its slots and
// meta-object will not link.
VEL_DB_TEST_MAIN(TestRecordManagerList)
#include "tst_recordmanager_list.moc"
