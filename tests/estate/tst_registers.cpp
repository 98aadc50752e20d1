/*
 * Tests the public-facilities list and the suggestion, cleaning and patrol registers by opening
 * each list window, seeding its table and driving its editor dialog. init gives every test
 * function a fresh database and data module, and cleanup releases them. A test seeds rows with the
 * fixture helpers and opens a window with open(). It registers a whenOpens callback that runs
 * against the named dialog once a toolbar click opens it. ScriptedMessages records message boxes
 * and can script answers. codes() reads the grid's F_code column so results can be compared as
 * lists, and tableOf() maps the same window names to tables for the data-driven rows.
 */
#include "app/datamodule.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/filterbar.h"
#include "app/recordmanager/numberedit.h"
#include "app/recordmanager/recordlistwindow.h"
#include "dbtestmain.h"
#include "app/grid/gridcelldelegate.h"
#include "estate/registerwindowdefs.h"
#include "estate/tfrmpublicsetgl.h"
#include "estate/tfrmxlinfogl.h"
#include "estate/tfrmyjinfogl.h"
#include "app/recordmanager/valuelistpanel.h"
#include "estatefixture.h"
#include "estatesession.h"
#include "estatewindowhelpers.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QToolButton>

#include <optional>

using namespace estatefixture;
using estatewindows::input;
using estatewindows::whenOpens;

// The public facilities and the three registers: windows described by data
// with the few rules of their own.
class TestRegisters : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void proposedCodes_data();
    void proposedCodes();
    void filtersMatchAsEachListSays_data();
    void filtersMatchAsEachListSays();
    void deleteQuestions_data();
    void deleteQuestions();
    void stoppedFacilitiesHiddenUnlessAskedAndRed();
    void facilityAmountFollowsQuantityAndPrice();
    void takenSuggestionNumberStopsSilently();
    void takenPatrolNumberTakesTheNextFree();
    void patrolTimeIsKeptWhenUntouched();
    void suggestionValueListCombinesWithTheFilter();
    void restrictedOperatorSeesHisAreasAndUnassignedRows();

private:
    static RecordListWindow *open(const QString &which);
    static QStringList codes(const RecordListWindow *window);
    static QString tableOf(const QString &which);

    // Held in optionals so init can build them anew for each test function and cleanup can drop
    // them before the next one.
    std::optional<TestDatabase> m_db;
    std::optional<TdmData> m_data;
};

void TestRegisters::init()
{
    // The database comes first and the data module second; cleanup undoes them in reverse order.
    m_db.emplace();
    // On failure QVERIFY returns from init here, so m_data is not built over an invalid database.
    QVERIFY(m_db->isValid());
    m_data.emplace();
}

void TestRegisters::cleanup()
{
    // Released in the reverse order of init: the data module goes before the database.
    m_data.reset();
    m_db.reset();
}

// Any name other than cleaning, patrol or suggestions opens the facilities window, so the data
// rows' "facilities" reaches the last branch. Cleaning is a plain RecordListWindow built from its
// definition; the others are their own subclasses.
RecordListWindow *TestRegisters::open(const QString &which)
{
    RecordListWindow *w = nullptr;
    if (which == QLatin1String("cleaning"))
        w = new RecordListWindow(RegisterWindowDefs::cleaning());
    else if (which == QLatin1String("patrol"))
        w = new TfrmXLinfoGL;
    else if (which == QLatin1String("suggestions"))
        w = new TfrmYJinfoGL;
    else
        w = new TfrmPublicSetGL;
    // close() then deletes the window, which is why the tests hold it in a QPointer.
    w->setAttribute(Qt::WA_DeleteOnClose);
    w->show();
    // Only a warning: the test goes on even when the window was not exposed in time.
    if (!QTest::qWaitForWindowExposed(w))
        qWarning("window not shown");
    return w;
}

// Rows are read in grid order, so a comparison checks both which rows are shown and their order.
QStringList TestRegisters::codes(const RecordListWindow *window)
{
    QStringList out;
    for (int r = 0; r < window->grid()->rowCount(); ++r)
        out << window->grid()->value(r, QStringLiteral("F_code")).toString();
    return out;
}

