/*
 * Tests a RecordListWindow built from ordersWindow(), whose detail grid shows the order lines of
 * the current master order and holds typed edits in a pending batch until the save button writes
 * them or the cancel button drops them. init() fills a fresh TestDatabase with orders A1 and B2
 * and three lines, opens the window and takes its detail grid. cleanup() destroys both again, so
 * each test slot starts from the same rows. The helpers edit through the grid's model, read rows
 * back as "item:qty:total" strings and find tool buttons by object name.
 */
#include "app/grid/gridview.h"
#include "app/recordmanager/detailgrid.h"
#include "app/recordmanager/recordlistwindow.h"
#include "app/recordmanager/windowtoolbar.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"
#include "smalltables.h"
#include "testdatabase.h"

#include <QHeaderView>
#include <QToolButton>

// A master/detail window with a pending batch, built from its description
// alone over the tests' own small tables: orders and their lines.
class TestMasterDetail : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void detailFollowsTheMasterRow();
    void typedValuesRunTheFieldRulesAndWaitForSave();
    void cancelDropsTheBatch();
    void aRefusedSaveKeepsTheBatchAndSaysWhy();
    void noMasterRowDetachesTheDetail();
    void aTitleClickSortsTheDetail();

private:
    static ListWindowDef ordersWindow();
    void typeInto(int row, const QString &field, const QVariant &value);
    QStringList shownLines() const;
    QToolButton *button(const char *name) const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<RecordListWindow> m_window;
    DetailGrid *m_detail = nullptr;
};

// Builds the whole window from this description. The master lists T_tstOrder; its single detail
// lists T_tstLine in F_item order, edited as a batch and sortable by any column.
ListWindowDef TestMasterDetail::ordersWindow()
{
    ListWindowDef d;
    d.className = QStringLiteral("TfrmTstOrders");
    d.caption = QStringLiteral("订单");
    d.table = QStringLiteral("T_tstOrder");
    d.areaScoped = false;
    d.columns = {{QStringLiteral("F_code"), QStringLiteral("编号"), 80}, {QStringLiteral("F_name"), QStringLiteral("名称"), 120}};
    DetailDef lines;
    lines.table = QStringLiteral("T_tstLine");
    lines.orderBy = QStringLiteral("order by F_item");
    lines.columns = {{QStringLiteral("F_item"), QStringLiteral("物品"), 80},
                     {QStringLiteral("F_qty"), QStringLiteral("数量"), 60},
                     {QStringLiteral("F_price"), QStringLiteral("单价"), 60},
                     {QStringLiteral("F_total"), QStringLiteral("金额"), 60}};
    lines.batch = true;
    lines.sortMode = GridView::SortMode::AnyColumn;
    // Runs whenever F_qty or F_price is set in a batch row and rewrites F_total as their product
    // in doubles. For example, bolt with quantity 3 at price 1.5 gets total 4.5.
    lines.fieldRules = {{{QStringLiteral("F_qty"), QStringLiteral("F_price")}, [](PendingBatch &b, int row, const QString &) {
                             b.setValue(row, QStringLiteral("F_total"),
                                        b.value(row, QStringLiteral("F_qty")).toDouble()
                                            * b.value(row, QStringLiteral("F_price")).toDouble());
                         }}};
    // These object names are the ones button() looks up in the tests below.
    lines.saveButton = {QStringLiteral("tbSaveDetail"), QStringLiteral("保存当前编辑")};
    lines.cancelButton = {QStringLiteral("tbCancelDetail"), QStringLiteral("取消当前编辑")};
    d.details = {lines};
    return d;
}

