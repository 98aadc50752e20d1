/*
 * Builds a statistics window from the StatisticsWindowDef that itemsByOrder returns, runs its
 * query and reads the page grids back as joined strings through rows(). The definition's query
 * step rebuilds a temporary table, tstItems, on every query: one row per line with flag 0, one
 * summed row per code with flag 1, and a grand total with flag 2. The two pages select flag 1 and
 * flag 2. init creates the window after the small tables and their three lines exist. The step
 * reaches m_failStep through a pointer, so a test turns the step into a failing one by setting the
 * member before it calls query().
 */
#include "app/grid/gridview.h"
#include "app/recordmanager/statisticswindow.h"
#include "app/rules/dataservices.h"
#include "dbtestmain.h"
#include "scriptedmessages.h"
#include "smalltables.h"
#include "testdatabase.h"

#include <QLineEdit>
#include <QSqlError>
#include <QTabWidget>
#include <QToolButton>

// A statistics window built from its description alone over the tests' own
// small tables: a query step fills a scratch table of this connection with
// one value column per item (as many items as there are), and two tabs show
// the result per order and in total, each opened while it is shown.
class TestStatisticsPages : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void valueColumnsAreTitledFromTheItems();
    void eachTabOpensItsOwnResult();
    void criteriaReachTheQueryStep();
    void aFailingStepShowsTheErrorAndOpensNothing();

private:
    // Returns a definition whose query step reads *failStep at each query, not once when the
    // definition is made.
    static StatisticsWindowDef itemsByOrder(bool *failStep);
    QStringList rows(GridView *grid, const QStringList &fields) const;

    // The window is declared after the database, so on destruction the window goes first.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<StatisticsWindow> m_window;
    bool m_failStep = false;
};