QString TestRegisters::tableOf(const QString &which)
{
    // Uses the same fallback as open(): every unnamed kind maps to T_publicSet.
    return which == QLatin1String("suggestions") ? QStringLiteral("T_YJinfo")
           : which == QLatin1String("cleaning")  ? QStringLiteral("T_BJinfo")
           : which == QLatin1String("patrol")    ? QStringLiteral("T_XLinfo")
                                                 : QStringLiteral("T_publicSet");
}

// firstCode is the code proposed for an empty table, three digits for suggestions and six
// elsewhere. focusAfterSave is the widget that holds focus after a save that keeps the dialog
// open.
void TestRegisters::proposedCodes_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("firstCode");
    QTest::addColumn<QString>("focusAfterSave");
    QTest::newRow("suggestions") << "suggestions" << "TfrmYJinfoEdit" << "001" << "dtpDate";
    QTest::newRow("cleaning") << "cleaning" << "TfrmBJinfoEdit" << "000001" << "cbbArea";
    QTest::newRow("patrol") << "patrol" << "TfrmXLinfoEdit" << "000001" << "edtDSRemp";
    QTest::newRow("facilities") << "facilities" << "TfrmPublicSetEdit" << "000001" << "edtName";
}

void TestRegisters::proposedCodes()
{
    QFETCH(QString, which);
    QFETCH(QString, editor);
    QFETCH(QString, firstCode);
    QFETCH(QString, focusAfterSave);
    EstateSession session;
    addArea(QStringLiteral("阳光小区"));
    ScriptedMessages messages;
    QPointer<RecordListWindow> w = open(which);
    bool opened = false;
    whenOpens(editor, &opened, [&](QDialog *dialog) {
        QCOMPARE(input<QLineEdit>(dialog, "edtCode")->text(), firstCode);
        // CheckBox1 starts checked, so Button1 saves and leaves the dialog open for the next
        // record, as the visibility check below confirms.
        QVERIFY(input<QCheckBox>(dialog, "CheckBox1")->isChecked());
        input<QComboBox>(dialog, "cbbXQname")->setEditText(QStringLiteral("阳光小区"));
        input<QPushButton>(dialog, "Button1")->click();
        QVERIFY(dialog->isVisible());
        // Lets queued events run so focus has moved before focusWidget is read.
        QTest::qWait(10);
        QCOMPARE(dialog->focusWidget()->objectName(), focusAfterSave);
        // The area stays for the next record; a new code is proposed.
        QCOMPARE(input<QComboBox>(dialog, "cbbXQname")->currentText(), QStringLiteral("阳光小区"));
        // The next code drops the last character and adds '2': "000001" gives "000002" and "001"
        // gives "002". This only holds while firstCode ends in 1.
        QCOMPARE(input<QLineEdit>(dialog, "edtCode")->text(), firstCode.left(firstCode.size() - 1) + QLatin1Char('2'));
    });
    // The click opens the editor, and the whenOpens callback drives it. opened is checked
    // afterwards to prove the callback actually ran.
    w->findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    // Only the record saved with firstCode reaches the table; the second proposed code was never
    // saved.
    QCOMPARE(codes(w), QStringList{firstCode});
    QCOMPARE(w->currentValue(QStringLiteral("F_XQname")).toString(), QStringLiteral("阳光小区"));
    w->close();
}

