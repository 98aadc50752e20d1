/*
 * Drives an editable grid over a one-row pending batch with real keystrokes and checks what each
 * cell keeps. Each test adds a fee row with addRow, builds a Sheet over it, opens a cell's editor
 * with open (F2) or type (first key), and leaves it with Tab or Return. save commits any open
 * editor and writes the batch, and stored then reads the column back from the database.
 * CellInput::of is also checked on its own for the editor kind and decimal count it picks. init
 * makes a fresh TestDatabase and cleanup drops it, so each test works on rows it added itself.
 */
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/recordmanager/numberedit.h"
#include "app/rules/pendingbatch.h"
#include "dbtestmain.h"

#include <QDateEdit>
#include <QSqlError>
#include <QSqlQuery>
#include <QToolTip>

namespace {

// Table and columns of a payable-fee row; every grid built by Sheet shows the six columns below in
// this order.
const QString kTable = QStringLiteral("T_wyFYrec");
const QString kReading = QStringLiteral("F_Bamount");
const QString kPrice = QStringLiteral("F_price");
const QString kDue = QStringLiteral("F_totalPrice");
const QString kWhole = QStringLiteral("F_GTflag");
const QString kEdited = QStringLiteral("F_editDate");
const QString kMemo = QStringLiteral("F_memo1");
// Display format given to the price and due columns; the rows of inputByDeclaredTypeAndFormat
// expect a column with such a format to take four decimals.
const QString kMoneyFormat = QStringLiteral("￥,0.00");

// Builds a grid column whose caption is just its field name, with an optional display format.
GridColumn column(const QString &field, const QString &format = QString())
{
    GridColumn c;
    c.fieldName = field;
    c.caption = field;
    c.displayFormat = format;
    return c;
}

// The stored value of the test row, as the database gives it back.
QVariant stored(int id, const QString &field)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("select %1 from %2 where F_ID = :id").arg(field, kTable));
    q.bindValue(QStringLiteral(":id"), id);
    if (!q.exec() || !q.next())
        return QStringLiteral("<none>");
    return q.value(0);
}

QString dayText(const QVariant &stored)
{
    // A QDate is turned into ISO text; any other value, such as a day the engine keeps as text, is
    // passed on as its string, so one expected string serves both cases.
    return stored.typeId() == QMetaType::QDate ? stored.toDate().toString(Qt::ISODate) : stored.toString();
}

}  // namespace

// Typing into the cells of an editable grid: numbers held exactly, money and
// prices to four decimals, whole numbers whole, dates as days on either
// engine; a cell passed through keeps its stored value, and text that is no
// value of its column never reaches the record set.
class TestGridCellDelegate : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void inputByDeclaredTypeAndFormat_data();
    void inputByDeclaredTypeAndFormat();

    void typedValuesAreStoredAsTyped_data();
    void typedValuesAreStoredAsTyped();
    void passingThroughKeepsTheStoredValue_data();
    void passingThroughKeepsTheStoredValue();
    void refusedTextNeverReachesTheRecords_data();
    void refusedTextNeverReachesTheRecords();
    void dateCellsTakeDaysOnly_data();
    void dateCellsTakeDaysOnly();

