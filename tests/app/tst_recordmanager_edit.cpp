/*
 * Exercises RecordEditWindow through the list window that opens it. Each test builds a
 * TestDatabase, seeds rows with addSuggestion or addFacility, opens a list window, and gives
 * whenModal a callback that works the dialog before clicking the toolbar button that opens it.
 * Checks then run on values the callback captured and on the table read back through column() or
 * stored(). CheckedListWindow passes its two flags to each CheckedEditWindow it creates, so a test
 * sets them on the list before the click to make the row check refuse or the dependent write fail.
 * ScriptedMessages records every message box, and most tests end by requiring that none appeared.
 * facilitiesList describes a second window over T_publicSet whose quantity input kind changes per
 * row; it serves the number and text-length tests.
 */
#include "app/datamodule.h"
#include "app/grid/gridview.h"
#include "app/rules/numberformat.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/recordform.h"
#include "app/recordmanager/statuspanels.h"
#include "dbtestmain.h"
#include "recordmanagerfixture.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace fixture;

namespace {

// An edit window with checks and a dependent update of its own, as a
// function's edit window adds them to the description.
class CheckedEditWindow : public RecordEditWindow {
public:
    using RecordEditWindow::RecordEditWindow;
    // When set, checkRow refuses every save and names F_YZname as the input to focus.
    bool refuseName = false;
    // When set, writeDependents fails with a real database error during the save.
    bool failDependents = false;

protected:
    // A Refusal carries the message text, its box kind and the column whose input takes focus.
    // nullopt lets the save go on.
    std::optional<RecordSaver::Refusal> checkRow(QSqlDatabase, const QVariant &) override
    {
        if (refuseName)
            return RecordSaver::Refusal{QStringLiteral("业主姓名不对！"), MessError, QStringLiteral("F_YZname")};
        return std::nullopt;
    }
    // Returning false reports a failed dependent update. The text put into *error comes from the
    // failed statement, not from the test.
    bool writeDependents(QSqlDatabase db, const QVariant &, QString *error) override
    {
        if (!failDependents)
            return true;
        QSqlQuery q(db);
        // The table does not exist, so the statement fails with a genuine driver error.
        if (!q.exec(QStringLiteral("update no_such_table set x = 1")))
            *error = q.lastError().text();
        return false;
    }
};

class CheckedListWindow : public RecordListWindow {
public:
    using RecordListWindow::RecordListWindow;
    bool refuseName = false;
    bool failDependents = false;

protected:
    // The flags are copied when the edit window is created, so they must be set on the list window
    // before the toolbar click that opens it. The list window is passed as the parent.
    RecordEditWindow *createEditWindow() override
    {
        auto *w = new CheckedEditWindow(definition().editor, this);
        w->refuseName = refuseName;
        w->failDependents = failDependents;
        return w;
    }
};

QLineEdit *line(QWidget *w, const char *name)
{
    // Returns null when no QLineEdit has that object name.
    return w->findChild<QLineEdit *>(QString::fromLatin1(name));
}

// A record-manager window over the facilities, described by data alone, with
// the quantity input of the given kind.
ListWindowDef facilitiesList(Editor quantity)
{
    // The same description serves each number row; only the quantity input's editor kind changes
    // between rows.
    ListWindowDef d;
    d.className = QStringLiteral("TfrmTestSetGL");
    d.caption = QStringLiteral("公共设施");
    d.table = QStringLiteral("T_publicSet");
    d.gridKey = QStringLiteral("TestSetGL");
    d.columns = {{QStringLiteral("F_code"), QStringLiteral("编号")},
                 {QStringLiteral("F_name"), QStringLiteral("名称")},
                 {QStringLiteral("F_amount"), QStringLiteral("数量")}};
    EditWindowDef &e = d.editor;
    e.className = QStringLiteral("TfrmTestSetEdit");
    e.title = QStringLiteral("公共设施");
    e.table = QStringLiteral("T_publicSet");
    // Codes are three characters wide, so the first proposed code is 001 and the next after 001 is
    // 002.
    e.codeWidth = 3;
    e.fields = {
        {QStringLiteral("F_code"), QStringLiteral("编    号："), QStringLiteral("edtCode"), Editor::Line, {}, CodeField},
        {QStringLiteral("F_name"), QStringLiteral("名    称："), QStringLiteral("edtName")},
        {QStringLiteral("F_amount"), QStringLiteral("数    量："), QStringLiteral("rceAmount"), quantity},
        {QStringLiteral("F_address"), QStringLiteral("位    置："), QStringLiteral("edtAddress")},
    };
    return d;
}

void addFacility(const QString &code, const QVariant &amount, const QString &address = QString())
{
    // The values are bound, so an address of any length or content is stored exactly as given. The
    // name is always 'a'.
    QSqlQuery q;
    q.prepare(QStringLiteral("insert into T_publicSet (F_code, F_name, F_amount, F_address) values (:c, 'a', :m, :ad)"));
    q.bindValue(QStringLiteral(":c"), code);
    q.bindValue(QStringLiteral(":m"), amount);
    q.bindValue(QStringLiteral(":ad"), address);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
}

QVariant stored(const QString &sql)
{
    QSqlQuery q;
    // A failed query or an empty result gives the text <no row>, so a missing row fails a
    // comparison instead of passing for a NULL value.
    if (!q.exec(sql) || !q.next())
        return QVariant(QStringLiteral("<no row>"));
    return q.value(0);
}

// The box the text of an input is typed into.
QLineEdit *textBox(QWidget *input)
{
    // Inputs such as NumberEdit or QDateEdit are not line edits themselves; for those, the first
    // QLineEdit child found is the one that holds the text.
    auto *box = qobject_cast<QLineEdit *>(input);
    return box ? box : input->findChild<QLineEdit *>();
}

// Types into an input of the modal edit window as the operator does, then tabs on.
void typeInto(QWidget *modal, const char *name, const QString &text)
{
    auto *input = modal->findChild<QWidget *>(QString::fromLatin1(name));
    QVERIFY2(input, name);
    // Focused with the tab reason, as a real Tab would do. Everything is selected so the typed
    // text replaces the old text rather than adding to it.
    input->setFocus(Qt::TabFocusReason);
    textBox(input)->selectAll();
    QTest::keyClicks(input, text);
    // Leaving the input by Tab lets anything bound to losing focus, such as reformatting a number,
    // run before the save.
    QTest::keyClick(input, Qt::Key_Tab);
}

QString latin(int length)
{
    QString text;
    // Cycles from a to z, so latin(28) is "abcdefghijklmnopqrstuvwxyzab". Plain ASCII makes the
    // length checks count exactly the characters typed.
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(char('a' + i % 26));
    return text;
}

}  // namespace