void TestRegisters::filtersMatchAsEachListSays_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<int>("item");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");
    // Every row seeds the codes "012" and "120". With the text "12", a contains match keeps both,
    // while a prefix match keeps only "120". item is the index into the field selector.
    QTest::newRow("suggestion number contains") << "suggestions" << 0 << "12" << QStringList{"012", "120"};
    QTest::newRow("cleaning number is a prefix") << "cleaning" << 0 << "12" << QStringList{"120"};
    QTest::newRow("patrol number is a prefix") << "patrol" << 0 << "01" << QStringList{"012"};
    QTest::newRow("patrol person is a prefix") << "patrol" << 1 << "张" << QStringList{"012"};
    QTest::newRow("facility name is a prefix") << "facilities" << 1 << "电" << QStringList{"012"};
    // "梯" sits inside "电梯" but not at its start, so a prefix match on the name finds nothing.
    QTest::newRow("facility name not inside") << "facilities" << 1 << "梯" << QStringList{};
    QTest::newRow("facility model contains") << "facilities" << 4 << "0%" << QStringList{"120"};
}

void TestRegisters::filtersMatchAsEachListSays()
{
    QFETCH(QString, which);
    QFETCH(int, item);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    EstateSession session;
    const QString table = tableOf(which);
    // Two codes share "12" at different positions, which separates prefix matching from contains
    // matching.
    insertRow(table, {{QStringLiteral("F_code"), QStringLiteral("012")}});
    insertRow(table, {{QStringLiteral("F_code"), QStringLiteral("120")}});
    QSqlQuery q;
    // The person, name and spec columns are set on one row only, so the filters on those fields
    // have a single possible match.
    if (which == QLatin1String("patrol"))
        QVERIFY(q.exec(QStringLiteral("update T_XLinfo set F_DSRemp = '张三' where F_code = '012'")));
    if (which == QLatin1String("facilities")) {
        QVERIFY(q.exec(QStringLiteral("update T_publicSet set F_name = '电梯' where F_code = '012'")));
        QVERIFY(q.exec(QStringLiteral("update T_publicSet set F_spec = '100%功率' where F_code = '120'")));
    }
    QPointer<RecordListWindow> w = open(which);
    // The index depends on each window's field order in its selector.
    w->filterBar()->fieldSelector()->setCurrentIndex(item);
    w->filterBar()->textBox()->setText(text);
    QCOMPARE(codes(w), expected);
    w->close();
}

void TestRegisters::deleteQuestions_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("question");
    // Suggestions, cleaning and patrol name the record by its code; facilities name it by F_name.
    QTest::newRow("suggestions") << "suggestions" << "真的要删除当前单据编号007吗？";
    QTest::newRow("cleaning") << "cleaning" << "真的要删除当前编号007吗？";
    QTest::newRow("patrol") << "patrol" << "真的要删除当前巡逻资料007吗？";
    QTest::newRow("facilities") << "facilities" << "真的要删除当前设施电梯吗？";
}

void TestRegisters::deleteQuestions()
{
    QFETCH(QString, which);
    QFETCH(QString, question);
    EstateSession session;
    const QString table = tableOf(which);
    insertRow(table, {{QStringLiteral("F_code"), QStringLiteral("007")}});
    if (table == QLatin1String("T_publicSet")) {
        QSqlQuery q;
        // No where clause is needed because the table holds only the row just inserted.
        QVERIFY(q.exec(QStringLiteral("update T_publicSet set F_name = '电梯'")));
    }
    ScriptedMessages messages;
    QPointer<RecordListWindow> w = open(which);
    // The first delete is answered No, so the row stays. The second click has no answer queued,
    // and the test expects that to delete the row.
    messages.answerNext(AnswerNo);
    w->findChild<QToolButton *>(QStringLiteral("tbDel"))->click();
    QCOMPARE(messages.last().text, question);
    QCOMPARE(count(table), 1);
    w->findChild<QToolButton *>(QStringLiteral("tbDel"))->click();
    QCOMPARE(count(table), 0);
    w->close();
}

namespace {
// Reaches the delegate's cell styling.
struct CellProbe : GridCellDelegate {
    using GridCellDelegate::GridCellDelegate;
    using GridCellDelegate::initStyleOption;
};
}  // namespace