void TestMasterDetail::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QSqlDatabase db = m_db->db();
    QVERIFY(smalltables::create(db));
    QVERIFY(smalltables::addOrder(db, QStringLiteral("A1"), QStringLiteral("first")));
    QVERIFY(smalltables::addOrder(db, QStringLiteral("B2"), QStringLiteral("second")));
    QVERIFY(smalltables::addLine(db, QStringLiteral("A1"), QStringLiteral("bolt"), 2, 1.5));
    QVERIFY(smalltables::addLine(db, QStringLiteral("A1"), QStringLiteral("nut"), 4, 0.25));
    QVERIFY(smalltables::addLine(db, QStringLiteral("B2"), QStringLiteral("gear"), 1, 9));
    // The window is created after the rows exist, so its first load already shows A1 and its two
    // lines.
    m_window = std::make_unique<RecordListWindow>(ordersWindow());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_detail = m_window->detailGrid();
    QVERIFY(m_detail);
    // The detail grid is expected under this fixed object name.
    QCOMPARE(m_detail->grid()->objectName(), QStringLiteral("DBGridEh2"));
}

void TestMasterDetail::cleanup()
{
    // The window is destroyed first, while the test database it was opened over still exists.
    m_window.reset();
    m_db.reset();
}

void TestMasterDetail::typeInto(int row, const QString &field, const QVariant &value)
{
    GridView *grid = m_detail->grid();
    QAbstractItemModel *model = grid->model();
    // Writes through setData with EditRole, the same path a grid edit takes, so the field rules
    // run. The column is found by field name. A failed QVERIFY here returns only from this helper,
    // but the test is still marked failed.
    QVERIFY(model->setData(model->index(row, grid->columnOfField(field)), value, Qt::EditRole));
}

QStringList TestMasterDetail::shownLines() const
{
    QStringList out;
    GridView *grid = m_detail->grid();
    // Each row reads as item, quantity and total in the order the grid shows them. For example,
    // bolt at 2 × 1.5 reads "bolt:2:3".
    for (int r = 0; r < grid->rowCount(); ++r)
        out << QStringLiteral("%1:%2:%3").arg(grid->value(r, QStringLiteral("F_item")).toString(),
                                              grid->value(r, QStringLiteral("F_qty")).toString(),
                                              grid->value(r, QStringLiteral("F_total")).toString());
    return out;
}

QToolButton *TestMasterDetail::button(const char *name) const
{
    // Searches every child of the window and returns null when no button has that name.
    return m_window->findChild<QToolButton *>(QString::fromLatin1(name));
}

void TestMasterDetail::detailFollowsTheMasterRow()
{
    QCOMPARE(m_window->currentValue(QStringLiteral("F_code")).toString(), QStringLiteral("A1"));
    // A1 is current on opening. Its totals come from the seeded rows: 2 × 1.5 = 3 and 4 × 0.25 =
    // 1.
    QCOMPARE(shownLines(), (QStringList{"bolt:2:3", "nut:4:1"}));
    m_window->navigateNext();
    QCOMPARE(shownLines(), QStringList{"gear:1:9"});
    QCOMPARE(m_detail->masterKey().toString(), QStringLiteral("B2"));
    // With nothing pending, the save button stays disabled.
    QVERIFY(!button("tbSaveDetail")->isEnabled());
}

void TestMasterDetail::typedValuesRunTheFieldRulesAndWaitForSave()
{
    typeInto(0, QStringLiteral("F_qty"), 3);
    QCOMPARE(shownLines(), (QStringList{"bolt:3:4.5", "nut:4:1"}));
    // appendRow returns the new row's index. Price is set before quantity, so the second rule run
    // gives 6 × 0.5 = 3, which reads as "pin:6:3".
    const int added = m_detail->appendRow({{QStringLiteral("F_item"), QStringLiteral("pin")}});
    typeInto(added, QStringLiteral("F_price"), 0.5);
    typeInto(added, QStringLiteral("F_qty"), 6);

    // While the batch is pending the window stays on its order.
    QVERIFY(m_window->hasPendingDetails());
    QVERIFY(!m_window->grid()->isEnabled());
    QVERIFY(!button("tbNew")->isEnabled());
    QVERIFY(!button("tbNext")->isEnabled());
    QVERIFY(button("tbSaveDetail")->isEnabled());
    // The database still holds the old lines until the batch is saved.
    QCOMPARE(smalltables::lines(m_db->db(), QStringLiteral("A1")), (QStringList{"bolt:2:3", "nut:4:1"}));

    button("tbSaveDetail")->click();
    QCOMPARE(smalltables::lines(m_db->db(), QStringLiteral("A1")), (QStringList{"bolt:3:4.5", "nut:4:1", "pin:6:3"}));
    QVERIFY(!m_window->hasPendingDetails());
    QVERIFY(m_window->grid()->isEnabled());
    QVERIFY(button("tbNew")->isEnabled());
    QVERIFY(!button("tbSaveDetail")->isEnabled());
}