// The edit window of the record manager: code proposal and the silent new
// code on a taken one, continuous add, edit mode, the transaction that leaves
// nothing behind on failure, the window's own checks and keys.
class TestRecordManagerEdit : public QObject {
    Q_OBJECT

private slots:
    void newOnEmptyTableProposesFirstCode();
    void codeTakenByAnotherClientTakesTheNext();
    void continuousAdd();
    void changingKeepsTheCode();
    void failedSaveLeavesNothing();
    void windowCheckRefusesAndFocuses();
    void editKeys();
    void navigatorShowsOtherRows();
    void dropDownsFillOnFocus();
    void numbersKeepEveryDigit_data();
    void numbersKeepEveryDigit();
    void unreadableNumbersAreRefused_data();
    void unreadableNumbersAreRefused();
    void textsAreNeitherCutNorHeldToFifty();
    void datesNotSetStayAsStored();

private:
    // Opens the suggestions list as a CheckedListWindow and waits until it is exposed. A failing
    // QVERIFY in the constructor returns only from the constructor.
    struct Window {
        CheckedListWindow window{suggestionsList()};
        Window()
        {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // The code of the list's current row, used to see which record the window selected after a
        // save.
        QString current() const { return window.currentValue(QStringLiteral("F_code")).toString(); }
    };
};

// On an empty table the proposed code is 001. A new record shows the continuous-add box and hides
// the record navigator.
void TestRecordManagerEdit::newOnEmptyTableProposesFirstCode()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    Window w;
    QString code, title;
    bool continuousVisible = false, navigatorVisible = true;
    whenModal([&](QWidget *modal) {
        code = line(modal, "edtCode")->text();
        title = modal->windowTitle();
        continuousVisible = modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isVisible();
        navigatorVisible = modal->findChild<QWidget *>(QStringLiteral("DBNavigator1"))->isVisible();
        // Button2 closes the dialog without saving.
        click(modal, "Button2");
    });
    click(&w.window, "tbNew");
    QCOMPARE(code, QStringLiteral("001"));
    QCOMPARE(title, QStringLiteral("建议意见 - 新增"));
    QVERIFY(continuousVisible);
    QVERIFY(!navigatorVisible);
}

