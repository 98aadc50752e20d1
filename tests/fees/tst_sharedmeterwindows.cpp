/*
 * Tests for the shared-meter list window, its meter edit window and the household chooser, each
 * run against a fresh test database. init seeds two fee items, three houses and two meters: GT01
 * holds houses 1-101 and 1-102, and GT02 holds 2-101. Modal windows are driven by whenModal, which
 * queues work before the click that opens them, so the work runs inside the modal's own event
 * loop. ScriptedMessages records every message box and answers it, which lets tests check both the
 * text and the absence of prompts. Each test then checks grid contents, focus and the rows stored
 * in T_GTinfo and T_GTdetail.
 */
#include "../estate/estatesession.h"
#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/detailgrid.h"
#include "app/rules/pendingbatch.h"
#include "dbtestmain.h"
#include "fees/sharedmeters/pendinglistpanel.h"
#include "fees/sharedmeters/tdlggtcltxz.h"
#include "fees/sharedmeters/tfrmgtfyinfoedit.h"
#include "fees/sharedmeters/tfrmgtfyinfogl.h"
#include "scriptedmessages.h"
#include "sharedfeefixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using namespace sharedfeefixture;

namespace {

// Runs work on the modal window once it shows, then closes it if still open.
void whenModal(const std::function<void(QDialog *)> &work)
{
    // A zero-delay timer only fires once the event loop runs. The caller's following click enters
    // the modal's exec loop, so work sees that window as active. whenModal must therefore be
    // called before the click, because the click does not return until the modal closes.
    QTimer::singleShot(0, [work] {
        auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A failed QVERIFY here returns only from this lambda. It records the failure, and the
        // click that opened the modal still returns normally.
        QVERIFY(modal);
        work(modal);
        // Closes the modal if work left it open, so the blocked click can return and the test does
        // not hang.
        if (modal->isVisible())
            modal->reject();
    });
}

// Reads one field as text from every row, in the order the grid shows them. A grid with no rows
// gives an empty list.
QStringList column(const GridView *grid, const QString &field)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, field).toString();
    return out;
}

// Looks the button up by object name anywhere under window. If it is missing, QVERIFY2 reports
// that name and returns before clicking.
void click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
    QVERIFY2(button, name);
    button->click();
}

}  // namespace

// The shared-meter window: meters with their households below, the edit
// window that changes a meter with its households, and the household chooser.
class TestSharedMeterWindows : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void householdsFollowTheMeter();
    void chooserOffersTheSameRoomOfAnotherBuilding();
    void householdsTakeTheCodeAsSaved();
    void occupiedOnlyOffersHousesWithAStatus();
    void continuousAddGoesOnAtTheName();
    void theRoomColumnsButtonOpensTheChooser();
    void checksRefuseWithTheirMessages_data();
    void checksRefuseWithTheirMessages();
    void cancelDropsHouseholdChanges();
    void deleteAsksAndTakesTheHouseholds();

private:
    // data is declared before window, so it is constructed first and destroyed last, around the
    // window that uses it. A failed exposure check in the constructor only leaves it early, and
    // the failure is still recorded.
    struct Window {
        TdmData data;
        TfrmGTFYinfoGL window;
        Window()
        {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        // The detail grid below the meter list, which reloads as the current meter changes.
        GridView *households() const { return window.detailGrid()->grid(); }
    };

    // The meter edit window in its mode, with the inputs as that mode fills them.
    static void open(TfrmGTFYinfoEdit &editor, RecordEditWindow::Mode mode)
    {
        // The mode is applied before the fields load. Fields are read from the current meter only
        // in EditMode, so a NewMode editor starts with no households.
        editor.ApplyMode(mode);
        editor.LoadFields(mode == RecordEditWindow::EditMode);
    }
    // Showing is needed only where a test reads focus or clicks into the viewport; the other tests
    // use the editor hidden.
    static void showEditor(TfrmGTFYinfoEdit &editor)
    {
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<EstateSession> m_session;
    // Ids in insertion order. The meters seeded in init and the chooser checks index into this
    // list.
    QList<int> m_houses;   // 1-101, 1-102, 2-101
};

void TestSharedMeterWindows::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_session = std::make_unique<EstateSession>();
    addItem(kWater, 0.8);
    addItem(kPower, 0.5);
    m_houses = {addHouse(QStringLiteral("1"), QStringLiteral("101")), addHouse(QStringLiteral("1"), QStringLiteral("102")),
                addHouse(QStringLiteral("2"), QStringLiteral("101"))};
    // GT01 gets the first two houses and GT02 the third. The household lists expected by later
    // tests follow from this.
    addMeter(QStringLiteral("GT01"), QStringLiteral("一号楼水表"), kWater, 1000, {m_houses.at(0), m_houses.at(1)});
    addMeter(QStringLiteral("GT02"), QStringLiteral("二号楼电表"), kPower, 20, {m_houses.at(2)});
}