StatisticsWindowDef TestStatisticsPages::itemsByOrder(bool *failStep)
{
    StatisticsWindowDef d;
    d.className = QStringLiteral("TfrmTstItemsTJ");
    d.caption = QStringLiteral("物品统计");
    d.areaScoped = false;
    // The code criterion matches F_code by prefix, and its clause and binds reach the step as
    // q.criteria.
    d.criteria = {{CriterionDef::Text, QStringLiteral("编号："), QStringLiteral("F_code"), QStringLiteral("edtCode"),
                   ClauseBuilder::Match::Prefix}};
    // The value columns are named F_SZ1, F_SZ2 and so on, in the order namesSql returns the item
    // names, and they stand after F_code in the grid.
    d.pivot.columnPrefix = QStringLiteral("F_SZ");
    d.pivot.namesSql = QStringLiteral("select distinct F_item from T_tstLine order by F_item");
    d.pivot.valueColumn.width = 60;
    d.pivot.afterField = QStringLiteral("F_code");
    ResultPageDef perOrder;
    perOrder.caption = QStringLiteral(" 按订单 ");
    perOrder.gridName = QStringLiteral("DBGridEh1");
    perOrder.columns = {{QStringLiteral("F_code"), QStringLiteral("编号"), 80}, {QStringLiteral("F_total"), QStringLiteral("合计"), 80}};
    perOrder.selectSql = QStringLiteral("select * from tstItems where F_flag = 1");
    perOrder.orderBy = QStringLiteral("order by F_code");
    perOrder.exportTitle = QStringLiteral("按订单统计");
    // The total page copies the per-order page's columns and order and changes only its caption,
    // grid name, selection and export title.
    ResultPageDef total = perOrder;
    total.caption = QStringLiteral(" 合计 ");
    total.gridName = QStringLiteral("DBGridEh2");
    total.selectSql = QStringLiteral("select * from tstItems where F_flag = 2");
    total.exportTitle = QStringLiteral("合计统计");
    d.pages = {perOrder, total};
    d.queryStep = [failStep](QSqlDatabase db, const StatisticsQuery &q, QString *error) {
        QStringList valueColumns, sums;
        // Numbering starts at 1 to match the F_SZ%1 names: three items give F_SZ1 to F_SZ3 as real
        // columns defaulting to 0, and sum(F_SZ1) to sum(F_SZ3).
        for (int i = 1; i <= q.pivotNames.size(); ++i) {
            valueColumns << QStringLiteral("F_SZ%1 real default 0").arg(i);
            sums << QStringLiteral("sum(F_SZ%1)").arg(i);
        }
        QSqlQuery s(db);
        // Runs one statement with the given binds; on failure it writes the driver's error and the
        // statement into *error and returns false, and every caller then ends the step with false.
        auto run = [&](const QString &sql, const QVariantMap &binds = {}) {
            if (!DataServices::Execute(s, sql, binds)) {
                *error = s.lastError().text() + QStringLiteral(" in ") + sql;
                return false;
            }
            return true;
        };
        // With the flag set, the step runs only a statement on a missing table, so it fails before
        // it touches tstItems.
        if (*failStep)
            return run(QStringLiteral("insert into no_such_table values(1)"));
        // The table is dropped first so that each query rebuilds it with the current number of
        // value columns.
        if (!run(QStringLiteral("drop table if exists tstItems"))
            || !run(QStringLiteral("create temp table tstItems(F_code varchar(20), F_flag int, F_total real, ")
                    + valueColumns.join(QStringLiteral(", ")) + QLatin1Char(')')))
            return false;
        // Each item gets one insert that copies each of its lines' F_total into that item's column
        // only, with the criteria clause appended after the item filter and its binds merged with
        // :item. With init's lines, A1 gets 3 under F_SZ1 (bolt) and 1 under F_SZ3 (nut).
        for (int i = 0; i < q.pivotNames.size(); ++i) {
            QVariantMap binds = q.criteria.binds;
            binds.insert(QStringLiteral(":item"), q.pivotNames.at(i));
            if (!run(QStringLiteral("insert into tstItems(F_code, F_flag, F_SZ%1) select F_code, 0, F_total "
                                    "from T_tstLine where F_item = :item ").arg(i + 1)
                         + q.criteria.sql,
                     binds))
                return false;
        }
        const QString valueSums = sums.join(QLatin1Char(','));
        // Removing "sum(" and ")" from valueSums gives the bare list F_SZ1,F_SZ2,F_SZ3 for the
        // insert, and turning the commas into plus signs gives the row total. A1 then reads 3, 0,
        // 1 with total 4 and B2 reads 0, 9, 0 with total 9; the flag 2 row 'all' adds 4 and 9 to
        // make 13.
        return run(QStringLiteral("insert into tstItems(F_code, F_flag, ") + QString(valueSums).replace(QStringLiteral("sum("), QString()).replace(QLatin1Char(')'), QString())
                   + QStringLiteral(", F_total) select F_code, 1, ") + valueSums + QStringLiteral(", sum(")
                   + QString(valueSums).replace(QStringLiteral("sum("), QString()).replace(QLatin1Char(')'), QString()).replace(QLatin1Char(','), QLatin1Char('+'))
                   + QStringLiteral(") from tstItems where F_flag = 0 group by F_code"))
               && run(QStringLiteral("insert into tstItems(F_code, F_flag, F_total) select 'all', 2, sum(F_total) "
                                     "from tstItems where F_flag = 1"));
    };
    return d;
}

void TestStatisticsPages::init()
{
    // Each test starts with a fresh database and window, and m_failStep is reset before the window
    // takes its address.
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
    QSqlDatabase db = m_db->db();
    QVERIFY(smalltables::create(db));
    QVERIFY(smalltables::addLine(db, QStringLiteral("A1"), QStringLiteral("bolt"), 2, 1.5));
    QVERIFY(smalltables::addLine(db, QStringLiteral("A1"), QStringLiteral("nut"), 4, 0.25));
    QVERIFY(smalltables::addLine(db, QStringLiteral("B2"), QStringLiteral("gear"), 1, 9));
    m_failStep = false;
    m_window = std::make_unique<StatisticsWindow>(itemsByOrder(&m_failStep));
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestStatisticsPages::cleanup()
{
    m_window.reset();
    m_db.reset();
}

// Joins each row's values for the given fields with ':', so a row reads like "A1:3:0:1:4".
QStringList TestStatisticsPages::rows(GridView *grid, const QStringList &fields) const
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList values;
        for (const QString &f : fields)
            values << grid->value(r, f).toString();
        out << values.join(QLatin1Char(':'));
    }
    return out;
}