void TestRecordManagerEdit::codeTakenByAnotherClientTakesTheNext()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    // A second connection lets a row be written outside the window's own connection, as another
    // workstation would.
    QSqlDatabase other = tdb.openAnotherConnection(QStringLiteral("other"));
    QVERIFY(other.isOpen());
    Window w;
    QString proposed, after;
    whenModal([&](QWidget *modal) {
        proposed = line(modal, "edtCode")->text();
        // Another workstation saves the proposed code first.
        addSuggestion(QStringLiteral("001"), QStringLiteral("other"), QString(), other);
        line(modal, "edtYZname")->setText(QStringLiteral("mine"));
        // By now 001 is taken. The save quietly takes the next free code: the row lands as 002
        // with no message, and continuous add proposes 003 afterwards.
        click(modal, "Button1");
        after = line(modal, "edtCode")->text();
        click(modal, "Button2");
    });
    click(&w.window, "tbNew");
    QCOMPARE(proposed, QStringLiteral("001"));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(column(QStringLiteral("select F_code from T_YJinfo where F_YZname = 'mine'")), QStringList{"002"});
    QCOMPARE(after, QStringLiteral("003"));
}

void TestRecordManagerEdit::continuousAdd()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    addSuggestion(QStringLiteral("001"), QStringLiteral("first"));
    Window w;
    struct Seen {
        bool open = false;
        QString code, name, area, lastInList, current, count;
    } seen;
    // The first save runs with continuous add ticked, which is how a new record starts. The dialog
    // stays open and proposes the next code; the name is cleared while the area is kept, and the
    // list already holds and selects the new row.
    whenModal([&](QWidget *modal) {
        line(modal, "edtYZname")->setText(QStringLiteral("second"));
        auto *area = modal->findChild<QComboBox *>(QStringLiteral("cbbXQname"));
        area->setEditText(QStringLiteral("阳光小区"));
        click(modal, "Button1");
        seen.open = modal->isVisible();
        seen.code = line(modal, "edtCode")->text();
        seen.name = line(modal, "edtYZname")->text();
        seen.area = area->currentText();
        GridView *grid = w.window.grid();
        seen.lastInList = grid->value(grid->rowCount() - 1, QStringLiteral("F_YZname")).toString();
        seen.current = w.current();
        // Panel 3 of the status bar shows the record count, here 2 after the first save.
        seen.count = w.window.statusPanels()->panelText(3);
        // Unticked, the next save closes the window.
        modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        line(modal, "edtYZname")->setText(QStringLiteral("third"));
        click(modal, "Button1");
    });
    click(&w.window, "tbNew");
    QVERIFY(seen.open);
    QCOMPARE(seen.code, QStringLiteral("003"));
    QCOMPARE(seen.name, QString());
    QCOMPARE(seen.area, QStringLiteral("阳光小区"));
    QCOMPARE(seen.lastInList, QStringLiteral("second"));
    QCOMPARE(seen.current, QStringLiteral("002"));
    QCOMPARE(seen.count, QStringLiteral("记录数：2"));
    // The third row keeps the area that carried over from the second save.
    QCOMPARE(column(QStringLiteral("select F_code || ':' || F_YZname || ':' || COALESCE(F_XQname,'') from T_YJinfo order by F_code")),
             (QStringList{"001:first:", "002:second:阳光小区", "003:third:阳光小区"}));
    QCOMPARE(w.current(), QStringLiteral("003"));
    QCOMPARE(messages.count(), 0);
}