void TestSharedMeterWindows::cleanup()
{
    // Released in reverse order of creation, so the session goes before the database it was opened
    // on.
    m_session.reset();
    m_db.reset();
}

void TestSharedMeterWindows::householdsFollowTheMeter()
{
    Window w;
    QCOMPARE(w.window.windowTitle(), QStringLiteral("公摊费用项目设置"));
    // Both meters are listed in code order, and the detail grid starts on GT01 with its two
    // households.
    QCOMPARE(column(w.window.grid(), QStringLiteral("F_code")), (QStringList{"GT01", "GT02"}));
    QCOMPARE(column(w.households(), QStringLiteral("F_FZname")), (QStringList{"业主1-101", "业主1-102"}));
    // Moving to GT02 reloads the detail grid with that meter's single household.
    w.window.navigateNext();
    QCOMPARE(column(w.households(), QStringLiteral("F_FZname")), QStringList{"业主2-101"});
}

void TestSharedMeterWindows::chooserOffersTheSameRoomOfAnotherBuilding()
{
    Window w;
    // Parented to the list window, as when the list opens it.
    TfrmGTFYinfoEdit editor(&w.window);
    open(editor, RecordEditWindow::NewMode);
    QCOMPARE(editor.households().rowCount(), 0);

    QStringList before, after;
    whenModal([&](QDialog *modal) {
        auto *chooser = qobject_cast<TDLGgtcltXZ *>(modal);
        QVERIFY(chooser);
        QCOMPARE(chooser->windowTitle(), QStringLiteral("房屋信息选择"));
        GridView *grid = chooser->grid();
        before = column(grid, QStringLiteral("F_ID"));
        // Selects house 1-101 by its id and adds it to the editor. The chooser then drops that
        // house from its own grid.
        grid->setCurrentRow(grid->findRow(QStringLiteral("F_ID"), m_houses.at(0)));
        chooser->addCurrent();
        after = column(grid, QStringLiteral("F_ID"));
    });
    click(&editor, "btnAdd");
    // Builds a sorted list of ids as text. Sorting both sides makes the comparisons independent of
    // row order.
    const auto ids = [](std::initializer_list<int> list) {
        QStringList out;
        for (int id : list)
            out << QString::number(id);
        out.sort();
        return out;
    };
    before.sort();
    after.sort();
    QCOMPARE(before, ids({m_houses.at(0), m_houses.at(1), m_houses.at(2)}));
    // Room 101 of building 1 is listed now; room 101 of building 2 is still offered.
    QCOMPARE(after, ids({m_houses.at(1), m_houses.at(2)}));
    QCOMPARE(column(editor.householdList()->grid(), QStringLiteral("F_FZname")), QStringList{"业主1-101"});

    // Opened again, the chooser still leaves out only that house.
    QStringList reopened;
    // The second opening checks that the chooser still leaves out the house already on the
    // editor's list.
    whenModal([&](QDialog *modal) {
        reopened = column(qobject_cast<TDLGgtcltXZ *>(modal)->grid(), QStringLiteral("F_ID"));
    });
    click(&editor, "btnAdd");
    reopened.sort();
    QCOMPARE(reopened, ids({m_houses.at(1), m_houses.at(2)}));
}

