/*
 * Drives one billing month end to end through the real windows over a fresh test database. The
 * area and its two fee items are typed into their windows, two houses are saved through the house
 * rules, the payable-fee window bills the area by floor area, and the reading editor adds a water
 * charge. The cash desk then takes the payment with a discount and prints. Each step checks a row
 * count before the next, since later steps find what earlier ones created by name. The printed
 * receipt is rendered to PDF and read back with pdftotext, so the test skips without it.
 */
#include "../estate/estatesession.h"
#include "app/recordmanager/batchediting.h"
#include "app/report/reports.h"
#include "cashdeskfixture.h"
#include "dbtestmain.h"
#include "estate/areas/tfrmxqinfogl.h"
#include "estate/rules/houserules.h"
#include "fees/feeitems/tfrmfyinfogl.h"
#include "fees/payablefees/tfrmwyfyscgl.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>

using namespace estatefixture;
using namespace cashdesk;

namespace {

const QString kSunny = QStringLiteral("阳光小区");
const QString kService = QStringLiteral("物业管理费");
const QString kWater = QStringLiteral("水费");

// Unlike Desk::type, it presses no Tab, so the figure stays in the edit. Selecting all first makes
// the typed text replace whatever the field held. A failed lookup ends only this helper, not the
// calling test.
void typeNumber(QWidget *window, const char *name, const QString &text)
{
    auto *edit = window->findChild<NumberEdit *>(QString::fromLatin1(name));
    QVERIFY2(edit, name);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

}  // namespace

// One billing month through the windows, as the office lives it: an area
// and its fee items set up, houses in the area, the area billed for the service fee, a water reading entered, and
// the household paying at the cash desk with a discount, its receipt printed.
class TestBillingMonth : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void aMonthFromBillingToReceipt();

private:
    // The area and the two fee items, typed into their own windows.
    void createTheArea();
    void createTheFeeItems();
    void addHousehold(const QString &room, const QString &owner, double area);
    void billTheArea();
    void enterTheReading();

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmData> m_data;
    std::unique_ptr<EstateSession> m_session;
    // The real date, so the receipt number checked at the end changes from day to day.
    const QDate m_today = QDate::currentDate();
};

// The database comes first and the data module before the session; cleanup tears them down in the
// opposite order.
void TestBillingMonth::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_data = std::make_unique<TdmData>();
    m_session = std::make_unique<EstateSession>();
}

void TestBillingMonth::cleanup()
{
    m_session.reset();
    m_data.reset();
    m_db.reset();
}

void TestBillingMonth::addHousehold(const QString &room, const QString &owner, double area)
{
    // Saved through the house rules rather than the house window. The floor areas of 80 and 90 m²
    // are what the area billing multiplies by the service price.
    const RuleOutcome saved = estate::HouseRules().save(estate::HouseMode::New,
                                                        {{QStringLiteral("F_XQname"), kSunny},
                                                         {QStringLiteral("F_LDcode"), QStringLiteral("3")},
                                                         {QStringLiteral("F_DYcode"), QStringLiteral("1")},
                                                         {QStringLiteral("F_code"), room},
                                                         {QStringLiteral("F_FZname"), owner},
                                                         {QStringLiteral("F_buildArea"), area},
                                                         {QStringLiteral("F_curStatus"), QStringLiteral("已入住")},
                                                         {QStringLiteral("F_HTdate"), m_today}},
                                                        0);
    QVERIFY2(saved.isDone(), qPrintable(saved.message));
}