// F_useFlag 1 marks a stopped facility. Row 003 has no flag and is listed like 001.
void TestRegisters::stoppedFacilitiesHiddenUnlessAskedAndRed()
{
    EstateSession session;
    insertRow(QStringLiteral("T_publicSet"), {{QStringLiteral("F_code"), QStringLiteral("001")},
                                              {QStringLiteral("F_useFlag"), 0}});
    insertRow(QStringLiteral("T_publicSet"), {{QStringLiteral("F_code"), QStringLiteral("002")},
                                              {QStringLiteral("F_useFlag"), 1}});
    insertRow(QStringLiteral("T_publicSet"), {{QStringLiteral("F_code"), QStringLiteral("003")}});
    QPointer<RecordListWindow> w = open(QStringLiteral("facilities"));
    QCOMPARE(codes(w), (QStringList{"001", "003"}));
    // CheckBox2 adds the stopped rows, and 002 appears in code order between the others.
    w->findChild<QCheckBox *>(QStringLiteral("CheckBox2"))->click();
    QCOMPARE(codes(w), (QStringList{"001", "002", "003"}));

    // The probe exposes the delegate's protected initStyleOption. After CheckBox2, row 0 is "001"
    // and row 1 is the stopped "002".
    CellProbe probe(w->grid());
    probe.flagRowsBy(QStringLiteral("F_useFlag"));
    QStyleOptionViewItem normal;
    probe.initStyleOption(&normal, w->grid()->model()->index(0, 0));
    QStyleOptionViewItem stopped;
    probe.initStyleOption(&stopped, w->grid()->model()->index(1, 0));
    QCOMPARE(stopped.palette.color(QPalette::Text), QColor(Qt::red));
    QVERIFY(normal.palette.color(QPalette::Text) != QColor(Qt::red));
    // A stopped row gets red text on the application palette's button colour.
    QCOMPARE(stopped.backgroundBrush.color(), QApplication::palette().button().color());
    w->close();
}

// Total is quantity times price: 3 × 2.5 = 7.5. A typed total then overrides it.
void TestRegisters::facilityAmountFollowsQuantityAndPrice()
{
    EstateSession session;
    ScriptedMessages messages;
    QPointer<RecordListWindow> w = open(QStringLiteral("facilities"));
    bool opened = false;
    whenOpens(QStringLiteral("TfrmPublicSetEdit"), &opened, [](QDialog *dialog) {
        input<QLineEdit>(dialog, "edtName")->setText(QStringLiteral("路灯"));
        input<NumberEdit>(dialog, "rceAmount")->setValue(3);
        input<NumberEdit>(dialog, "ceprice")->setValue(2.5);
        QCOMPARE(input<NumberEdit>(dialog, "ceTotalprice")->value(), 7.5);
        input<NumberEdit>(dialog, "ceTotalprice")->setValue(8);
        // Unchecked here, unlike proposedCodes, where the checked box kept the dialog open after
        // saving.
        input<QCheckBox>(dialog, "CheckBox1")->setChecked(false);
        input<QPushButton>(dialog, "Button1")->click();
    });
    w->findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    // The typed 8, not the computed 7.5, is what was stored.
    QCOMPARE(w->currentValue(QStringLiteral("F_totalprice")).toDouble(), 8.0);

    // Reopening keeps the typed amount until quantity or price change.
    whenOpens(QStringLiteral("TfrmPublicSetEdit"), &opened, [](QDialog *dialog) {
        QCOMPARE(input<NumberEdit>(dialog, "ceTotalprice")->value(), 8.0);
        // Changing quantity recomputes 4 × 2.5 = 10, replacing the stored 8.
        input<NumberEdit>(dialog, "rceAmount")->setValue(4);
        QCOMPARE(input<NumberEdit>(dialog, "ceTotalprice")->value(), 10.0);
        input<QPushButton>(dialog, "Button1")->click();
    });
    // tbEdit opens the current row, which is the facility just added.
    w->findChild<QToolButton *>(QStringLiteral("tbEdit"))->click();
    QVERIFY(opened);
    QCOMPARE(w->currentValue(QStringLiteral("F_totalprice")).toDouble(), 10.0);
    QCOMPARE(messages.count(), 0);
    w->close();
}