void TestSharedMeterWindows::householdsTakeTheCodeAsSaved()
{
    // Records message boxes; a count of zero after the save shows that no check refused it.
    ScriptedMessages messages;
    Window w;
    TfrmGTFYinfoEdit editor(&w.window);
    open(editor, RecordEditWindow::NewMode);
    // A household added while the code box still held a first try.
    auto *code = editor.findChild<QLineEdit *>(QStringLiteral("edtCode"));
    // The household is added while the code box holds GT0. The save must file it under GT03, so no
    // detail row is left under GT0.
    code->setText(QStringLiteral("GT0"));
    editor.addHousehold({{QStringLiteral("F_ID"), m_houses.at(2)}, {QStringLiteral("F_code"), QStringLiteral("101")},
                         {QStringLiteral("F_XQname"), kSunny}, {QStringLiteral("F_LDcode"), QStringLiteral("2")},
                         {QStringLiteral("F_FZname"), QStringLiteral("业主2-101")}});
    code->setText(QStringLiteral("GT03"));
    editor.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("三号表"));
    // Unticked here, unlike continuousAddGoesOnAtTheName, where ticking it keeps the editor open
    // after saving.
    editor.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
    QVERIFY(editor.save());
    QCOMPARE(messages.count(), 0);
    // The fixture's column runs SQL and lists the first column of its rows. The namespace
    // qualifier tells it apart from the local grid helper.
    QCOMPARE(sharedfeefixture::column(QStringLiteral("select F_mainID from T_GTdetail where F_code = 'GT03'")),
             QStringList{QString::number(m_houses.at(2))});
    QCOMPARE(text(QStringLiteral("select count(*) from T_GTdetail where F_code = 'GT0'")), QStringLiteral("0"));
    // The list shows the new meter with its household.
    QCOMPARE(w.window.currentValue(QStringLiteral("F_code")).toString(), QStringLiteral("GT03"));
    QCOMPARE(column(w.households(), QStringLiteral("F_FZname")), QStringList{"业主2-101"});
}

void TestSharedMeterWindows::occupiedOnlyOffersHousesWithAStatus()
{
    QSqlQuery q;
    // House 1-102 loses its status and 2-101 gets a different one. With the chooser's CheckBox1
    // ticked and the query re-run, only 1-101 is offered.
    QVERIFY(q.exec(QStringLiteral("update T_FCinfo set F_curStatus = NULL where F_ID = %1").arg(m_houses.at(1))));
    QVERIFY(q.exec(QStringLiteral("update T_FCinfo set F_curStatus = '未销售' where F_ID = %1").arg(m_houses.at(2))));
    Window w;
    TfrmGTFYinfoEdit editor(&w.window);
    open(editor, RecordEditWindow::NewMode);
    QStringList offered;
    whenModal([&](QDialog *modal) {
        modal->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
        click(modal, "btnQuery");
        offered = column(qobject_cast<TDLGgtcltXZ *>(modal)->grid(), QStringLiteral("F_ID"));
    });
    click(&editor, "btnAdd");
    QCOMPARE(offered, QStringList{QString::number(m_houses.at(0))});
}

void TestSharedMeterWindows::continuousAddGoesOnAtTheName()
{
    ScriptedMessages messages;
    Window w;
    TfrmGTFYinfoEdit editor(&w.window);
    open(editor, RecordEditWindow::NewMode);
    showEditor(editor);
    editor.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(QStringLiteral("GT05"));
    editor.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(QStringLiteral("五号表"));
    // Ticked: after saving, the editor stays visible with focus back on the name box, ready for
    // the next meter.
    editor.findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(true);
    QVERIFY(editor.save());
    QCOMPARE(messages.count(), 0);
    QVERIFY(editor.isVisible());
    QCOMPARE(editor.focusWidget(), editor.findChild<QLineEdit *>(QStringLiteral("edtName")));
}

void TestSharedMeterWindows::theRoomColumnsButtonOpensTheChooser()
{
    Window w;
    TfrmGTFYinfoEdit editor(&w.window);
    open(editor, RecordEditWindow::EditMode);
    showEditor(editor);
    GridView *grid = editor.householdList()->grid();
    // Row 0 exists because EditMode loaded the current meter's households. buttonRect gives the
    // button area inside that cell, and a click on its centre should open the chooser.
    const QRect cell = grid->visualRect(grid->model()->index(0, grid->columnOfField(QStringLiteral("F_FZcode"))));
    bool opened = false;
    // opened is set only if the modal that shows is the household chooser.
    whenModal([&](QDialog *modal) { opened = qobject_cast<TDLGgtcltXZ *>(modal) != nullptr; });
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, GridCellDelegate::buttonRect(cell).center());
    QVERIFY(opened);
}