void TestRecordManagerEdit::changingKeepsTheCode()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    addSuggestion(QStringLiteral("001"), QStringLiteral("a"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("b"));
    Window w;
    // Moves to 002 before editing, so the edit window opens on the second row.
    click(&w.window, "tbNext");
    bool codeReadOnly = false;
    QString title, code;
    whenModal([&](QWidget *modal) {
        title = modal->windowTitle();
        code = line(modal, "edtCode")->text();
        codeReadOnly = line(modal, "edtCode")->isReadOnly();
        QVERIFY(modal->findChild<QWidget *>(QStringLiteral("DBNavigator1"))->isVisible());
        QVERIFY(!modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->isVisible());
        // The spaces around the name are trimmed on save, so '  b2  ' is stored as 'b2'. The code
        // field is read-only in edit mode and stays 002.
        line(modal, "edtYZname")->setText(QStringLiteral("  b2  "));
        click(modal, "Button1");
    });
    click(&w.window, "tbEdit");
    QCOMPARE(title, QStringLiteral("建议意见 - 修改"));
    QCOMPARE(code, QStringLiteral("002"));
    QVERIFY(codeReadOnly);
    QCOMPARE(column(QStringLiteral("select F_code || ':' || F_YZname from T_YJinfo order by F_code")),
             (QStringList{"001:a", "002:b2"}));
    QCOMPARE(w.current(), QStringLiteral("002"));
    QCOMPARE(messages.count(), 0);
}

void TestRecordManagerEdit::failedSaveLeavesNothing()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    Window w;
    // Set before the click, because createEditWindow copies it when the dialog is created.
    w.window.failDependents = true;
    bool stillOpen = false;
    QString name;
    whenModal([&](QWidget *modal) {
        line(modal, "edtYZname")->setText(QStringLiteral("kept"));
        click(modal, "Button1");
        stillOpen = modal->isVisible();
        name = line(modal, "edtYZname")->text();
        click(modal, "Button2");
    });
    click(&w.window, "tbNew");
    QVERIFY(stillOpen);
    QCOMPARE(name, QStringLiteral("kept"));
    // The single message is the generic save failure, not the driver's text. The dialog stays open
    // with the typed name so the user can try again.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QStringLiteral("保存失败，请检测数据库连接！"));
    QCOMPARE(messages.last().kind, int(MessError));
    // The table is still empty, so the row's own insert did not stay once the dependent write
    // failed.
    QCOMPARE(column(QStringLiteral("select count(*) from T_YJinfo")), QStringList{"0"});
}

void TestRecordManagerEdit::windowCheckRefusesAndFocuses()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    Window w;
    w.window.refuseName = true;
    bool stillOpen = false, nameFocused = false;
    whenModal([&](QWidget *modal) {
        modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->setFocus();
        // Ctrl+S is pressed while the memo has focus, far from the refused input. After the
        // refusal, focus moves to edtYZname, the column named in the Refusal.
        QTest::keyClick(modal, Qt::Key_S, Qt::ControlModifier);
        stillOpen = modal->isVisible();
        nameFocused = modal->focusWidget() == line(modal, "edtYZname");
        click(modal, "Button2");
    });
    click(&w.window, "tbNew");
    QVERIFY(stillOpen);
    QVERIFY(nameFocused);
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("业主姓名不对！")});
    QCOMPARE(column(QStringLiteral("select count(*) from T_YJinfo")), QStringList{"0"});
}

