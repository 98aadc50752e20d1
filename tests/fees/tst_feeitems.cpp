/*
 * Drives the fee item list window TfrmFYinfoGL and its edit dialog against a fresh database for
 * each test. Rows are written with plain SQL and the window is shown through Window. Dialog work
 * is queued with whenModal before the toolbar click that opens the dialog, because that click
 * returns only after the dialog closes. Results are read back with column() and history();
 * history() covers every place the billing history copies an item name, so a rename can be checked
 * table by table. failUpdatesOf and a second connection make the database refuse a save or race
 * it.
 */
#include "app/datamodule.h"
#include "app/rules/numberformat.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/statuspanels.h"
#include "db/dialect.h"
#include "dbtestmain.h"
#include "fees/rules/feeitemrenamecascade.h"
#include "fees/feeitems/tfrmfyinfoedit.h"
#include "fees/feeitems/tfrmfyinfogl.h"
#include "otherclient.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

// Warns on a failed query and returns what it read, which is empty in that case, so the next
// comparison fails with the warning in the log.
QStringList column(const QString &sql)
{
    QStringList out;
    QSqlQuery q;
    if (!q.exec(sql))
        qWarning("%s", qPrintable(q.lastError().text()));
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void run(const QString &sql)
{
    QSqlQuery q;
    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + QLatin1Char(' ') + sql));
}

// Finds a line edit by object name, or returns null when the widget has none.
QLineEdit *line(QWidget *w, const char *name)
{
    return w->findChild<QLineEdit *>(QString::fromLatin1(name));
}

// Fails the check when the button is missing or disabled, so pressing a control that a user could
// not press fails the test.
void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(b && b->isEnabled(), name);
    b->click();
}

// Queues work for the next pass of the event loop. Called before the click that opens a dialog, it
// runs inside the dialog's own loop with the dialog as the active modal widget. The click returns
// only after work closes the dialog, so references the work captured from the test stay valid
// while it runs.
template <typename Work>
void whenModal(Work work)
{
    QTimer::singleShot(0, [work] {
        QWidget *modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        work(modal);
    });
}

}  // namespace

// The fee item window: its list, the unique name, the new code on a taken
// one, and the name carried into the billing history in one transaction.
class TestFeeItems : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listShowsItemsWithPriceFormatAndFilters();
    void newItemsWithContinuousAdd();
    void codeTakenByAnotherClient();
    void duplicateNamesAreRefused();
    void aNameSavedMeanwhileIsRefusedByName();
    void renameCarriesTheNameAlong();
    void newItemLeavesRecordsWithoutNameAlone();
    void failedRenameLeavesEverything();
    void deleteKeepsTheRecords();