// With "005" stored, "006" is proposed.
void TestRegisters::takenSuggestionNumberStopsSilently()
{
    EstateSession session;
    insertRow(QStringLiteral("T_YJinfo"), {{QStringLiteral("F_code"), QStringLiteral("005")}});
    ScriptedMessages messages;
    QPointer<RecordListWindow> w = open(QStringLiteral("suggestions"));
    bool opened = false;
    whenOpens(QStringLiteral("TfrmYJinfoEdit"), &opened, [&messages](QDialog *dialog) {
        QCOMPARE(input<QLineEdit>(dialog, "edtCode")->text(), QStringLiteral("006"));
        // Saving a taken code gives no message; the dialog stays open with focus back on the code
        // field.
        input<QLineEdit>(dialog, "edtCode")->setText(QStringLiteral("005"));
        input<QPushButton>(dialog, "Button1")->click();
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->focusWidget(), input<QLineEdit>(dialog, "edtCode"));
        QCOMPARE(messages.count(), 0);
        // A code of one space does raise a message, so the emptiness check ignores surrounding
        // blanks.
        input<QLineEdit>(dialog, "edtCode")->setText(QStringLiteral(" "));
        input<QPushButton>(dialog, "Button1")->click();
        QCOMPARE(messages.texts(), QStringList{QStringLiteral("单据编号不能为空！")});
    });
    w->findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    // Neither attempt saved, so only the seeded row remains.
    QCOMPARE(count(QStringLiteral("T_YJinfo")), 1);
    w->close();
}

// Saving the taken "000001" gives no message; the record is stored as the next free code,
// "000002".
void TestRegisters::takenPatrolNumberTakesTheNextFree()
{
    EstateSession session;
    insertRow(QStringLiteral("T_XLinfo"), {{QStringLiteral("F_code"), QStringLiteral("000001")}});
    ScriptedMessages messages;
    QPointer<RecordListWindow> w = open(QStringLiteral("patrol"));
    bool opened = false;
    whenOpens(QStringLiteral("TfrmXLinfoEdit"), &opened, [](QDialog *dialog) {
        input<QLineEdit>(dialog, "edtCode")->setText(QStringLiteral("000001"));
        input<QCheckBox>(dialog, "CheckBox1")->setChecked(false);
        input<QPushButton>(dialog, "Button1")->click();
    });
    w->findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    QCOMPARE(messages.count(), 0);
    QCOMPARE(codes(w), (QStringList{"000001", "000002"}));
    w->close();
}

// The time carries seconds so the test can see whether they survive saving and re-editing.
void TestRegisters::patrolTimeIsKeptWhenUntouched()
{
    EstateSession session;
    ScriptedMessages messages;
    QPointer<RecordListWindow> w = open(QStringLiteral("patrol"));
    bool opened = false;
    whenOpens(QStringLiteral("TfrmXLinfoEdit"), &opened, [](QDialog *dialog) {
        input<QTimeEdit>(dialog, "dtpTime")->setTime(QTime(21, 15, 30));
        input<QDateEdit>(dialog, "dtpDate")->setDate(QDate(2024, 2, 29));
        input<QCheckBox>(dialog, "CheckBox1")->setChecked(false);
        input<QPushButton>(dialog, "Button1")->click();
    });
    w->findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    const int id = w->currentValue(QStringLiteral("F_ID")).toInt();
    // left(8) keeps "hh:mm:ss" whatever the stored string has after it.
    QCOMPARE(value(QStringLiteral("T_XLinfo"), id, QStringLiteral("F_time")).toString().left(8),
             QStringLiteral("21:15:30"));

    whenOpens(QStringLiteral("TfrmXLinfoEdit"), &opened, [](QDialog *dialog) {
        QCOMPARE(input<QTimeEdit>(dialog, "dtpTime")->time(), QTime(21, 15, 30));
        // In edit mode the code field is read-only.
        QVERIFY(input<QLineEdit>(dialog, "edtCode")->isReadOnly());
        // Only the person changes, so the untouched time must come back unchanged.
        input<QLineEdit>(dialog, "edtCLRemp")->setText(QStringLiteral("王队长"));
        input<QPushButton>(dialog, "Button1")->click();
    });
    w->findChild<QToolButton *>(QStringLiteral("tbEdit"))->click();
    QVERIFY(opened);
    QCOMPARE(value(QStringLiteral("T_XLinfo"), id, QStringLiteral("F_time")).toString().left(8),
             QStringLiteral("21:15:30"));
    QCOMPARE(value(QStringLiteral("T_XLinfo"), id, QStringLiteral("F_CLRemp")).toString(), QStringLiteral("王队长"));
    // The grid shows the time as "21:15:30" in its F_time column, row 0.
    QCOMPARE(w->grid()->gridModel()->data(w->grid()->gridModel()->index(0, w->grid()->columnOfField(QStringLiteral("F_time")))).toString(),
             QStringLiteral("21:15:30"));
    w->close();
}