private:
    // One payable-fee row in an editable grid over its pending batch.
    struct Sheet {
        // Members are built in declaration order and records takes the batch's address, so batch
        // must stay declared before records; the grid is pointed at records only in the
        // constructor.
        PendingBatch batch{kTable};
        PendingBatchModel records{&batch};
        GridView grid;

        explicit Sheet(int id)
        {
            QSqlQuery q;
            q.prepare(QStringLiteral("select * from T_wyFYrec where F_ID = :id"));
            q.bindValue(QStringLiteral(":id"), id);
            q.exec();
            // Only the row with the given id is loaded, so row 0 of the grid is the added row.
            batch.load(q);
            grid.setColumns({column(kReading), column(kPrice, kMoneyFormat), column(kDue, kMoneyFormat),
                             column(kWhole), column(kEdited), column(kMemo)});
            grid.setRecordSet(&records);
            // Editing is switched on in the grid model and in the view alike; AnyKeyPressed lets
            // type() open an editor with its first key, and EditKeyPressed lets open() do it with
            // F2.
            grid.gridModel()->setEditable(true);
            grid.setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                 | QAbstractItemView::AnyKeyPressed);
            grid.resize(700, 200);
            grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&grid));
        }
        // The column is found by field name, so the index follows the order given to setColumns
        // rather than a fixed number.
        QModelIndex cell(const QString &field) const { return grid.model()->index(0, grid.columnOfField(field)); }
        // The cell's input, opened with F2.
        QWidget *open(const QString &field)
        {
            grid.setFocus();
            // Making the cell current first sends F2 to that cell; indexWidget then gives the
            // editor opened on it, or null when none opened.
            grid.setCurrentIndex(cell(field));
            QTest::keyClick(&grid, Qt::Key_F2);
            return grid.indexWidget(cell(field));
        }
        // Types into the cell as a user does: the first key opens its input.
        QWidget *type(const QString &field, const QString &text)
        {
            grid.setFocus();
            grid.setCurrentIndex(cell(field));
            // Only the first character goes to the grid, where AnyKeyPressed opens the editor and
            // hands that key to it; the rest is typed into the editor itself. With no editor the
            // rest is dropped and null is returned.
            QTest::keyClicks(&grid, text.left(1));
            QWidget *editor = grid.indexWidget(cell(field));
            if (editor)
                QTest::keyClicks(editor, text.mid(1));
            return editor;
        }
        bool save()
        {
            // An editor still open is committed first, so its text is offered to the batch before
            // write; a refused text leaves the batch unchanged, as
            // refusedTextNeverReachesTheRecords checks.
            grid.commitEditing();
            const PendingBatch::WriteResult result = batch.write(QSqlDatabase::database());
            if (!result.ok())
                qWarning("%s", qPrintable(result.error));
            return result.ok();
        }
    };

    // Inserts a fee row and returns its F_ID, or 0 when the insert fails.
    static int addRow(const QVariantMap &values);

    std::unique_ptr<TestDatabase> m_db;
};

void TestGridCellDelegate::init()
{
    m_db = std::make_unique<TestDatabase>();
    QVERIFY(m_db->isValid());
}

void TestGridCellDelegate::cleanup()
{
    m_db.reset();
}

int TestGridCellDelegate::addRow(const QVariantMap &values)
{
    // Defaults for every column the grid shows, plus a unit code; the values passed in replace
    // them by key, so addRow({}) gives a row of the defaults only.
    QVariantMap row{{QStringLiteral("F_FZcode"), QStringLiteral("101")},
                    {kReading, 100.0},
                    {kPrice, 2.0},
                    {kDue, 20.0},
                    {kWhole, 0},
                    {kEdited, QDate(2024, 3, 9)},
                    {kMemo, QStringLiteral("note")}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        row.insert(it.key(), it.value());
    // QVariantMap keeps its keys sorted, so keys() gives the same order for the column list, the
    // placeholders and the binding loop; each column is bound as :name.
    QStringList holders;
    for (const QString &column : row.keys())
        holders << QLatin1Char(':') + column;
    QSqlQuery q;
    // With returning F_ID the insert yields one result row holding the new id, read with next().
    q.prepare(QStringLiteral("insert into T_wyFYrec (%1) values (%2) returning F_ID")
                  .arg(row.keys().join(QLatin1Char(',')), holders.join(QLatin1Char(','))));
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        q.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!q.exec() || !q.next()) {
        qWarning("%s", qPrintable(q.lastError().text()));
        return 0;
    }
    return q.value(0).toInt();
}

void TestGridCellDelegate::inputByDeclaredTypeAndFormat_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("decimals");
    // Each row gives the table and field looked up, the column format and a sample value, and
    // expects the editor kind and decimals chosen. With an empty table the field is not described,
    // so format and value alone decide: a ￥ format gets four decimals, a QDate a date input, and
    // text that looks like a day stays a line.
    QTest::newRow("reading") << kTable << kReading << "0.##" << QVariant(1.5) << int(Editor::Number) << -1;
    QTest::newRow("price") << kTable << kPrice << "￥,0.00" << QVariant(1.5) << int(Editor::Number) << 4;
    QTest::newRow("whole number") << kTable << kWhole << "" << QVariant(1) << int(Editor::Integer) << 0;
    QTest::newRow("date held as text") << kTable << kEdited << "" << QVariant(QStringLiteral("2024-01-05"))
                                       << int(Editor::Date) << -1;
    QTest::newRow("empty date") << kTable << kEdited << "" << QVariant() << int(Editor::Date) << -1;
    QTest::newRow("text") << kTable << kMemo << "" << QVariant(QStringLiteral("12")) << int(Editor::Line) << -1;
    QTest::newRow("undescribed number") << "" << "F_x" << "" << QVariant(7) << int(Editor::Number) << -1;
    QTest::newRow("undescribed money") << "" << "F_x" << "￥0.00" << QVariant(7.5) << int(Editor::Number) << 4;
    QTest::newRow("undescribed day") << "" << "F_x" << "" << QVariant(QDate(2024, 1, 5)) << int(Editor::Date) << -1;
    QTest::newRow("undescribed text") << "" << "F_x" << "" << QVariant(QStringLiteral("2024-01-05"))
                                      << int(Editor::Line) << -1;
}

