/*
 * Runs GUI tests of three collection queries (payment notices, receipts with the records each one
 * settled, and arrears per household) and of the prepayment list. Each test starts from a fresh
 * database built by init(): three households in two areas, four fee records f1..f4, and f3 already
 * paid by one cash receipt. Helpers insert fees, take payments through collection::Payments, open
 * a window, fill one criterion and read sorted record IDs back from the grid. The tests then
 * compare rows, status panel texts, detail grids, prepayment balances, scripted message boxes and
 * the text of reports rendered to PDF.
 */
#include "../estate/estatefixture.h"
#include "../estate/estatesession.h"
#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/detailgrid.h"
#include "app/recordmanager/inputs/fieldinput.h"
#include "app/recordmanager/reportactions.h"
#include "app/recordmanager/statuspanels.h"
#include "app/report/reports.h"
#include "collection/prepayments/tfrmwyyskgl.h"
#include "collection/queries/querywindowdefs.h"
#include "collection/queries/tfrmjfskbilltj.h"
#include "collection/queries/tfrmjftzbilltj.h"
#include "collection/rules/payment.h"
#include "collection/rules/prepaymentaccounts.h"
#include "collection/rules/receiptcancellation.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>

using namespace estatefixture;

// The three collection queries: notices, receipts with their settled records
// (and the cancellation of a receipt), arrears by household; their criteria,
// the operator's areas, and the printed notices, receipts and lists.
class TestCollectionQueries : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void noticesFilterByEachCriterion_data();
    void noticesFilterByEachCriterion();
    void noticesShowMarkerDatesEmpty();
    void aRestrictedOperatorSeesOnlyHisAreas_data();
    void aRestrictedOperatorSeesOnlyHisAreas();
    void receiptsShowTheRecordsTheySettled();
    void arrearsSumTheUnpaidRecordsOfEachHousehold();
    void cancellingAPrepaymentReceiptGivesEverythingBack();
    void aCancellationThatFailsLeavesEverything();
    void templatesPrintWhatTheyShow_data();
    void templatesPrintWhatTheyShow();

private:
    // Picks the window that open() builds; Prepayments is only used by the report test, and it is
    // the one kind that is never queried explicitly.
    enum Kind { Notices, Receipts, Arrears, Prepayments };

    // Inserts an unpaid fee record for a household and returns its new ID, or 0 when the household
    // row cannot be read.
    int addFee(int house, const QVariantMap &values);
    // Pays the given fee records in one receipt and returns the receipt number, or an empty string
    // when the household is missing or the payment is not done.
    QString pay(int house, const QList<int> &fees, double total, const QString &method = QStringLiteral("现  金"));
    // Returns null when the window is never exposed, so callers must QVERIFY the result before
    // use.
    static std::unique_ptr<RecordWindow> open(Kind kind);
    static void set(RecordWindow *window, const QString &widget, const QVariant &value);
    // Returns the F_ID of every grid row in ascending order, so the comparisons do not depend on
    // how the grid sorts.
    static QList<int> ids(const GridView *grid);
    double balance(int house) const
    {
        // Reads the household's prepayment balance straight from the database; an absent balance
        // falls back to a default-constructed Money.
        return collection::PrepaymentAccounts::balance(QSqlDatabase::database(), house).value_or(Money()).toDouble();
    }

    // Recreated for every test function by init() and dropped by cleanup(), so no test sees
    // another's rows.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<TdmData> m_data;
    int m_h1 = 0, m_h2 = 0, m_h3 = 0;
    // Indexes 0..3 are the fees of households h1, h1, h2 and h3; test data rows refer to them by
    // these indexes.
    QList<int> m_fees;          // f1 .. f4
    QString m_receipt;          // f3 paid in cash
};

// Report templates are looked up under the source tree's Qr directory; without the variable
// templatesPrintWhatTheyShow skips itself.
void TestCollectionQueries::initTestCase()
{
    const QString source = qEnvironmentVariable("VELMORA_SOURCE_DIR");
    if (!source.isEmpty())
        setReportTemplateDir(source + QStringLiteral("/Qr"));
}