void TestStatisticsPages::valueColumnsAreTitledFromTheItems()
{
    // The tbExpert button stays disabled until a query has run.
    QVERIFY(!m_window->findChild<QToolButton *>(QStringLiteral("tbExpert"))->isEnabled());
    m_window->query();
    // The names come sorted from namesSql, which puts gear before nut.
    QCOMPARE(m_window->pivotNames(), (QStringList{"bolt", "gear", "nut"}));
    GridView *grid = m_window->pageGrid(0);
    QStringList titles;
    for (const GridColumn &c : grid->columns())
        titles << c.fieldName + QLatin1Char('=') + c.caption;
    QCOMPARE(titles, (QStringList{"F_code=编号", "F_SZ1=bolt", "F_SZ2=gear", "F_SZ3=nut", "F_total=合计"}));
    QCOMPARE(rows(grid, {"F_code", "F_SZ1", "F_SZ2", "F_SZ3", "F_total"}), (QStringList{"A1:3:0:1:4", "B2:0:9:0:9"}));
    QVERIFY(m_window->findChild<QToolButton *>(QStringLiteral("tbExpert"))->isEnabled());

    // A fourth item makes a fourth column at the next query.
    QVERIFY(smalltables::addLine(m_db->db(), QStringLiteral("B2"), QStringLiteral("pin"), 2, 2));
    // The pin line for B2 (2 × 2 = 4) sorts last, so it becomes F_SZ4; B2's total rises from 9 to
    // 13, and A1 shows 0 there.
    m_window->query();
    QCOMPARE(grid->columnOfField(QStringLiteral("F_SZ4")) >= 0, true);
    QCOMPARE(rows(grid, {"F_code", "F_SZ4", "F_total"}), (QStringList{"A1:0:4", "B2:4:13"}));
}

void TestStatisticsPages::eachTabOpensItsOwnResult()
{
    QTabWidget *tabs = m_window->pageTabs();
    QVERIFY(tabs);
    QCOMPARE(tabs->count(), 2);
    // The query fills only the page that is shown; the first page holds the two codes.
    m_window->query();
    QCOMPARE(m_window->recordCount(), 2);
    tabs->setCurrentIndex(1);
    // The other tab keeps its last result: none yet.
    QCOMPARE(m_window->grid(), m_window->pageGrid(1));
    QCOMPARE(m_window->recordCount(), 0);
    // Querying on the second tab gives its single flag 2 row, 'all' with 13.
    m_window->query();
    QCOMPARE(rows(m_window->grid(), {"F_code", "F_total"}), QStringList{"all:13"});
    tabs->setCurrentIndex(0);
    QCOMPARE(m_window->recordCount(), 2);
    QCOMPARE(m_window->grid()->objectName(), QStringLiteral("DBGridEh1"));
}

void TestStatisticsPages::criteriaReachTheQueryStep()
{
    // A value that would change the statement if it were pasted into it.
    auto *code = qobject_cast<QLineEdit *>(m_window->criterionInput(QStringLiteral("edtCode")));
    // The quoted text is bound as a prefix value, so no code matches it and the page stays empty;
    // the prefix B then matches only B2.
    code->setText(QStringLiteral("B' or '1'='1"));
    m_window->query();
    QCOMPARE(m_window->recordCount(), 0);
    code->setText(QStringLiteral("B"));
    m_window->query();
    QCOMPARE(rows(m_window->grid(), {"F_code"}), QStringList{"B2"});
}

void TestStatisticsPages::aFailingStepShowsTheErrorAndOpensNothing()
{
    // The scripted messages record the text that the failing step shows.
    ScriptedMessages messages;
    m_failStep = true;
    m_window->query();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("操作失败，请检查数据连接... ")});
    QCOMPARE(m_window->recordCount(), 0);
}

VEL_DB_TEST_MAIN(TestStatisticsPages)
#include "tst_statisticspages.moc"