void TestGridCellDelegate::inputByDeclaredTypeAndFormat()
{
    QFETCH(QString, table);
    QFETCH(QString, field);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(int, editor);
    QFETCH(int, decimals);
    const CellInput input = CellInput::of(table, field, format, value);
    QCOMPARE(int(input.editor), editor);
    QCOMPARE(input.decimals, decimals);
}

void TestGridCellDelegate::typedValuesAreStoredAsTyped_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("expected");
    QTest::newRow("third decimal of a reading") << kReading << "0.125" << 0.125;
    QTest::newRow("sixth decimal of a reading") << kReading << "1234.567891" << 1234.567891;
    QTest::newRow("negative reading") << kReading << "-3.5" << -3.5;
    QTest::newRow("price to four decimals") << kPrice << "2.3456" << 2.3456;
    QTest::newRow("money with separators") << kDue << "1,500.25" << 1500.25;
    QTest::newRow("whole number") << kWhole << "7" << 7.0;
}

void TestGridCellDelegate::typedValuesAreStoredAsTyped()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(double, expected);
    // A row of defaults; only the typed field is changed by the test.
    const int id = addRow({});
    Sheet sheet(id);
    QWidget *editor = sheet.type(field, typed);
    // All six cases are number columns, so the editor must be a NumberEdit, the whole-number flag
    // included.
    QVERIFY(qobject_cast<NumberEdit *>(editor));
    // Tab commits and closes the editor; the batch must hold the typed value before save and the
    // database the same after, e.g. 1234.567891 with all six decimals kept.
    QTest::keyClick(editor, Qt::Key_Tab);
    QVERIFY(!sheet.grid.indexWidget(sheet.cell(field)));
    QCOMPARE(sheet.batch.value(0, field).toDouble(), expected);
    QVERIFY(sheet.save());
    QCOMPARE(stored(id, field).toDouble(), expected);
}

void TestGridCellDelegate::passingThroughKeepsTheStoredValue_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("price of six decimals") << kPrice << QVariant(2.345678);
    QTest::newRow("money of five decimals") << kDue << QVariant(23.45678);
    QTest::newRow("reading of many digits") << kReading << QVariant(0.1 + 0.2);
    // An empty QVariant of a type stands for a null in that column; 0.1 + 0.2 gives
    // 0.30000000000000004, more digits than any format shows, and 1e16 is above what can be typed,
    // as the refused 9999999999999999 shows.
    QTest::newRow("empty reading") << kReading << QVariant(QMetaType(QMetaType::Double));
    QTest::newRow("price above the largest typed") << kPrice << QVariant(1e16);
    QTest::newRow("empty whole number") << kWhole << QVariant(QMetaType(QMetaType::Int));
    QTest::newRow("date") << kEdited << QVariant(QDate(2024, 1, 5));
    QTest::newRow("empty date") << kEdited << QVariant(QMetaType(QMetaType::QDate));
    QTest::newRow("empty-date marker") << kEdited << QVariant(QDate(1900, 8, 14));
}

void TestGridCellDelegate::passingThroughKeepsTheStoredValue()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    // The row is inserted with the case's value, and before is what the database really holds, so
    // the check does not rest on how the engine stores it.
    const int id = addRow({{field, value}});
    const QVariant before = stored(id, field);
    Sheet sheet(id);
    // Opened with F2 and no typing, so no key changes what the editor starts from.
    QWidget *editor = sheet.open(field);
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_Tab);
    QVERIFY(!sheet.grid.indexWidget(sheet.cell(field)));
    // Leaving an untouched editor must not mark the batch changed, even when the editor cannot
    // show the value exactly.
    QVERIFY(!sheet.batch.hasChanges());
    // Written with another change of the row, the cell's own value stays too.
    QVERIFY(sheet.type(kMemo, QStringLiteral("x")));
    QVERIFY(sheet.save());
    QCOMPARE(stored(id, kMemo).toString(), QStringLiteral("x"));
    // Compared with the value read before, so a rounded or reformatted copy written back with the
    // row would fail here.
    QCOMPARE(stored(id, field), before);
}