int TestCollectionQueries::addFee(int house, const QVariantMap &values)
{
    QVariantMap v = values;
    QSqlQuery q;
    // The fee copies the household's area, building, room and owner, so the query criteria can
    // match those columns on the fee record itself.
    q.prepare(QStringLiteral("select F_XQname,F_LDcode,F_code,F_FZname from T_FCinfo where F_ID = :id"));
    q.bindValue(QStringLiteral(":id"), house);
    if (!q.exec() || !q.next())
        return 0;
    v.insert(QStringLiteral("F_mainID"), house);
    v.insert(QStringLiteral("F_XQname"), q.value(0));
    v.insert(QStringLiteral("F_LDcode"), q.value(1));
    v.insert(QStringLiteral("F_FZcode"), q.value(2));
    v.insert(QStringLiteral("F_FZname"), q.value(3));
    // The stored total is amount times price, for example 10 × 3.5 = 35 for the water fee of h1.
    v.insert(QStringLiteral("F_totalPrice"), v.value(QStringLiteral("F_amount")).toDouble()
                                                 * v.value(QStringLiteral("F_price")).toDouble());
    // Every fee starts unpaid; only pay() marks it settled.
    v.insert(QStringLiteral("F_JFflag"), 0);
    return insertRow(QStringLiteral("T_wyFYrec"), v);
}

QString TestCollectionQueries::pay(int house, const QList<int> &fees, double total, const QString &method)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("select F_XQname,F_LDcode,F_code,F_FZname from T_FCinfo where F_ID = :id"));
    q.bindValue(QStringLiteral(":id"), house);
    if (!q.exec() || !q.next())
        return QString();
    collection::PaymentRequest r;
    r.household = house;
    r.area = q.value(0).toString();
    r.building = q.value(1).toString();
    r.room = q.value(2).toString();
    r.owner = q.value(3).toString();
    r.feeIds = fees;
    r.listedCount = int(fees.size());
    // Listed, selected and tendered amounts are all the same total, so the payment is exact with
    // no change and no shortfall; the dereference assumes the double converts to Money.
    r.listedTotal = r.selectedTotal = r.tendered = *Money::fromDouble(total);
    r.method = method;
    r.paidOn = r.today = QDate::currentDate();
    r.operatorName = QStringLiteral("admin");
    // Runs with a default AreaScope, independent of the session that init() logs in afterwards.
    const collection::PaymentResult paid = collection::Payments(QSqlDatabase::database(), AreaScope()).take(r);
    return paid.outcome.isDone() ? paid.receipt : QString();
}