void TestRecordManagerEdit::editKeys()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    Window w;
    QString afterName;
    QString memo;
    whenModal([&](QWidget *modal) {
        QLineEdit *name = line(modal, "edtYZname");
        name->setFocus();
        // Return in a one-line input moves focus on to the next input, here dtpDate.
        QTest::keyClick(name, Qt::Key_Return);
        afterName = modal->focusWidget() ? modal->focusWidget()->objectName() : QString();
        auto *memoBox = modal->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
        memoBox->setFocus();
        QTest::keyClicks(memoBox, QStringLiteral("a"));
        // Inside the memo, Return adds a line break instead of moving on, so the memo holds
        // "a\nb". Ctrl+S still saves from there.
        QTest::keyClick(memoBox, Qt::Key_Return);
        QTest::keyClicks(memoBox, QStringLiteral("b"));
        memo = memoBox->toPlainText();
        QTest::keyClick(memoBox, Qt::Key_S, Qt::ControlModifier);
        // Saved and continuing; Escape closes without saving the empty form.
        QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
    });
    click(&w.window, "tbNew");
    QCOMPARE(afterName, QStringLiteral("dtpDate"));
    QCOMPARE(memo, QStringLiteral("a\nb"));
    QCOMPARE(column(QStringLiteral("select F_memo1 from T_YJinfo")), QStringList{"a\nb"});
    QCOMPARE(messages.count(), 0);
}

void TestRecordManagerEdit::navigatorShowsOtherRows()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    for (const char *c : {"001", "002", "003"})
        addSuggestion(QString::fromLatin1(c), QStringLiteral("n") + QString::fromLatin1(c));
    Window w;
    QStringList seen;
    whenModal([&](QWidget *modal) {
        line(modal, "edtYZname")->setText(QStringLiteral("dropped"));
        // Text typed before moving is dropped rather than saved: nbNext shows 002 with its stored
        // name, and no row is ever named 'dropped'.
        click(modal, "nbNext");
        seen << line(modal, "edtCode")->text() + QLatin1Char(':') + line(modal, "edtYZname")->text();
        click(modal, "nbLast");
        seen << line(modal, "edtCode")->text();
        click(modal, "nbFirst");
        seen << line(modal, "edtCode")->text();
        click(modal, "Button2");
    });
    click(&w.window, "tbEdit");
    QCOMPARE(seen, (QStringList{"002:n002", "003", "001"}));
    // Moving through the navigator never wrote the typed name.
    QCOMPARE(column(QStringLiteral("select count(*) from T_YJinfo where F_YZname = 'dropped'")), QStringList{"0"});
}

void TestRecordManagerEdit::dropDownsFillOnFocus()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("insert into T_XQinfo (F_code, F_name) values ('001', '阳光')")));
    Window w;
    QStringList types, areas;
    QString typed;
    whenModal([&](QWidget *modal) {
        // Focus-in events reach a widget only in the active window, and the lists are filled on
        // focus, so the dialog is made active first.
        QApplication::setActiveWindow(modal);
        auto *type = modal->findChild<QComboBox *>(QStringLiteral("cbbType"));
        // The type list starts empty, and text typed before focus survives the filling, as the
        // typed check below shows.
        QCOMPARE(type->count(), 0);
        type->setEditText(QStringLiteral("自己写的"));
        type->setFocus();
        // Reads the entries after focus has filled them; the area list is filled from T_XQinfo the
        // same way.
        for (int i = 0; i < type->count(); ++i)
            types << type->itemText(i);
        typed = type->currentText();
        auto *area = modal->findChild<QComboBox *>(QStringLiteral("cbbXQname"));
        area->setFocus();
        for (int i = 0; i < area->count(); ++i)
            areas << area->itemText(i);
        click(modal, "Button2");
    });
    click(&w.window, "tbNew");
    QCOMPARE(types, (QStringList{"建议", "投诉", "咨询", "表扬"}));
    QCOMPARE(typed, QStringLiteral("自己写的"));
    QCOMPARE(areas, QStringList{"阳光"});
}