void TestGridCellDelegate::refusedTextNeverReachesTheRecords_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("reason");
    QTest::newRow("two points") << kReading << "1.2.3" << "不是正确的数字";
    // Each case types text a NumberEdit shows but refuses; reason is a fragment the editor's
    // problem text must contain.
    QTest::newRow("misplaced separator") << kDue << "1,5" << "千位分隔符";
    QTest::newRow("above the largest amount") << kReading << "9999999999999999" << "太大";
    QTest::newRow("fifth decimal of a price") << kPrice << "2.34567" << "最多4位小数";
    QTest::newRow("fifth decimal of money") << kDue << "0.00001" << "最多4位小数";
    QTest::newRow("whole number beyond 32 bits") << kWhole << "3000000000" << "2147483647";
}

void TestGridCellDelegate::refusedTextNeverReachesTheRecords()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, reason);
    const int id = addRow({});
    const QVariant before = stored(id, field);
    Sheet sheet(id);
    auto *editor = qobject_cast<NumberEdit *>(sheet.open(field));
    QVERIFY(editor);
    // The editor takes every keystroke, so the refusal comes on leaving the cell, not while
    // typing.
    QTest::keyClicks(editor, typed);
    QCOMPARE(editor->text(), typed);

    // Tab and Enter keep the cell open, with the reason.
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Return}) {
        // Both keys are tried in turn on the same editor; after each, that editor is still the
        // cell's widget and its problem is shown as the tool tip.
        QTest::keyClick(editor, key);
        QCOMPARE(sheet.grid.indexWidget(sheet.cell(field)), editor);
        QVERIFY2(editor->problem().contains(reason), qPrintable(editor->problem()));
        QCOMPARE(QToolTip::text(), editor->problem());
    }
    // Taken by a save all the same, it leaves the cell as it was.
    QVERIFY(sheet.save());
    QVERIFY(!sheet.grid.indexWidget(sheet.cell(field)));
    QVERIFY(!sheet.batch.hasChanges());
    QCOMPARE(stored(id, field), before);
}

void TestGridCellDelegate::dateCellsTakeDaysOnly_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    // expected is the ISO day stored after typing; the refused case expects the day the row was
    // given by addRow.
    QTest::newRow("day") << "2024-01-05" << "2024-01-05";
    QTest::newRow("digits of a day") << "20240105" << "2024-01-05";
    QTest::newRow("slashes and short numbers") << "2024/1/5" << "2024-01-05";
    QTest::newRow("letters are refused") << "abc" << "2024-03-09";
}

void TestGridCellDelegate::dateCellsTakeDaysOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    // The day is set here so the refused case has a known value to keep.
    const int id = addRow({{kEdited, QDate(2024, 3, 9)}});
    Sheet sheet(id);
    QWidget *editor = sheet.type(kEdited, typed);
    // Date cells get a QDateEdit, unlike the number cells above.
    QVERIFY(qobject_cast<QDateEdit *>(editor));
    QTest::keyClick(editor, Qt::Key_Tab);
    QVERIFY(sheet.save());
    // A day on either engine: yyyy-MM-dd text on SQLite, never as typed.
    QCOMPARE(dayText(stored(id, kEdited)), expected);
    QSqlQuery q;
    // Counting rows equal to the day bound as a QDate checks that the stored form compares equal
    // to a bound date on this engine, not only that it reads back as the right text.
    q.prepare(QStringLiteral("select count(*) from T_wyFYrec where F_editDate = :day"));
    q.bindValue(QStringLiteral(":day"), QDate::fromString(expected, Qt::ISODate));
    QVERIFY(q.exec() && q.next());
    // Exactly one row, the added one, must match the bound day.
    QCOMPARE(q.value(0).toInt(), 1);
}

VEL_DB_TEST_MAIN(TestGridCellDelegate)
#include "tst_gridcelldelegate.moc"