void TestCollectionQueries::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    m_data = std::make_unique<TdmData>();
    QSqlQuery company;
    // The company name is set because the printed notices and receipts must show it.
    QVERIFY(company.exec(QStringLiteral("update sysInfo set F_name = '明德物业管理有限公司'")));
    addArea(QStringLiteral("阳光小区"));
    addArea(QStringLiteral("月亮小区"));
    const auto owner = [](const char *name) { return QVariantMap{{QStringLiteral("F_FZname"), QString::fromUtf8(name)}}; };
    m_h1 = addHouse(QStringLiteral("阳光小区"), QStringLiteral("1幢"), QStringLiteral("101"), QStringLiteral("已入住"), owner("张三"));
    m_h2 = addHouse(QStringLiteral("阳光小区"), QStringLiteral("2幢"), QStringLiteral("201"), QStringLiteral("已入住"), owner("李四"));
    m_h3 = addHouse(QStringLiteral("月亮小区"), QStringLiteral("10幢"), QStringLiteral("102"), QStringLiteral("已入住"), owner("王五"));
    const auto fee = [](const char *name, QDate from, QDate to, QDate due, double amount, double price,
                        const char *employee, const char *memo, const char *preparedBy) {
        return QVariantMap{{QStringLiteral("F_SFname"), QString::fromUtf8(name)},
                           {QStringLiteral("F_fromDate"), from},
                           {QStringLiteral("F_toDate"), to},
                           {QStringLiteral("F_SFdate"), due},
                           {QStringLiteral("F_amount"), amount},
                           {QStringLiteral("F_price"), price},
                           {QStringLiteral("F_empName"), QString::fromUtf8(employee)},
                           {QStringLiteral("F_memo1"), QString::fromUtf8(memo)},
                           {QStringLiteral("F_OperName"), QString::fromUtf8(preparedBy)}};
    };
    // Worked totals: f1 = 1 × 100 = 100, f2 = 10 × 3.5 = 35, f3 = 1 × 80 = 80, f4 = 1 × 120 = 120.
    // All four add up to the 335.00 of the notice list, and the unpaid f1, f2 and f4 add up to the
    // 255.00 of the arrears list.
    m_fees = {addFee(m_h1, fee("物业管理费", {2026, 11, 1}, {2026, 11, 30}, {2026, 12, 10}, 1, 100, "小李", "10%折扣", "admin")),
              addFee(m_h1, fee("水费", {1900, 8, 14}, {2026, 12, 31}, {2027, 1, 10}, 10, 3.5, "小王", "100元", "clerk")),
              addFee(m_h2, fee("物业管理费", {2026, 10, 1}, {2026, 10, 31}, {2026, 11, 10}, 1, 80, "小李", "AB1", "admin")),
              addFee(m_h3, fee("物业管理费", {2026, 12, 1}, {2026, 12, 31}, {2026, 12, 20}, 1, 120, "小李", "A_1", "admin"))};
    for (int id : std::as_const(m_fees))
        QVERIFY(id > 0);
    // Paying f3 here leaves h2 without arrears and gives every test one receipt to start with.
    m_receipt = pay(m_h2, {m_fees.at(2)}, 80);
    QVERIFY(!m_receipt.isEmpty());
    // Logging in comes last, after the fixture rows are written.
    Session::current().logIn(QStringLiteral("admin"));
}

void TestCollectionQueries::cleanup()
{
    // Tears down in the reverse order of init(): the session first, then the data module, then the
    // database.
    Session::current().clear();
    m_data.reset();
    m_db.reset();
}

std::unique_ptr<RecordWindow> TestCollectionQueries::open(Kind kind)
{
    std::unique_ptr<RecordWindow> w;
    switch (kind) {
    case Notices:
        w = std::make_unique<TfrmJFTZbillTJ>();
        break;
    case Receipts:
        w = std::make_unique<TfrmJFSKbillTJ>();
        break;
    case Arrears:
        w = std::make_unique<StatisticsWindow>(QueryWindowDefs::arrears());
        break;
    case Prepayments:
        w = std::make_unique<TfrmWYyskGL>();
        break;
    }
    // The window must be shown and exposed before its criteria and grid can be driven.
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    return w;
}

void TestCollectionQueries::set(RecordWindow *window, const QString &widget, const QVariant &value)
{
    // Assumes the window is a StatisticsWindow; a criterion name that it lacks fails through
    // QVERIFY2, which only returns from this helper.
    auto *statistics = static_cast<StatisticsWindow *>(window);
    QWidget *input = statistics->criterionInput(widget);
    QVERIFY2(input, qPrintable(widget));
    // Date criteria are QDateEdit widgets, which FieldInput does not handle here, so they are set
    // directly.
    if (auto *date = qobject_cast<QDateEdit *>(input)) {
        date->setDate(value.toDate());
        return;
    }
    FieldInput::of(input)->setValue(value);
}

QList<int> TestCollectionQueries::ids(const GridView *grid)
{
    QList<int> out;
    for (int r = 0; r < grid->rowCount(); ++r)
        out << grid->value(r, QStringLiteral("F_ID")).toInt();
    std::sort(out.begin(), out.end());
    return out;
}