void TestMasterDetail::cancelDropsTheBatch()
{
    typeInto(1, QStringLiteral("F_qty"), 40);
    m_detail->grid()->setCurrentRow(0);
    // The removal is held in the batch with the edit, so only nut remains, at 40 × 0.25 = 10.
    m_detail->removeCurrentRow();
    QCOMPARE(shownLines(), QStringList{"nut:40:10"});
    button("tbCancelDetail")->click();
    QCOMPARE(shownLines(), (QStringList{"bolt:2:3", "nut:4:1"}));
    QVERIFY(m_window->grid()->isEnabled());
    QCOMPARE(smalltables::lines(m_db->db(), QStringLiteral("A1")), (QStringList{"bolt:2:3", "nut:4:1"}));
}

void TestMasterDetail::aRefusedSaveKeepsTheBatchAndSaysWhy()
{
    ScriptedMessages messages;
    typeInto(0, QStringLiteral("F_qty"), 5);
    m_detail->appendRow({{QStringLiteral("F_item"), QStringLiteral("nut")}});   // the order has a nut already
    button("tbSaveDetail")->click();
    // The refusal is caught by ScriptedMessages as the one message shown, instead of a dialog.
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("保存失败，请检测数据库连接！")});
    QCOMPARE(smalltables::lines(m_db->db(), QStringLiteral("A1")), (QStringList{"bolt:2:3", "nut:4:1"}));
    QVERIFY(m_window->hasPendingDetails());
    // The refused batch keeps its edit: bolt at 5 × 1.5 = 7.5.
    QCOMPARE(shownLines().first(), QStringLiteral("bolt:5:7.5"));
}

void TestMasterDetail::noMasterRowDetachesTheDetail()
{
    QSqlQuery q(m_db->db());
    // With every order deleted, the refresh leaves no master row to follow.
    QVERIFY(q.exec(QStringLiteral("delete from T_tstOrder")));
    m_window->RefreshList();
    QVERIFY(m_detail->isDetached());
    QCOMPARE(m_detail->grid()->rowCount(), 0);
    // A detached detail refuses new rows and returns -1, so no batch starts.
    QCOMPARE(m_detail->appendRow({{QStringLiteral("F_item"), QStringLiteral("pin")}}), -1);
    QVERIFY(!m_window->hasPendingDetails());
}

void TestMasterDetail::aTitleClickSortsTheDetail()
{
    GridView *grid = m_detail->grid();
    QHeaderView *header = grid->horizontalHeader();
    const int item = grid->columnOfField(QStringLiteral("F_item"));
    const auto clickTitle = [&] {
        // Clicks at the middle of F_item's header section.
        const QPoint at(header->sectionViewportPosition(item) + header->sectionSize(item) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    };
    clickTitle();
    // The first click sorts ascending, which matches the orderBy order. The second click reverses
    // it.
    QCOMPARE(shownLines(), (QStringList{"bolt:2:3", "nut:4:1"}));
    clickTitle();
    QCOMPARE(shownLines(), (QStringList{"nut:4:1", "bolt:2:3"}));

    // The sort stays from one master row to the next and back.
    m_window->navigateNext();
    m_window->navigatePrior();
    QCOMPARE(shownLines(), (QStringList{"nut:4:1", "bolt:2:3"}));
    // Typing into a sorted detail changes the record shown in that row.
    typeInto(0, QStringLiteral("F_qty"), 5);
    // Row 0 is nut after the sort, so the rule gives 5 × 0.25 = 1.25.
    QCOMPARE(shownLines(), (QStringList{"nut:5:1.25", "bolt:2:3"}));
}

VEL_DB_TEST_MAIN(TestMasterDetail)
#include "tst_masterdetail.moc"