void TestRecordManagerEdit::numbersKeepEveryDigit_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("storedValue");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("typedValue");
    QTest::addColumn<QString>("typedShown");
    // The display rounds, but the stored value keeps every digit typed. Columns: editor kind,
    // display decimals, stored value, typed text, typed value, and the text expected after leaving
    // the box.
    QTest::newRow("money shown with 2 decimals") << int(Editor::Money) << 2 << 1.2345 << "3.4567" << 3.4567 << "￥3.46";
    QTest::newRow("money shown with 0 decimals") << int(Editor::Money) << 0 << 99.99 << "1,234.5678" << 1234.5678
                                                 << "￥1,235";
    QTest::newRow("price shown with 2 decimals") << int(Editor::Price) << 2 << 0.0125 << "2.0001" << 2.0001 << "￥2.00";
    QTest::newRow("price shown with 4 decimals") << int(Editor::Price) << 4 << 1.23456789 << "0.98765" << 0.98765
                                                 << "￥0.9877";
    QTest::newRow("quantity shown with 2 decimals") << int(Editor::Amount) << 2 << 88000.125 << "-7.1234" << -7.1234
                                                    << "-7.12";
    // 0.0001 shows as 0 with no decimals, yet is saved as 0.0001.
    QTest::newRow("quantity shown with 0 decimals") << int(Editor::Amount) << 0 << 2.5 << "0.0001" << 0.0001 << "0";
    // A plain number ignores the decimals setting and shows what was typed.
    QTest::newRow("plain number") << int(Editor::Number) << 2 << 3.14159265 << "2.7182" << 2.7182 << "2.7182";
}