void TestCollectionQueries::noticesFilterByEachCriterion_data()
{
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("value");
    // Worked cases: rooms 101, 101, 201 and 102 start with "10" only for f1, f2 and f4, and "01"
    // appears inside room numbers without starting any of them. "10%" matches the memo "10%折扣" but
    // not "100元", and "A_1" does not match "AB1", so % and _ are typed as literal text.
    QTest::addColumn<QList<int>>("fees");    // indexes of f1..f4
    QTest::newRow("room from the start") << "edtFZcode" << "10" << QList<int>{0, 1, 3};
    QTest::newRow("room not inside") << "edtFZcode" << "01" << QList<int>{};
    QTest::newRow("building from the start") << "edtLDcode" << "10" << QList<int>{3};
    QTest::newRow("owner anywhere") << "edtFZname" << "四" << QList<int>{2};
    QTest::newRow("area anywhere") << "cbbXQname" << "月亮" << QList<int>{3};
    QTest::newRow("handler") << "cbbEmpName" << "小王" << QList<int>{1};
    QTest::newRow("fee name") << "cbbSFname" << "水" << QList<int>{1};
    QTest::newRow("percent typed") << "edtMemo1" << "10%" << QList<int>{0};
    QTest::newRow("underscore typed") << "edtMemo1" << "A_1" << QList<int>{3};
    // A quote in the text must yield no rows and no message box, which
    // noticesFilterByEachCriterion checks through the message count.
    QTest::newRow("quote typed") << "edtFZname" << "张'" << QList<int>{};
    // A criterion of blanks only must add no condition, so all four fees come back.
    QTest::newRow("blank adds nothing") << "edtFZname" << "   " << QList<int>{0, 1, 2, 3};
}

void TestCollectionQueries::noticesFilterByEachCriterion()
{
    QFETCH(QString, widget);
    QFETCH(QString, value);
    QFETCH(QList<int>, fees);
    // Records every message box the window tries to show, so the test can require that none
    // appears.
    ScriptedMessages messages;
    std::unique_ptr<RecordWindow> w = open(Notices);
    QVERIFY(w);
    set(w.get(), widget, value);
    static_cast<StatisticsWindow *>(w.get())->query();
    QList<int> expected;
    for (int i : fees)
        expected << m_fees.at(i);
    QCOMPARE(ids(w->grid()), expected);
    QCOMPARE(messages.count(), 0);
    // Panel 3 shows the record count of the query just run.
    QCOMPARE(w->statusPanels()->panelText(3), QStringLiteral("记录数/%1").arg(expected.size()));
}

void TestCollectionQueries::noticesShowMarkerDatesEmpty()
{
    std::unique_ptr<RecordWindow> w = open(Notices);
    QVERIFY(w);
    auto *notices = static_cast<StatisticsWindow *>(w.get());
    // The billing month overlaps the period; the due dates bound the deadline.
    notices->findChild<QCheckBox *>(QStringLiteral("cbMonth"))->setChecked(true);
    set(w.get(), QStringLiteral("dtpMonth"), QDate(2026, 11, 15));
    notices->query();
    QCOMPARE(ids(w->grid()), (QList<int>{m_fees.at(0), m_fees.at(1)}));
    notices->findChild<QCheckBox *>(QStringLiteral("cbMonth"))->setChecked(false);
    notices->findChild<QCheckBox *>(QStringLiteral("cbFromDate"))->setChecked(true);
    notices->findChild<QCheckBox *>(QStringLiteral("cbToDate"))->setChecked(true);
    set(w.get(), QStringLiteral("dtpFromDate"), QDate(2026, 12, 1));
    set(w.get(), QStringLiteral("dtptoDate"), QDate(2026, 12, 31));
    notices->query();
    QCOMPARE(ids(w->grid()), (QList<int>{m_fees.at(0), m_fees.at(3)}));

    notices->findChild<QCheckBox *>(QStringLiteral("cbFromDate"))->setChecked(false);
    notices->findChild<QCheckBox *>(QStringLiteral("cbToDate"))->setChecked(false);
    // With every date box cleared, all four records come back again, so the lookups below can find
    // any of them.
    notices->query();
    GridView *grid = w->grid();
    const int row = grid->findRow(QStringLiteral("F_ID"), m_fees.at(1));
    QVERIFY(row >= 0);
    int from = -1;
    const GridColumns &columns = grid->gridModel()->columns();
    // The column is found by field name without regard to case, since the grid's field names may
    // differ in case from F_fromDate.
    for (int c = 0; c < columns.size(); ++c)
        if (columns.at(c).fieldName.compare(QLatin1String("F_fromDate"), Qt::CaseInsensitive) == 0)
            from = c;
    QVERIFY(from >= 0);
    auto *cells = qobject_cast<GridCellDelegate *>(grid->itemDelegate());
    QVERIFY(cells);
    // The delegate's styled text is what the cell shows; f2's early from date must be blank while
    // f1's ordinary date is not.
    QCOMPARE(cells->styled(grid->model()->index(row, from)).text, QString());
    QVERIFY(!cells->styled(grid->model()->index(grid->findRow(QStringLiteral("F_ID"), m_fees.at(0)), from))
                 .text.isEmpty());
    // A paid record is listed with its receipt number.
    QCOMPARE(grid->value(grid->findRow(QStringLiteral("F_ID"), m_fees.at(2)), QStringLiteral("F_JFcode")).toString(),
             m_receipt);
}