void TestRegisters::suggestionValueListCombinesWithTheFilter()
{
    EstateSession session;
    const auto add = [](const char *code, const char *type, const char *owner) {
        insertRow(QStringLiteral("T_YJinfo"), {{QStringLiteral("F_code"), QString::fromUtf8(code)},
                                               {QStringLiteral("F_type"), QString::fromUtf8(type)},
                                               {QStringLiteral("F_YZname"), QString::fromUtf8(owner)}});
    };
    add("001", "投诉", "张三");
    add("002", "建议", "张三");
    add("003", "投诉", "李四");
    // The cast holds because open("suggestions") builds a TfrmYJinfoGL.
    auto *w = static_cast<TfrmYJinfoGL *>(open(QStringLiteral("suggestions")));
    QPointer<RecordListWindow> guard = w;
    // The value list holds each distinct type once.
    QCOMPARE(w->valueList()->values(), (QStringList{"建议", "投诉"}));
    QVERIFY(w->valueList()->selectValue(QStringLiteral("投诉")));
    // Selecting a value keeps only the rows of that type.
    QCOMPARE(codes(w), (QStringList{"001", "003"}));
    w->filterBar()->fieldSelector()->setCurrentIndex(2);
    w->filterBar()->textBox()->setText(QStringLiteral("张"));
    // The text filter on field 2 applies together with the selected type, so only 001 is left.
    QCOMPARE(codes(w), QStringList{"001"});
    // Switching the value list's kind to index 2 lists owners.
    w->valueList()->kindSelector()->setCurrentIndex(2);
    QCOMPARE(w->valueList()->values(), (QStringList{"张三", "李四"}));
    // The type selection no longer applies, so 002, 张三's 建议, returns. 李四's 003 stays out because
    // of the "张" filter.
    QCOMPARE(codes(w), (QStringList{"001", "002"}));
    w->close();
}

void TestRegisters::restrictedOperatorSeesHisAreasAndUnassignedRows()
{
    // Rows are seeded before the session opens, so none carries an area from the session.
    insertRow(QStringLiteral("T_BJinfo"), {{QStringLiteral("F_code"), QStringLiteral("000001")},
                                           {QStringLiteral("F_XQname"), QStringLiteral("阳光小区")}});
    insertRow(QStringLiteral("T_BJinfo"), {{QStringLiteral("F_code"), QStringLiteral("000002")},
                                           {QStringLiteral("F_XQname"), QStringLiteral("月亮小区")}});
    insertRow(QStringLiteral("T_BJinfo"), {{QStringLiteral("F_code"), QStringLiteral("000003")}});
    // The session is limited to 阳光小区.
    EstateSession session({QStringLiteral("阳光小区")}, true);
    QPointer<RecordListWindow> w = open(QStringLiteral("cleaning"));
    // The 月亮小区 row is hidden, while 000003, which has no area, stays visible.
    QCOMPARE(codes(w), (QStringList{"000001", "000003"}));
    w->close();
}

VEL_DB_TEST_MAIN(TestRegisters)
#include "tst_registers.moc"