void TestSharedMeterWindows::checksRefuseWithTheirMessages_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("focus");

    // kind is compared with the recorded message's kind, and focus names the input that should
    // hold focus after the refusal.
    QTest::newRow("no code") << "" << "新表" << "项目编号不能为空！" << 0 << "edtCode";
    QTest::newRow("taken code") << "GT02" << "新表" << "费项编号重复，请修改！" << 3 << "edtCode";
    QTest::newRow("taken name") << "GT09" << "二号楼电表" << "费项名称重复，请修改！" << 3 << "edtName";
}

void TestSharedMeterWindows::checksRefuseWithTheirMessages()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(QString, focus);
    ScriptedMessages messages;
    Window w;
    TfrmGTFYinfoEdit editor(&w.window);
    // Shown so that the check on focusWidget after the refused save has a visible window to read.
    editor.show();
    open(editor, RecordEditWindow::NewMode);
    editor.findChild<QLineEdit *>(QStringLiteral("edtCode"))->setText(code);
    editor.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
    QVERIFY(!editor.save());
    QCOMPARE(messages.texts(), QStringList{message});
    QCOMPARE(messages.last().kind, kind);
    QCOMPARE(editor.focusWidget()->objectName(), focus);
    // Still only the two seeded meters, so nothing was written.
    QCOMPARE(text(QStringLiteral("select count(*) from T_GTinfo")), QStringLiteral("2"));
}

void TestSharedMeterWindows::cancelDropsHouseholdChanges()
{
    ScriptedMessages messages;
    Window w;
    // tbEdit opens the edit window modally. Removing a household asks a question that
    // ScriptedMessages answers so the row goes, leaving one. Button2 then leaves without saving.
    whenModal([&](QDialog *modal) {
        auto *editor = qobject_cast<TfrmGTFYinfoEdit *>(modal);
        QVERIFY(editor);
        QCOMPARE(editor->windowTitle(), QStringLiteral("公表分摊项目 - 修改"));
        // The code cannot be changed on an existing meter.
        QVERIFY(editor->findChild<QLineEdit *>(QStringLiteral("edtCode"))->isReadOnly());
        editor->householdList()->grid()->setCurrentRow(0);
        click(editor, "btnDelete");
        QCOMPARE(editor->households().rowCount(), 1);
        click(editor, "Button2");
    });
    click(&w.window, "tbEdit");
    QCOMPARE(messages.texts(), QStringList{"真的要删除当前用户名为 \"业主1-101\"的信息吗？"});
    // GT01 still has both detail rows in the database and in the list, because the removal was
    // only in the edit window.
    QCOMPARE(text(QStringLiteral("select count(*) from T_GTdetail where F_code = 'GT01'")), QStringLiteral("2"));
    QCOMPARE(column(w.households(), QStringLiteral("F_FZname")), (QStringList{"业主1-101", "业主1-102"}));
}

void TestSharedMeterWindows::deleteAsksAndTakesTheHouseholds()
{
    // The first delete prompt is answered No, so both meters remain. answerNext then sets Yes for
    // the second prompt.
    ScriptedMessages messages(AnswerNo);
    Window w;
    click(&w.window, "tbDel");
    QCOMPARE(messages.texts(), QStringList{"真的要删除当前公表编号为GT01公摊用户记录吗？"});
    QCOMPARE(text(QStringLiteral("select count(*) from T_GTinfo")), QStringLiteral("2"));

    messages.answerNext(AnswerYes);
    click(&w.window, "tbDel");
    // The delete removed GT01 from T_GTinfo together with its detail rows, and the list refreshed
    // to GT02 only.
    QCOMPARE(sharedfeefixture::column(QStringLiteral("select F_code from T_GTinfo")), QStringList{"GT02"});
    QCOMPARE(sharedfeefixture::column(QStringLiteral("select distinct F_code from T_GTdetail")), QStringList{"GT02"});
    QCOMPARE(column(w.window.grid(), QStringLiteral("F_code")), QStringList{"GT02"});
}

// Because the Q_OBJECT class is declared in this .cpp, the moc output included after this line is
// required.
VEL_DB_TEST_MAIN(TestSharedMeterWindows)
#include "tst_sharedmeterwindows.moc"