void TestCollectionQueries::aRestrictedOperatorSeesOnlyHisAreas_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("rows");
    // Counts within 阳光小区: notices f1, f2 and f3; the one receipt of h2; and arrears only for h1,
    // because h2 has paid.
    QTest::newRow("notices") << int(Notices) << 3;
    QTest::newRow("receipts") << int(Receipts) << 1;
    QTest::newRow("arrears") << int(Arrears) << 1;
}

void TestCollectionQueries::aRestrictedOperatorSeesOnlyHisAreas()
{
    QFETCH(int, kind);
    QFETCH(int, rows);
    // A receipt of the other area too; its household stays in arrears otherwise.
    if (kind == Receipts)
        QVERIFY(!pay(m_h3, {m_fees.at(3)}, 120).isEmpty());
    // The admin session from init() is dropped first, so that only the restricted clerk session
    // applies when the window is opened.
    Session::current().clear();
    EstateSession clerk({QStringLiteral("阳光小区")}, true);
    std::unique_ptr<RecordWindow> w = open(Kind(kind));
    QVERIFY(w);
    static_cast<StatisticsWindow *>(w.get())->query();
    QCOMPARE(w->recordCount(), rows);
    for (int r = 0; r < w->grid()->rowCount(); ++r)
        QCOMPARE(w->grid()->value(r, QStringLiteral("F_XQname")).toString(), QStringLiteral("阳光小区"));
}

void TestCollectionQueries::receiptsShowTheRecordsTheySettled()
{
    // The second receipt settles f1 and f2 together for 100 + 35 = 135.
    const QString second = pay(m_h1, {m_fees.at(0), m_fees.at(1)}, 135);
    QVERIFY(!second.isEmpty());
    std::unique_ptr<RecordWindow> w = open(Receipts);
    QVERIFY(w);
    auto *receipts = static_cast<StatisticsWindow *>(w.get());
    receipts->query();
    QCOMPARE(w->recordCount(), 2);
    DetailGrid *settled = w->detailGrid();
    QVERIFY(settled);
    // Moving the current row of the receipts grid is enough to refill the detail grid with that
    // receipt's records.
    w->grid()->setCurrentRow(w->grid()->findRow(QStringLiteral("F_code"), second));
    QCOMPARE(ids(settled->grid()), (QList<int>{m_fees.at(0), m_fees.at(1)}));
    w->grid()->setCurrentRow(w->grid()->findRow(QStringLiteral("F_code"), m_receipt));
    QCOMPARE(ids(settled->grid()), QList<int>{m_fees.at(2)});
    // The payment method and the operator narrow the receipts.
    set(w.get(), QStringLiteral("cbbSKtype"), QStringLiteral("预收款"));
    receipts->query();
    // Neither receipt was paid by that method, and the detail grid must empty along with the
    // master grid.
    QCOMPARE(w->recordCount(), 0);
    QCOMPARE(settled->grid()->rowCount(), 0);
    set(w.get(), QStringLiteral("cbbSKtype"), QString());
    set(w.get(), QStringLiteral("edtFZname"), QStringLiteral("张"));
    receipts->query();
    // Only h1's owner contains that character, so only the second receipt is left.
    QCOMPARE(w->recordCount(), 1);
    QCOMPARE(w->currentValue(QStringLiteral("F_code")).toString(), second);
}