void TestRecordManagerEdit::numbersKeepEveryDigit()
{
    QFETCH(int, editor);
    QFETCH(int, decimals);
    QFETCH(double, storedValue);
    QFETCH(QString, typed);
    QFETCH(double, typedValue);
    QFETCH(QString, typedShown);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    // One count is set for the amount, price and total formats alike, and each row sets it before
    // the window opens.
    dmData().SetDisplayDecimals(decimals, decimals, decimals);
    addFacility(QStringLiteral("001"), storedValue);
    RecordListWindow window(facilitiesList(Editor(editor)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString amount = QStringLiteral("select F_amount from T_publicSet where F_code = '001'");

    // Another input changes; the quantity is saved back as stored, whatever its display shows.
    QString shown;
    // The first dialog changes only the name, so the quantity must be written back from its stored
    // value and not from its rounded display.
    whenModal([&](QWidget *modal) {
        QApplication::setActiveWindow(modal);
        shown = modal->findChild<NumberEdit *>(QStringLiteral("rceAmount"))->text();
        typeInto(modal, "edtName", QStringLiteral("b"));
        click(modal, "Button1");
    });
    click(&window, "tbEdit");
    QCOMPARE(stored(QStringLiteral("select F_name from T_publicSet")).toString(), QStringLiteral("b"));
    QCOMPARE(stored(amount).toDouble(), storedValue);
    // The display uses the format that matches the editor kind; a plain number is formatted with
    // an empty format.
    QCOMPARE(shown, formatNumber(storedValue, editor == int(Editor::Amount)  ? dmData().AmountFormat()
                                              : editor == int(Editor::Price) ? dmData().PriceFormat()
                                              : editor == int(Editor::Money) ? dmData().TotalFormat()
                                                                             : QString()));

    // Typed decimals survive leaving the box and the save.
    QString leftShown;
    // The second dialog types into the quantity itself. Tabbing out reformats the display, for
    // example 1,234.5678 becomes ￥1,235 with no decimals, while 1234.5678 is what gets saved.
    whenModal([&](QWidget *modal) {
        QApplication::setActiveWindow(modal);
        typeInto(modal, "rceAmount", typed);
        leftShown = modal->findChild<NumberEdit *>(QStringLiteral("rceAmount"))->text();
        click(modal, "Button1");
    });
    click(&window, "tbEdit");
    QCOMPARE(leftShown, typedShown);
    QCOMPARE(stored(amount).toDouble(), typedValue);
    QCOMPARE(messages.count(), 0);
}

void TestRecordManagerEdit::unreadableNumbersAreRefused_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("reason");
    // Each text is refused with a message that starts with the quantity's label and contains the
    // row's reason fragment.
    QTest::newRow("misplaced thousands separator") << int(Editor::Money) << "1,5" << "千位分隔符";
    QTest::newRow("two decimal points") << int(Editor::Amount) << "1.2.3" << "不是正确的数字";
    QTest::newRow("fraction in a whole number") << int(Editor::Integer) << "1.6" << "整数";
}

void TestRecordManagerEdit::unreadableNumbersAreRefused()
{
    QFETCH(int, editor);
    QFETCH(QString, text);
    QFETCH(QString, reason);
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    RecordListWindow window(facilitiesList(Editor(editor)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    bool stillOpen = false, focused = false;
    QString kept;
    whenModal([&](QWidget *modal) {
        QApplication::setActiveWindow(modal);
        auto *number = modal->findChild<NumberEdit *>(QStringLiteral("rceAmount"));
        // Pasted, so that even text the keys would not take arrives.
        textBox(number)->setText(text);
        // The refusal keeps the dialog open, leaves the pasted text as it was, and puts focus on
        // the number input.
        click(modal, "Button1");
        stillOpen = modal->isVisible();
        focused = modal->focusWidget() == number;
        kept = number->text();
        // Read right, it saves.
        textBox(number)->setText(QStringLiteral("1,500"));
        // "1,500" has its separator in the right place and reads as 1500, the only value that ends
        // up stored. Continuous add keeps the dialog open after this save, so Button2 then closes
        // it.
        click(modal, "Button1");
        click(modal, "Button2");
    });
    click(&window, "tbNew");
    QVERIFY(stillOpen);
    QVERIFY(focused);
    QCOMPARE(kept, text);
    // Only the refusal raised a message; the good save showed none.
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.startsWith(QStringLiteral("数量：")), qPrintable(messages.last().text));
    QVERIFY2(messages.last().text.contains(reason), qPrintable(messages.last().text));
    QCOMPARE(column(QStringLiteral("select F_amount from T_publicSet")), QStringList{"1500"});
}

void TestRecordManagerEdit::textsAreNeitherCutNorHeldToFifty()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    // Longer than the 255 characters the place is declared with: written by another program.
    QString longPlace;
    // 300 distinct CJK characters starting at U+4E00, which is more than the 255 the column is
    // declared with.
    for (int i = 0; i < 300; ++i)
        longPlace += QChar(0x4E00 + i);
    // Seeded as the first facility, so it gets the code 001.
    addFacility(QStringLiteral("001"), 1, longPlace);
    RecordListWindow window(facilitiesList(Editor::Number));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString shownPlace;
    whenModal([&](QWidget *modal) {
        QApplication::setActiveWindow(modal);
        shownPlace = line(modal, "edtAddress")->text();
        // Only the name changes, so the over-long stored address must be saved back whole, neither
        // cut to 255 nor refused.
        typeInto(modal, "edtName", QStringLiteral("b"));
        click(modal, "Button1");
    });
    click(&window, "tbEdit");
    QCOMPARE(shownPlace, longPlace);
    QCOMPARE(stored(QStringLiteral("select F_address from T_publicSet where F_code = '001'")).toString(), longPlace);

    // A new place takes the 255 characters of its column, a name the 50 of its
    // own; a longer text is not cut but refused, naming its input.
    QString refused;
    whenModal([&](QWidget *modal) {
        QApplication::setActiveWindow(modal);
        // The name is exactly at its 50 limit and passes, while the 260-character address is five
        // over and is refused.
        typeInto(modal, "edtName", latin(50));
        typeInto(modal, "edtAddress", latin(260));
        // Unticked, so the second, successful save closes the dialog.
        modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        click(modal, "Button1");
        QVERIFY(modal->isVisible());
        refused = messages.last().text;
        // typeInto selects all first, so the 260 characters are replaced by 255 rather than added
        // to.
        typeInto(modal, "edtAddress", latin(255));
        click(modal, "Button1");
    });
    click(&window, "tbNew");
    QVERIFY2(refused.startsWith(QStringLiteral("位置：")) && refused.contains(QStringLiteral("255")), qPrintable(refused));
    QCOMPARE(stored(QStringLiteral("select F_address from T_publicSet where F_code = '002'")).toString(), latin(255));
    QCOMPARE(stored(QStringLiteral("select F_name from T_publicSet where F_code = '002'")).toString(), latin(50));
    // The length refusal is the only message shown.
    QCOMPARE(messages.count(), 1);
}

void TestRecordManagerEdit::datesNotSetStayAsStored()
{
    TestDatabase tdb;
    QVERIFY(tdb.isValid());
    ScriptedMessages messages;
    // On SQLite a date column stores text, so only there can a value that is no date at all be
    // seeded.
    const bool sqlite = QSqlDatabase::database().driverName() == QStringLiteral("QSQLITE");
    addSuggestion(QStringLiteral("001"), QStringLiteral("no date"));
    addSuggestion(QStringLiteral("002"), QStringLiteral("a date"));
    QVERIFY(QSqlQuery().exec(QStringLiteral("update T_YJinfo set F_date = '2024-02-29' where F_code = '002'")));
    if (sqlite) {
        // Only a text column can hold what no date reads as; SQLite's dates are texts.
        addSuggestion(QStringLiteral("003"), QStringLiteral("junk"));
        // Seeds a text that does not read as a date. Editing the row must show it and store it
        // back unchanged.
        QVERIFY(QSqlQuery().exec(QStringLiteral("update T_YJinfo set F_date = '下月初' where F_code = '003'")));
    }
    Window w;
    const QStringList codes = sqlite ? QStringList{"001", "002", "003"} : QStringList{"001", "002"};
    QStringList shown;
    for (int row = 0; row < codes.size(); ++row) {
        // Making the row current is what makes tbEdit open it.
        w.window.grid()->setCurrentRow(row);
        QCOMPARE(w.current(), codes.at(row));
        whenModal([&](QWidget *modal) {
            QApplication::setActiveWindow(modal);
            auto *date = modal->findChild<QDateEdit *>(QStringLiteral("dtpDate"));
            shown << date->findChild<QLineEdit *>()->text();
            // Passing through the date and changing another input.
            date->setFocus(Qt::TabFocusReason);
            // Only the name changes, so each F_date must be written back as it was read: NULL
            // stays NULL and is shown empty, and the text stays text.
            typeInto(modal, "edtYZname", QStringLiteral("x") + codes.at(row));
            click(modal, "Button1");
        });
        click(&w.window, "tbEdit");
    }
    const auto dateOf = [](const char *code) {
        return stored(QStringLiteral("select F_date from T_YJinfo where F_code = '") + QString::fromLatin1(code)
                      + QLatin1Char('\''));
    };
    // Only the first two names are compared, because the third row exists on SQLite alone.
    QCOMPARE(column(QStringLiteral("select F_YZname from T_YJinfo order by F_code")).mid(0, 2),
             (QStringList{"x001", "x002"}));
    // The row with no date showed an empty box and is still NULL after the save, rather than
    // getting a default date.
    QCOMPARE(shown.value(0), QString());
    QVERIFY(dateOf("001").isNull());
    QCOMPARE(shown.value(1), QStringLiteral("2024-02-29"));
    QCOMPARE(dateOf("002").toDate(), QDate(2024, 2, 29));
    if (sqlite) {
        QCOMPARE(shown.value(2), QStringLiteral("下月初"));
        QCOMPARE(dateOf("003").toString(), QStringLiteral("下月初"));
    }
    QCOMPARE(messages.count(), 0);
}

VEL_DB_TEST_MAIN(TestRecordManagerEdit)
#include "tst_recordmanager_edit.moc"