// The service fee of every house of the area, generated and saved in the payable-fee window.
void TestBillingMonth::billTheArea()
{
    TfrmWYFYscgl fees(nullptr, m_today);
    fees.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fees));
    auto *kinds = fees.findChild<QComboBox *>(QStringLiteral("cbbListType"));
    // Choosing the area-based list makes the service fee the current one, which the next check
    // holds to before billing.
    kinds->setCurrentIndex(kinds->findText(QStringLiteral("按面积")));
    QCOMPARE(fees.currentFee().name, kService);
    bool opened = false;
    // Armed before the click: the zero-delay timer fires inside the modal dialog's event loop,
    // picks the area there and confirms with Button1.
    whenOpens(QStringLiteral("TDLGwyfySCedit"), &opened, [](QDialog *dialog) {
        auto *area = dialog->findChild<QComboBox *>(QStringLiteral("cbbXQname"));
        // Handles the area box whether or not it is editable.
        if (area->isEditable())
            area->setEditText(kSunny);
        else
            area->setCurrentIndex(area->findText(kSunny));
        dialog->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    fees.findChild<QPushButton *>(QStringLiteral("btnactAddLedger"))->click();
    QVERIFY(opened);
    // One service-fee row per house of the area.
    QCOMPARE(fees.batch().rowCount(), 2);
    // The generated rows live only in the batch until this save; the caller's count of two
    // confirms they reached the table.
    fees.findChild<QAction *>(QStringLiteral("actSaveEdit"))->trigger();
    QVERIFY(!fees.batchEditing()->isEditing());
}

// This month's water reading of room 101, typed into the reading window.
void TestBillingMonth::enterTheReading()
{
    TfrmWYFYscgl fees(nullptr, m_today);
    fees.show();
    QVERIFY(QTest::qWaitForWindowExposed(&fees));
    auto *kinds = fees.findChild<QComboBox *>(QStringLiteral("cbbListType"));
    kinds->setCurrentIndex(kinds->findText(QStringLiteral("按用量")));
    QCOMPARE(fees.currentFee().name, kWater);
    bool opened = false;
    // Readings of 100 and 130 give 30 units, which at 2.0 make the 60 added to room 101's bill.
    // The room is typed and confirmed with Return before the two readings.
    whenOpens(QStringLiteral("TfrmWYFYscEdit"), &opened, [](QDialog *editor) {
        editor->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(false);
        auto *room = editor->findChild<QLineEdit *>(QStringLiteral("edtFZcode"));
        QTest::keyClicks(room, QStringLiteral("101"));
        QTest::keyClick(room, Qt::Key_Return);
        typeNumber(editor, "rceBamount", QStringLiteral("100"));
        typeNumber(editor, "rceEamount", QStringLiteral("130"));
        editor->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    });
    fees.findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
}

void TestBillingMonth::createTheArea()
{
    TfrmXQinfoGL areas;
    areas.show();
    QVERIFY(QTest::qWaitForWindowExposed(&areas));
    areas.findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
    areas.findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(kSunny);
    areas.findChild<QToolButton *>(QStringLiteral("tbSave"))->click();
    QCOMPARE(count(QStringLiteral("T_XQinfo")), 1);
}

void TestBillingMonth::createTheFeeItems()
{
    TfrmFYinfoGL items;
    items.show();
    QVERIFY(QTest::qWaitForWindowExposed(&items));
    bool opened = false;
    // A plain timer rather than whenOpens: it takes whatever modal is active and fails the test if
    // none is. Both fee items go through the same dialog, one Button1 click each, and the count
    // below expects two rows.
    QTimer::singleShot(0, [&] {
        QWidget *edit = QApplication::activeModalWidget();
        QVERIFY(edit);
        opened = true;
        // Service is priced at 1.5 per m² by area, water at 2.0 per unit by usage.
        const QList<std::tuple<QString, QString, double>> fees{{kService, QStringLiteral("按面积"), 1.5},
                                                               {kWater, QStringLiteral("按用量"), 2.0}};
        for (const auto &[name, kind, price] : fees) {
            edit->findChild<QLineEdit *>(QStringLiteral("edtName"))->setText(name);
            edit->findChild<QComboBox *>(QStringLiteral("cbbSFtype"))->setEditText(kind);
            edit->findChild<NumberEdit *>(QStringLiteral("ceSFprice"))->setValue(price);
            edit->findChild<QComboBox *>(QStringLiteral("cbbXQname"))->setEditText(kSunny);
            edit->findChild<QCheckBox *>(QStringLiteral("CheckBox1"))->setChecked(name == kService);
            edit->findChild<QAbstractButton *>(QStringLiteral("Button1"))->click();
        }
    });
    items.findChild<QToolButton *>(QStringLiteral("tbNew"))->click();
    QVERIFY(opened);
    QCOMPARE(count(QStringLiteral("T_FYinfo")), 2);
}

void TestBillingMonth::aMonthFromBillingToReceipt()
{
    if (!havePdfText())
        QSKIP("pdftotext (poppler-utils) is not installed: the printed receipt cannot be read back");
    // Every question is answered yes, including the print question after payment.
    ScriptedMessages messages(AnswerYes);
    createTheArea();
    createTheFeeItems();
    addHousehold(QStringLiteral("101"), QStringLiteral("张三"), 80);
    addHousehold(QStringLiteral("102"), QStringLiteral("李四"), 90);

    billTheArea();
    QCOMPARE(count(QStringLiteral("T_wyFYrec")), 2);
    enterTheReading();
    // The reading adds a third payable row to the two billed ones.
    QCOMPARE(count(QStringLiteral("T_wyFYrec")), 3);

    // Room 101 owes 80 m² × 1.5 and 30 units × 2, and pays with a discount of 10.
    Desk desk(m_today);
    desk.findArea(kSunny, QStringLiteral("101"));
    QCOMPARE(desk.value("ceQFprice"), 180.0);
    // Ticking all moves the full 180 into the sum to pay.
    desk.button("btnSelectAll")->click();
    QCOMPARE(desk.value("ceFKprice"), 180.0);
    // After the discount of 10, 170 is due, so 200 tendered leaves the 30 change checked next.
    QVERIFY(desk.grantDiscount(10));
    desk.amount("ceSKprice")->setValue(200);
    QCOMPARE(desk.value("ceZLprice"), 30.0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
    // Runs when the desk prints, rendering that data to PDF while its data sets still live.
    desk.onPrint = [&pdf](const ReportData &data) {
        QVERIFY(RenderReportToPdf(TfrmWuyeFYjsgl::kTemplate, data, pdf));
    };
    messages.clear();
    desk.button("btnPay")->click();
    QCOMPARE(desk.printed.size(), 1);

    // The first receipt of the day: the date as yyyyMMdd followed by 001.
    const QString receipt = m_today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("001");
    QSqlQuery q;
    QVERIFY(q.exec(QStringLiteral("select F_code, F_YSprice, F_ZLprice from T_wyFKrec")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), receipt);
    // F_YSprice holds the amount due after the discount, F_ZLprice the change.
    QCOMPARE(q.value(1).toDouble(), 170.0);
    QCOMPARE(q.value(2).toDouble(), 30.0);
    // No unpaid records remain listed for the household after the payment.
    QCOMPARE(desk.value("rceQFnum"), 0.0);

    const QString printed = pdfText(pdf);
    QVERIFY2(printed.contains(receipt), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("101")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("张三")), qPrintable(printed));
    QVERIFY2(printed.contains(QStringLiteral("170.00")), qPrintable(printed));
    // 170 in capital numerals, as the receipt writes the amount in words.
    QVERIFY2(printed.contains(QStringLiteral("壹佰柒拾元整")), qPrintable(printed));
}

VEL_DB_TEST_MAIN(TestBillingMonth)
#include "tst_billingmonth.moc"