void TestCollectionQueries::arrearsSumTheUnpaidRecordsOfEachHousehold()
{
    std::unique_ptr<RecordWindow> w = open(Arrears);
    QVERIFY(w);
    auto *arrears = static_cast<StatisticsWindow *>(w.get());
    arrears->query();
    // Households h1 and h3 still owe money, so the panel counts 2.
    QCOMPARE(w->statusPanels()->panelText(3), QStringLiteral("欠费住户数/2"));
    GridView *grid = w->grid();
    const int first = grid->findRow(QStringLiteral("F_mainID"), m_h1);
    QVERIFY(first >= 0);
    // h1 owes f1 + f2 = 100 + 35 = 135, and its amounts add up to 1 + 10 = 11.
    QCOMPARE(grid->value(first, QStringLiteral("F_totalPrice")).toDouble(), 135.0);
    QCOMPARE(grid->value(first, QStringLiteral("F_amount")).toDouble(), 11.0);
    grid->setCurrentRow(first);
    QCOMPARE(ids(w->detailGrid()->grid()), (QList<int>{m_fees.at(0), m_fees.at(1)}));
    // Here a first click on a title puts the largest first.
    const int total = grid->columnOfField(QStringLiteral("F_totalPrice"));
    QHeaderView *titles = grid->horizontalHeader();
    // Scrolling the column into view first makes the header position computed below fall inside
    // the viewport.
    grid->scrollTo(grid->model()->index(0, total));
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                      QPoint(titles->sectionViewportPosition(total) + titles->sectionSize(total) / 2, titles->height() / 2));
    QCOMPARE(grid->sortMarker(total), Qt::DescendingOrder);
    // After the descending sort h1 (135) comes before h3 (120).
    QVERIFY(grid->value(0, QStringLiteral("F_totalPrice")).toDouble() > grid->value(1, QStringLiteral("F_totalPrice")).toDouble());
    // The criteria narrow the households' totals and their records alike.
    set(w.get(), QStringLiteral("cbbSFname"), QStringLiteral("水"));
    arrears->query();
    QCOMPARE(w->recordCount(), 1);
    // Only f2 matches the fee-name criterion, so h1's total drops from 135 to its 35.
    QCOMPARE(w->currentValue(QStringLiteral("F_totalPrice")).toDouble(), 35.0);
    QCOMPARE(ids(w->detailGrid()->grid()), QList<int>{m_fees.at(1)});
}

void TestCollectionQueries::cancellingAPrepaymentReceiptGivesEverythingBack()
{
    collection::PrepaymentMovement in;
    in.household = m_h1;
    in.area = QStringLiteral("阳光小区");
    in.room = QStringLiteral("101");
    in.date = in.editDate = QDate::currentDate();
    // Deposits 150.00 (15000 cents); paying f1's 100 from it below leaves 50.
    in.amount = Money::fromCents(15000);
    QVERIFY(collection::PrepaymentAccounts(QSqlDatabase::database(), AreaScope()).save(0, in, QStringLiteral("admin")).isDone());
    const QString receipt = pay(m_h1, {m_fees.at(0)}, 100, QStringLiteral("预收款"));
    QVERIFY(!receipt.isEmpty());
    QCOMPARE(balance(m_h1), 50.0);

    ScriptedMessages messages;
    std::unique_ptr<RecordWindow> w = open(Receipts);
    QVERIFY(w);
    static_cast<StatisticsWindow *>(w.get())->query();
    w->grid()->setCurrentRow(w->grid()->findRow(QStringLiteral("F_code"), receipt));
    // "No" keeps the receipt.
    messages.answerNext(AnswerNo);
    w->findChild<QToolButton *>(QStringLiteral("tbDel"))->click();
    // Exactly one question with the cancellation text was asked, and the receipt list still holds
    // both receipts.
    QCOMPARE(messages.texts(), QStringList{TfrmJFSKbillTJ::cancelQuestion(receipt)});
    QCOMPARE(messages.last().kind, int(MessQuestion));
    QCOMPARE(w->recordCount(), 2);

    messages.clear();
    // This second click runs without a scripted "No", and this time the receipt is cancelled.
    w->findChild<QToolButton *>(QStringLiteral("tbDel"))->click();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(w->recordCount(), 1);
    // The full 100 returns to the account, restoring 150, and f1 is unpaid again with no receipt
    // number.
    QCOMPARE(balance(m_h1), 150.0);
    QCOMPARE(value(QStringLiteral("T_wyFYrec"), m_fees.at(0), QStringLiteral("F_JFflag")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("T_wyFYrec"), m_fees.at(0), QStringLiteral("F_JFcode")).toString(), QString());
    // The records are in arrears again.
    std::unique_ptr<RecordWindow> arrears = open(Arrears);
    QVERIFY(arrears);
    static_cast<StatisticsWindow *>(arrears.get())->query();
    arrears->grid()->setCurrentRow(arrears->grid()->findRow(QStringLiteral("F_mainID"), m_h1));
    // h1's arrears are back to f1 + f2 = 135.
    QCOMPARE(arrears->currentValue(QStringLiteral("F_totalPrice")).toDouble(), 135.0);
}