private:
    // Writes an item row directly, with memo "memo " plus the name; the list's memo filter matches
    // on that text.
    static void addItem(const QString &code, const QString &name, double price = 1.5)
    {
        QSqlQuery q;
        q.prepare(QStringLiteral("insert into T_FYinfo (F_code, F_name, F_SFprice, F_memo1) values (:c, :n, :p, :m)"));
        q.bindValue(QStringLiteral(":c"), code);
        q.bindValue(QStringLiteral(":n"), name);
        q.bindValue(QStringLiteral(":p"), price);
        q.bindValue(QStringLiteral(":m"), QStringLiteral("memo ") + name);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    }
    // Payable fees, shared-fee records and a shared meter named after items.
    static void addHistory(const QStringList &names)
    {
        // Item n gives a fee record at price 1, a shared fee record with id 0000000n whose name
        // and type both carry the name, and meter Gn of that type. A null QString name reads back
        // as empty through history().
        int n = 0;
        for (const QString &name : names) {
            ++n;
            QSqlQuery q;
            q.prepare(QStringLiteral("insert into T_wyFYrec (F_SFname, F_price) values (:n, 1)"));
            q.bindValue(QStringLiteral(":n"), name);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            q.prepare(QStringLiteral("insert into T_wyGTrec (F_GTid, F_SFname, F_GTtype) values (:id, :n, :n)"));
            q.bindValue(QStringLiteral(":id"), QStringLiteral("0000000%1").arg(n));
            q.bindValue(QStringLiteral(":n"), name);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
            q.prepare(QStringLiteral("insert into T_GTinfo (F_code, F_name, F_type) values (:c, :c, :n)"));
            q.bindValue(QStringLiteral(":c"), QStringLiteral("G%1").arg(n));
            q.bindValue(QStringLiteral(":n"), name);
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
    }
    // Returns one text per place an item name is copied to, each column in id order joined by '|'.
    // For example, addHistory({水费}) reads back as 水费 four times.
    static QStringList history()
    {
        return QStringList{column(QStringLiteral("select COALESCE(F_SFname,'') from T_wyFYrec order by F_ID")).join('|'),
                           column(QStringLiteral("select COALESCE(F_SFname,'') from T_wyGTrec order by F_ID")).join('|'),
                           column(QStringLiteral("select COALESCE(F_GTtype,'') from T_wyGTrec order by F_ID")).join('|'),
                           column(QStringLiteral("select COALESCE(F_type,'') from T_GTinfo order by F_ID")).join('|')};
    }
    // Makes every update of the table abort. The trigger stays until init builds the next
    // database.
    static void failUpdatesOf(const QString &table)
    {
        if (db::Dialect::of(QSqlDatabase::database()).isSqlite()) {
            run(QStringLiteral("create trigger refuse_update before update on ") + table
                + QStringLiteral(" begin select raise(abort, 'refused'); end"));
            return;
        }
        run(QStringLiteral("create or replace function refuse_update() returns trigger as $$ "
                           "begin raise exception 'refused'; end $$ language plpgsql"));
        run(QStringLiteral("create trigger refuse_update before update on ") + table
            + QStringLiteral(" for each row execute function refuse_update()"));
    }
    // Shows the list window and waits until it is exposed, because the tests click its buttons and
    // read its grid.
    struct Window {
        TfrmFYinfoGL window;
        Window()
        {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
    };

    // Emplaced in init and reset in cleanup, giving every test an empty database.
    std::optional<TestDatabase> m_db;
};

void TestFeeItems::init()
{
    m_db.emplace();
    QVERIFY(m_db->isValid());
}

void TestFeeItems::cleanup()
{
    m_db.reset();
}

void TestFeeItems::listShowsItemsWithPriceFormatAndFilters()
{
    addItem(QStringLiteral("001"), QStringLiteral("水费"), 2.5);
    addItem(QStringLiteral("002"), QStringLiteral("物业费"), 1234.5);
    Window w;
    QCOMPARE(w.window.windowTitle(), QStringLiteral("费用项目设置"));
    // Panel 3 shows the number of rows listed, here both items.
    QCOMPARE(w.window.statusPanels()->panelText(3), QStringLiteral("记录数：2"));
    GridView *grid = w.window.grid();
    const int price = grid->columnOfField(QStringLiteral("F_SFprice"));
    QVERIFY(price >= 0);
    QCOMPARE(grid->columns().at(price).caption, QStringLiteral("单位价格"));
    // Class 5 gives price columns the run's price format over the stored one.
    QCOMPARE(grid->gridModel()->columns().at(price).displayFormat, dmData().PriceFormat());
    // Row 1 is item 002, so its price cell reads 1234.5 in the run's price format.
    QCOMPARE(grid->gridModel()->index(1, price).data().toString(), formatNumber(1234.5, dmData().PriceFormat()));

    auto *field = w.window.findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    auto *edit = line(&w.window, "Edit1");
    // Filtering the 编号 field for 002 leaves one row.
    field->setCurrentIndex(field->findText(QStringLiteral("编号")));
    edit->setText(QStringLiteral("002"));
    QCOMPARE(w.window.recordCount(), 1);
    // Choosing another field empties the filter text, which shows both rows again.
    field->setCurrentIndex(field->findText(QStringLiteral("备注")));
    QVERIFY(edit->text().isEmpty());
    QCOMPARE(w.window.recordCount(), 2);
    // Item 001's memo is "memo 水费", which contains 水, and 物业费's memo does not, so only 001 remains
    // and becomes current.
    edit->setText(QStringLiteral("水"));
    QCOMPARE(w.window.recordCount(), 1);
    QCOMPARE(w.window.currentValue(QStringLiteral("F_code")).toString(), QStringLiteral("001"));
}

void TestFeeItems::newItemsWithContinuousAdd()
{
    ScriptedMessages messages;
    Window w;
    QString firstCode, secondCode, areaKept, title;
    bool codeReadOnly = false;
    QStringList hints;
    // The dialog proposes code 001, read-only. After the first save with CheckBox1 checked, it
    // stays open with code 002 and keeps the area. With the box unchecked, the second save closes
    // it.
    whenModal([&](QWidget *modal) {
        title = modal->windowTitle();
        firstCode = line(modal, "edtCode")->text();
        codeReadOnly = line(modal, "edtCode")->isReadOnly();
        for (QLabel *label : modal->findChildren<QLabel *>())
            if (label->text().startsWith(QLatin1Char('1')) || label->text().startsWith(QLatin1Char('4')))
                hints << label->text();
        line(modal, "edtName")->setText(QStringLiteral("水费"));
        modal->findChild<QComboBox *>(QStringLiteral("cbbSFtype"))->setEditText(QStringLiteral("按用量"));
        modal->findChild<NumberEdit *>(QStringLiteral("ceSFprice"))->setValue(2.5);
        modal->findChild<QComboBox *>(QStringLiteral("cbbXQname"))->setEditText(QStringLiteral("阳光"));
        click(modal, "Button1");
        secondCode = line(modal, "edtCode")->text();
        areaKept = modal->findChild<QComboBox *>(QStringLiteral("cbbXQname"))->currentText();
        line(modal, "edtName")->setText(QStringLiteral("电费"));
        modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        click(modal, "Button1");
    });
    click(&w.window, "tbNew");
    QCOMPARE(title, QStringLiteral("费用项目 - 新增"));
    QCOMPARE(firstCode, QStringLiteral("001"));
    QVERIFY(codeReadOnly);
    QCOMPARE(hints, (QStringList{"1.按住户收取的物业费如：治安费等；", "4.自定义的物业费价格可以自由设定；"}));
    QCOMPARE(secondCode, QStringLiteral("002"));
    QCOMPARE(areaKept, QStringLiteral("阳光"));
    // The second item has no charge type although the first had one: of the typed values, only the
    // area carries over.
    QCOMPARE(column(QStringLiteral("select F_code || ':' || F_name || ':' || COALESCE(F_SFtype,'') || ':' || F_XQname "
                                   "from T_FYinfo order by F_code")),
             (QStringList{"001:水费:按用量:阳光", "002:电费::阳光"}));
    QCOMPARE(column(QStringLiteral("select F_SFprice from T_FYinfo where F_code = '001'")).value(0).toDouble(), 2.5);
    // The item saved last is the current row.
    QCOMPARE(w.window.currentValue(QStringLiteral("F_code")).toString(), QStringLiteral("002"));
    QCOMPARE(messages.count(), 0);
}

void TestFeeItems::codeTakenByAnotherClient()
{
    ScriptedMessages messages;
    QSqlDatabase other = m_db->openAnotherConnection(QStringLiteral("other"));
    Window w;
    // The other connection takes code 001 while the dialog still shows it. Saving then stores
    // "mine" under 002 with no message.
    whenModal([&](QWidget *modal) {
        QSqlQuery q(other);
        QVERIFY(q.exec(QStringLiteral("insert into T_FYinfo (F_code, F_name) values ('001', 'theirs')")));
        line(modal, "edtName")->setText(QStringLiteral("mine"));
        modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        click(modal, "Button1");
    });
    click(&w.window, "tbNew");
    QCOMPARE(messages.count(), 0);
    QCOMPARE(column(QStringLiteral("select F_code from T_FYinfo where F_name = 'mine'")), QStringList{"002"});
}

void TestFeeItems::duplicateNamesAreRefused()
{
    ScriptedMessages messages;
    addItem(QStringLiteral("001"), QStringLiteral("Water"));
    Window w;
    bool open = false, nameFocused = false;
    whenModal([&](QWidget *modal) {
        // Names are compared trimmed and without regard to case, so " water " is refused against
        // Water. The dialog stays open and focus returns to the name field.
        line(modal, "edtName")->setText(QStringLiteral(" water "));
        click(modal, "Button1");
        open = modal->isVisible();
        nameFocused = modal->focusWidget() == line(modal, "edtName");
        // An empty name is accepted once, and only once.
        line(modal, "edtName")->setText(QString());
        // The first empty name is saved as item 002, and the dialog stays open because CheckBox1
        // is still checked. The blank name that follows trims to that saved empty one and is
        // refused.
        click(modal, "Button1");
        line(modal, "edtName")->setText(QStringLiteral("  "));
        click(modal, "Button1");
        // Button2 closes the dialog without saving.
        click(modal, "Button2");
    });
    click(&w.window, "tbNew");
    QVERIFY(open);
    QVERIFY(nameFocused);
    QCOMPARE(messages.texts(), (QStringList{"费项名称重复，请修改！", "费项名称重复，请修改！"}));
    QCOMPARE(messages.last().kind, int(MessError));
    QCOMPARE(column(QStringLiteral("select F_name from T_FYinfo order by F_code")), (QStringList{"Water", ""}));

    // Changing an item may keep its own name.
    messages.clear();
    // Editing item 001 while keeping its own name is allowed, because the check leaves out the
    // item being changed.
    w.window.navigateFirst();
    whenModal([&](QWidget *modal) {
        line(modal, "edtName")->setText(QStringLiteral("Water"));
        click(modal, "Button1");
    });
    click(&w.window, "tbEdit");
    QCOMPARE(messages.count(), 0);
}

// Another workstation saves the same name after this window checked it:
// the save, waiting for that workstation's lock, reads the name as taken.
void TestFeeItems::aNameSavedMeanwhileIsRefusedByName()
{
    ScriptedMessages messages;
    Window w;
    std::unique_ptr<OtherClient> other;
    whenModal([&](QWidget *modal) {
        line(modal, "edtName")->setText(QStringLiteral("水费"));
        other = OtherClient::winsTheLock(m_db->settings(), QStringLiteral("T_FYinfo"), [](QSqlDatabase db) {
            QSqlQuery q(db);
            return q.exec(QStringLiteral("insert into T_FYinfo (F_code, F_name) values ('009', '水费')"));
        });
        click(modal, "Button1");
        QVERIFY(modal->isVisible());
        click(modal, "Button2");
    });
    click(&w.window, "tbNew");
    // The message is the dialog's duplicate-name text, and only the other client's 009 carries the
    // name.
    QCOMPARE(messages.texts(), QStringList{TfrmFYinfoEdit::kDuplicateName});
    QCOMPARE(column(QStringLiteral("select F_code from T_FYinfo where F_name = '水费'")), QStringList{"009"});
}

void TestFeeItems::renameCarriesTheNameAlong()
{
    ScriptedMessages messages;
    addItem(QStringLiteral("001"), QStringLiteral("水费"), 2);
    addItem(QStringLiteral("002"), QStringLiteral("电费"), 1);
    // The null third name gives records with no name, which stay empty through both edits.
    addHistory({QStringLiteral("水费"), QStringLiteral("电费"), QString(), QStringLiteral("水费")});
    Window w;
    // A new price leaves the records at their old price and name.
    whenModal([&](QWidget *modal) {
        // Only the price changes and the name stays, so no history row is touched and the fee
        // records keep their price of 1.
        modal->findChild<NumberEdit *>(QStringLiteral("ceSFprice"))->setValue(3);
        click(modal, "Button1");
    });
    click(&w.window, "tbEdit");
    QCOMPARE(history(), (QStringList{"水费|电费||水费", "水费|电费||水费", "水费|电费||水费", "水费|电费||水费"}));
    QCOMPARE(column(QStringLiteral("select F_price from T_wyFYrec where F_SFname = '水费'")), (QStringList{"1", "1"}));

    QString title;
    whenModal([&](QWidget *modal) {
        title = modal->windowTitle();
        // The spaces are trimmed before saving. Every 水费 in all four history columns becomes 自来水费,
        // while 电费 and the unnamed rows stay as they were.
        line(modal, "edtName")->setText(QStringLiteral(" 自来水费 "));
        click(modal, "Button1");
    });
    click(&w.window, "tbEdit");
    QCOMPARE(title, QStringLiteral("费用项目 - 修改"));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(column(QStringLiteral("select F_name from T_FYinfo order by F_code")), (QStringList{"自来水费", "电费"}));
    const QString renamed = QStringLiteral("自来水费|电费||自来水费");
    QCOMPARE(history(), (QStringList{renamed, renamed, renamed, renamed}));
    // The renamed item stays the current row.
    QCOMPARE(w.window.currentValue(QStringLiteral("F_code")).toString(), QStringLiteral("001"));
}

void TestFeeItems::newItemLeavesRecordsWithoutNameAlone()
{
    // Writes records with an empty name and with a null name; saving a new item must not treat
    // either as an old name to replace.
    run(QStringLiteral("insert into T_wyFYrec (F_SFname) values ('')"));
    run(QStringLiteral("insert into T_wyFYrec (F_SFname) values (NULL)"));
    Window w;
    whenModal([&](QWidget *modal) {
        line(modal, "edtName")->setText(QStringLiteral("水费"));
        modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        click(modal, "Button1");
    });
    click(&w.window, "tbNew");
    QCOMPARE(column(QStringLiteral("select COALESCE(F_SFname, '<null>') from T_wyFYrec order by F_ID")),
             (QStringList{"", "<null>"}));
    // A whitespace-only old name gives false, whatever the new name is.
    QVERIFY(!FeeItemRenameCascade::applies(QStringLiteral(" "), QStringLiteral("x")));
}

void TestFeeItems::failedRenameLeavesEverything()
{
    ScriptedMessages messages;
    addItem(QStringLiteral("001"), QStringLiteral("水费"));
    addHistory({QStringLiteral("水费")});
    // The rename's update of the meters' fee type is refused, so the whole save fails.
    failUpdatesOf(QStringLiteral("T_GTinfo"));
    Window w;
    bool open = false;
    whenModal([&](QWidget *modal) {
        line(modal, "edtName")->setText(QStringLiteral("新水费"));
        click(modal, "Button1");
        open = modal->isVisible();
        click(modal, "Button2");
    });
    click(&w.window, "tbEdit");
    QVERIFY(open);
    // The dialog stays open, and the item's name and all four history columns still read 水费, so
    // none of the name's copies changed.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存失败，请检测数据库连接！")});
    QCOMPARE(column(QStringLiteral("select F_name from T_FYinfo")), QStringList{"水费"});
    QCOMPARE(history(), (QStringList{"水费", "水费", "水费", "水费"}));
}

void TestFeeItems::deleteKeepsTheRecords()
{
    ScriptedMessages messages;
    addItem(QStringLiteral("001"), QStringLiteral("水费"));
    addHistory({QStringLiteral("水费")});
    Window w;
    // The confirmation names the item's code. Once it is answered, the item is gone, while its fee
    // records, shared fee records and meter keep the name.
    click(&w.window, "tbDel");
    QCOMPARE(messages.last().text, QStringLiteral("真的要删除当前编号001吗？"));
    QCOMPARE(messages.last().caption, QStringLiteral("系统提示"));
    QCOMPARE(w.window.recordCount(), 0);
    QCOMPARE(history(), (QStringList{"水费", "水费", "水费", "水费"}));
}

VEL_DB_TEST_MAIN(TestFeeItems)
#include "tst_feeitems.moc"