void TestCollectionQueries::aCancellationThatFailsLeavesEverything()
{
    collection::PrepaymentMovement in;
    in.household = m_h1;
    in.area = QStringLiteral("阳光小区");
    in.room = QStringLiteral("101");
    in.date = in.editDate = QDate::currentDate();
    // Deposits exactly 100.00, so paying f1 below brings the balance to 0.
    in.amount = Money::fromCents(10000);
    QVERIFY(collection::PrepaymentAccounts(QSqlDatabase::database(), AreaScope()).save(0, in, QStringLiteral("admin")).isDone());
    const QString receipt = pay(m_h1, {m_fees.at(0)}, 100, QStringLiteral("预收款"));
    QVERIFY(!receipt.isEmpty());
    // The database refuses the second statement: reopening the records.
    QSqlQuery q;
    // On SQLite the trigger fires only on updates of F_JFflag; the PL/pgSQL trigger refuses every
    // update of the table.
    if (TestDatabase::engine() == db::Engine::Sqlite) {
        QVERIFY(q.exec(QStringLiteral("create trigger no_reopen before update of F_JFflag on T_wyFYrec "
                                      "begin select raise(abort, 'refused'); end")));
    } else {
        QVERIFY(q.exec(QStringLiteral("create function no_reopen() returns trigger as $$ begin raise exception "
                                      "'refused'; end $$ language plpgsql")));
        QVERIFY(q.exec(QStringLiteral("create trigger no_reopen before update on T_wyFYrec for each row "
                                      "execute function no_reopen()")));
    }
    ScriptedMessages messages;
    std::unique_ptr<RecordWindow> w = open(Receipts);
    QVERIFY(w);
    static_cast<StatisticsWindow *>(w.get())->query();
    w->grid()->setCurrentRow(w->grid()->findRow(QStringLiteral("F_code"), receipt));
    w->findChild<QToolButton *>(QStringLiteral("tbDel"))->click();
    // Two messages: the confirmation question, then the error that carries the cancellation's
    // failure text.
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.last().text, collection::ReceiptCancellation::failedMessage());
    QCOMPARE(messages.last().kind, int(MessError));
    // Both receipts, the receipt number on f1 and the zero balance all remain as they were before
    // the click.
    QCOMPARE(w->recordCount(), 2);
    QCOMPARE(count(QStringLiteral("T_wyFKrec")), 2);
    QCOMPARE(value(QStringLiteral("T_wyFYrec"), m_fees.at(0), QStringLiteral("F_JFcode")).toString(), receipt);
    QCOMPARE(balance(m_h1), 0.0);
}

void TestCollectionQueries::templatesPrintWhatTheyShow_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("layout");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QStringList>("texts");
    // The notice list shows all four fees; 335.00 is the sum of every total.
    QTest::newRow("notice list") << int(Notices) << 0 << 1
                                 << QStringList{"缴费通知单查询统计列表", "水费", "王五", "335.00"};
    // One notice per household, to hand out.
    QTest::newRow("notices") << int(Notices) << 1 << 3
                             << QStringList{"缴 费 通 知 单", "明德物业管理有限公司", "张三", "水费",
                                            "壹佰叁拾伍元整", "请于 2026-12-10 前"};
    QTest::newRow("receipt list") << int(Receipts) << 0 << 1 << QStringList{"交费收款单查询统计列表", "李四"};
    QTest::newRow("receipts") << int(Receipts) << 1 << 1
                              << QStringList{"交 费 收 款 单", "明德物业管理有限公司", "李四", "物业管理费",
                                             "捌拾元整"};
    QTest::newRow("arrears list") << int(Arrears) << 0 << 1 << QStringList{"个人欠费查询统计列表", "王五", "255.00"};
    // Only h1 and h3 are in arrears, hence 2 pages, with h1's 135 and h3's 120 written out in
    // words.
    QTest::newRow("arrears notices") << int(Arrears) << 1 << 2
                                     << QStringList{"欠 费 通 知 单", "明德物业管理有限公司", "张三", "水费",
                                                    "壹佰叁拾伍元整", "壹佰贰拾元整"};
    // The inserted withdrawal of 40 with F_operFlag -1 is expected to print as "支取" with a
    // negative amount.
    QTest::newRow("prepayments") << int(Prepayments) << 0 << 1 << QStringList{"预收款统计列表", "张三", "支取", "-￥40.00"};
}

void TestCollectionQueries::templatesPrintWhatTheyShow()
{
    QFETCH(int, kind);
    QFETCH(int, layout);
    QFETCH(int, pages);
    QFETCH(QStringList, texts);
    // Both skips come before any rows are inserted or windows opened, so a skipped row changes
    // nothing.
    if (qEnvironmentVariable("VELMORA_SOURCE_DIR").isEmpty())
        QSKIP("VELMORA_SOURCE_DIR is not set: run this test through ctest");
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed: the printed text cannot be read back");
    if (kind == Prepayments) {
        insertRow(QStringLiteral("T_YSKrec"), {{QStringLiteral("F_mainID"), m_h1}, {QStringLiteral("F_XQname"), QStringLiteral("阳光小区")},
                                               {QStringLiteral("F_FZname"), QStringLiteral("张三")}, {QStringLiteral("F_price"), 40.0},
                                               {QStringLiteral("F_operFlag"), -1}, {QStringLiteral("F_SFdate"), QDate::currentDate()}});
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
    bool printed = false;
    ReportActions recorder = ReportActions::current();
    // Replaces the preview action so that printing renders the report into a PDF file instead of
    // showing a preview.
    recorder.preview = [&](const QString &templateName, const ReportData &data, QWidget *) {
        printed = RenderReportToPdf(templateName, data, pdf);
    };
    // The previous actions are put back right after printing and before any QVERIFY; an early
    // return from a failed check would otherwise leave the recorder installed, holding references
    // to locals of this function.
    const ReportActions previous = ReportActions::replace(recorder);
    std::unique_ptr<RecordWindow> w = open(Kind(kind));
    QVERIFY(w);
    if (kind != Prepayments)
        static_cast<StatisticsWindow *>(w.get())->query();
    // Layouts that print the current record need a current row; row 0 is taken.
    w->grid()->setCurrentRow(0);
    w->printReport(layout);
    ReportActions::replace(previous);
    QVERIFY(printed);
    // The receipt number only exists at run time, so it is added to the expected texts here.
    if (kind == Receipts)
        texts << m_receipt;

    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(reader.waitForFinished(60000));
    // Letter-spaced titles read back without their spaces.
    const QString text = QString::fromUtf8(reader.readAllStandardOutput()).remove(QLatin1Char(' '));
    // pdftotext ends each page with a form feed, so counting them gives the number of printed
    // pages.
    QCOMPARE(text.count(QLatin1Char('\f')), pages);
    for (const QString &expected : std::as_const(texts))
        QVERIFY2(text.contains(QString(expected).remove(QLatin1Char(' '))),
                 qPrintable(expected + QStringLiteral(" not in:\n") + text));
}

VEL_DB_TEST_MAIN(TestCollectionQueries)
#include "tst_collectionqueries.moc"
