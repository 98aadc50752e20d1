// The import wizard: its steps forward and back, the sample and the source
// file, the mapping chosen on its page, the result corrected in the grid (a
// column changed over the chosen rows, rows deleted) and the write with what
// it says on success, on a value that does not fit and on a failed write.

#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "dbtestmain.h"
#include "importsheets.h"
#include "maintenance/tfrmexcelimport.h"
#include "operatorfixture.h"
#include "scriptedmessages.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

#include <memory>

using namespace importtest;

namespace {

// Shown when Next is pressed on the first page without a usable source file, whether the file is
// missing or is not a workbook.
const QString kNoSource = QStringLiteral("请选择要导入的excel源文件！");
// The information message after a write that worked. importedRowsAndWindowCloses shows the dialog
// then closes as accepted.
const QString kDone = QStringLiteral("导入非常成功，请检查资料表核对！");

// Reads one column of the row-th T_FCinfo row in F_ID order by calling next row+1 times; for row 3
// that is four calls. A failed query returns the driver's error text and too few rows return "<no
// row>", so either shows up as a QCOMPARE mismatch. The column name is pasted into the SQL text,
// so only column names from these tests go in.
QString field(const QString &column, int row)
{
    QSqlQuery q;
    q.prepare(QStringLiteral("select ") + column + QStringLiteral(" from T_FCinfo order by F_ID"));
    if (!q.exec())
        return q.lastError().text();
    for (int i = 0; i <= row; ++i)
        if (!q.next())
            return QStringLiteral("<no row>");
    return q.value(0).toString();
}

// Answers the batch edit dialog with a text once it is up.
void answerColumnValue(const QString &text)
{
    // The zero-delay timer is queued before the dialog opens and fires from the dialog's own event
    // loop, when it is the active modal widget. A failed QVERIFY or QCOMPARE in here only returns
    // from the lambda.
    QTimer::singleShot(0, [text] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("TDLGeditCurList"));
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(text);
        dialog->accept();
    });
}

}  // namespace

// Each slot builds a fresh OperatorFixture. Windows are made for T_FCinfo and driven page by page
// with the Next and Prior buttons, where step() is the page index from 0 to 3.
class TestTFrmExcelImport : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void sampleAndSourceFile();
    void missingSourceStaysOnFirstPage();
    void stepsForwardAndBack();
    void clearedMappingLeavesColumnEmpty();
    void columnChangedOverChosenRows();
    void rowsDeletedAfterTheQuestion_data();
    void rowsDeletedAfterTheQuestion();
    void importedRowsAndWindowCloses();
    void refusedValueKeepsTheResult();
    void theResultShowsProgressAndTakesNoTextWiderThanItsColumn();
    void rowOfAnotherAreaIsRefused();
    void failedWriteSaysWhy();

private:
    // A .csv of made-up households with a blank row as its third row.
    QString writeSource(const QStringList &extraLines = {});
    // Builds the wizard for T_FCinfo with a chooser that always returns file and an opener that
    // fails the test if called. It then calls chooseSourceFile, so the first page already holds
    // the file name.
    std::unique_ptr<TfrmExcelImport> window(const QString &file);
    // The window moved on to the result page over the file.
    std::unique_ptr<TfrmExcelImport> onResultPage(const QString &file);
    static GridView *grid(TfrmExcelImport *w, const char *name)
    {
        return w->findChild<GridView *>(QString::fromLatin1(name));
    }
    static PendingBatch *result(TfrmExcelImport *w)
    {
        // The rows the write will take come from the PendingBatch behind the model named
        // resultRows, so setValue on it stands for an edit in the grid.
        return w->findChild<PendingBatchModel *>(QStringLiteral("resultRows"))->batch();
    }
    static PendingBatch *mapping(TfrmExcelImport *w)
    {
        return w->findChild<PendingBatchModel *>(QStringLiteral("mappingRows"))->batch();
    }
    static QString mappedColumn(TfrmExcelImport *w, const QString &field)
    {
        PendingBatch *m = mapping(w);
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, QStringLiteral("S_Field")).toString() == field)
                return m->value(r, QStringLiteral("F_Field")).toString();
        return QStringLiteral("<none>");
    }
    static QPushButton *nextButton(TfrmExcelImport *w)
    {
        return w->findChild<QPushButton *>(QStringLiteral("btnNext"));
    }
    // Chooses whole rows of the result grid, as on its fixed column.
    static void chooseRows(TfrmExcelImport *w, const QList<int> &rows, const QString &currentField);

    std::unique_ptr<OperatorFixture> m_fixture;
};

void TestTFrmExcelImport::init()
{
    m_fixture = std::make_unique<OperatorFixture>();
    QVERIFY(m_fixture->databaseIsValid());
}

void TestTFrmExcelImport::cleanup()
{
    m_fixture.reset();
}

// The header comes from householdColumns, followed by four data lines with a blank line second.
// The dates use three formats, and importedRowsAndWindowCloses expects 2024/3/2 stored as
// 2024-03-02. Extra lines follow, so the first extra line is sheet row 6, counting the header as
// row 1. Returns an empty path if the file cannot be opened.
QString TestTFrmExcelImport::writeSource(const QStringList &extraLines)
{
    const QString path = m_fixture->filePath(QStringLiteral("住户.csv"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QStringList lines{householdColumns().join(QLatin1Char(','))};
    lines << QStringLiteral("东区,1,101,88.5,张三,13800000001,2024-03-01,3")
          << QStringLiteral(",,,,,,,")
          << QStringLiteral("东区,1,102,90,李四,13800000002,2024/3/2,2")
          << QStringLiteral("西区,2,201,120.25,王五,13800000003,2024.3.3,4");
    lines << extraLines;
    file.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    return path;
}

std::unique_ptr<TfrmExcelImport> TestTFrmExcelImport::window(const QString &file)
{
    auto w = std::make_unique<TfrmExcelImport>(QStringLiteral("T_FCinfo"));
    w->setFileChooser([file] { return file; });
    w->setDocumentOpener([](const QString &) { QFAIL("no document is opened here"); });
    w->chooseSourceFile();
    return w;
}

// Three Next clicks move through page 1 (the sheet) and page 2 (the mapping) to the result page 3.
// Any message on the way is caught so nothing blocks. A wrong step only logs those messages as a
// warning, so callers check step() themselves.
std::unique_ptr<TfrmExcelImport> TestTFrmExcelImport::onResultPage(const QString &file)
{
    auto w = window(file);
    ScriptedMessages messages;
    for (int i = 0; i < 3; ++i)
        nextButton(w.get())->click();
    if (w->step() != 3)
        qWarning("%s", qPrintable(messages.texts().join(QLatin1Char('|'))));
    return w;
}

// Sets the current index on the first chosen row (row 0 when none are given) in currentField's
// column without selecting it. Then it selects each chosen row whole through column 0. The grid
// tells chosen rows apart from the current cell this way.
void TestTFrmExcelImport::chooseRows(TfrmExcelImport *w, const QList<int> &rows, const QString &currentField)
{
    GridView *g = grid(w, "dbgResult");
    g->clearSelection();
    const int column = g->columnOfField(currentField);
    g->selectionModel()->setCurrentIndex(g->model()->index(rows.value(0, 0), column), QItemSelectionModel::NoUpdate);
    for (int row : rows)
        g->selectionModel()->select(g->model()->index(row, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void TestTFrmExcelImport::sampleAndSourceFile()
{
    TfrmExcelImport w(QStringLiteral("T_FCinfo"));
    QCOMPARE(w.windowTitle(), QStringLiteral("Excel 数据导入"));
    auto *sample = w.findChild<QLineEdit *>(QStringLiteral("edtSample"));
    // The sample path defaults to sample.xls beside the executable. The field is read-only only
    // for the user; setText below points it at a missing file and then at the written CSV.
    QCOMPARE(sample->text(), QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("sample.xls")));
    QVERIFY(sample->isReadOnly());

    QStringList opened;
    w.setDocumentOpener([&opened](const QString &path) { opened << path; });
    ScriptedMessages messages;
    sample->setText(m_fixture->filePath(QStringLiteral("nowhere.xls")));
    w.findChild<QPushButton *>(QStringLiteral("btnOpenSample"))->click();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("例子Excel文件不存在，请检查！")});
    QCOMPARE(messages.last().kind, int(MessInformation));
    QVERIFY(opened.isEmpty());

    const QString source = writeSource();
    sample->setText(source);
    w.findChild<QPushButton *>(QStringLiteral("btnOpenSample"))->click();
    QCOMPARE(opened, QStringList{source});

    // A cancelled file dialog keeps the name typed before.
    auto *file = w.findChild<QLineEdit *>(QStringLiteral("edtFileName"));
    file->setText(QStringLiteral("typed.xls"));
    w.setFileChooser([] { return QString(); });
    w.findChild<QPushButton *>(QStringLiteral("btnOpenFile"))->click();
    QCOMPARE(file->text(), QStringLiteral("typed.xls"));
    w.setFileChooser([source] { return source; });
    w.findChild<QPushButton *>(QStringLiteral("btnOpenFile"))->click();
    QCOMPARE(file->text(), source);
}

void TestTFrmExcelImport::missingSourceStaysOnFirstPage()
{
    const QString broken = m_fixture->filePath(QStringLiteral("broken.xlsx"));
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a workbook");
    f.close();
    // A path that does not exist and a file that is not a workbook both keep the wizard on page 0
    // with the same message. Prior stays disabled there.
    for (const QString &file : {m_fixture->filePath(QStringLiteral("nowhere.xls")), broken}) {
        auto w = window(file);
        QVERIFY(!w->findChild<QPushButton *>(QStringLiteral("btnPrior"))->isEnabled());
        ScriptedMessages messages;
        nextButton(w.get())->click();
        QCOMPARE(messages.texts(), QStringList{kNoSource});
        QCOMPARE(w->step(), 0);
    }
}

void TestTFrmExcelImport::stepsForwardAndBack()
{
    auto w = window(writeSource());
    auto *prior = w->findChild<QPushButton *>(QStringLiteral("btnPrior"));
    ScriptedMessages messages;
    nextButton(w.get())->click();
    QCOMPARE(w->step(), 1);
    QVERIFY(prior->isEnabled());
    auto *sheetsBox = w->findChild<QComboBox *>(QStringLiteral("cbbSheet"));
    QCOMPARE(sheetsBox->count(), 1);
    // The source grid shows four rows, the blank line among them. Its fourth column keeps the
    // caption from the header and is 75 wide.
    QCOMPARE(grid(w.get(), "dbgSource")->rowCount(), 4);
    QCOMPARE(grid(w.get(), "dbgSource")->columns().at(3).caption, QStringLiteral("建筑面积"));
    QCOMPARE(grid(w.get(), "dbgSource")->columns().at(3).width, 75);

    nextButton(w.get())->click();
    QCOMPARE(w->step(), 2);
    QCOMPARE(mapping(w.get())->rowCount(), 32);
    QCOMPARE(mappedColumn(w.get(), QStringLiteral("F_FZname")), QStringLiteral("业主姓名"));
    QVERIFY(grid(w.get(), "dbgMapping")->gridModel()->columns().at(0).readOnly);
    // Mapping row 0 is the one for F_XQname, so clearing its source column empties F_XQname in
    // every result row, as row 3 below shows. Going back shows the stored mapping again, so the
    // clearing is not kept.
    mapping(w.get())->setValue(0, QStringLiteral("F_Field"), QString());

    nextButton(w.get())->click();
    QCOMPARE(w->step(), 3);
    QCOMPARE(nextButton(w.get())->text(), QStringLiteral("完成"));
    // Every sheet row, the blank one too.
    QCOMPARE(result(w.get())->rowCount(), 4);
    QCOMPARE(result(w.get())->value(3, QStringLiteral("F_code")).toString(), QStringLiteral("201"));
    QCOMPARE(result(w.get())->value(3, QStringLiteral("F_XQname")).toString(), QString());
    QCOMPARE(grid(w.get(), "dbgResult")->columns().size(), 32);
    // An edit on the result page that the rebuild below must throw away.
    result(w.get())->setValue(0, QStringLiteral("F_code"), QStringLiteral("改过"));

    // Back to the mapping: the stored one again.
    prior->click();
    QCOMPARE(w->step(), 2);
    QCOMPARE(nextButton(w.get())->text(), QStringLiteral("下一步"));
    QCOMPARE(mappedColumn(w.get(), QStringLiteral("F_XQname")), QStringLiteral("小区名称"));
    // Forward again: the result built anew, the edit gone.
    nextButton(w.get())->click();
    QCOMPARE(result(w.get())->value(0, QStringLiteral("F_code")).toString(), QStringLiteral("101"));
    QCOMPARE(result(w.get())->value(3, QStringLiteral("F_XQname")).toString(), QStringLiteral("西区"));

    // Back to the source page: the workbook opened again on its first sheet.
    prior->click();
    prior->click();
    QCOMPARE(w->step(), 1);
    QCOMPARE(sheetsBox->currentIndex(), 0);
    QCOMPARE(grid(w.get(), "dbgSource")->rowCount(), 4);
    prior->click();
    QCOMPARE(w->step(), 0);
    QVERIFY(!prior->isEnabled());
    QVERIFY(messages.texts().isEmpty());
    // Stepping through the pages writes nothing to T_FCinfo; only Finish does.
    QCOMPARE(countHouses(), 0);
}

void TestTFrmExcelImport::clearedMappingLeavesColumnEmpty()
{
    auto w = window(writeSource());
    ScriptedMessages messages;
    nextButton(w.get())->click();
    nextButton(w.get())->click();
    // Cleared through the mapping grid's pick list.
    GridView *g = grid(w.get(), "dbgMapping");
    int row = 0;
    // Searches for F_FZname's mapping row, then opens the editor on column 1 of that row, where
    // the source column is picked.
    while (mapping(w.get())->value(row, QStringLiteral("S_Field")).toString() != QLatin1String("F_FZname"))
        ++row;
    const QModelIndex cell = g->model()->index(row, 1);
    g->setCurrentIndex(cell);
    g->edit(cell);
    auto *pick = g->findChild<QComboBox *>(QStringLiteral("cbbPickList"));
    QVERIFY(pick);
    // A source column found at an index above 0 shows that entry 0 is not one, so choosing entry 0
    // clears the mapping.
    QVERIFY(pick->findText(QStringLiteral("建筑面积")) > 0);
    pick->setCurrentIndex(0);
    nextButton(w.get())->click();
    QCOMPARE(result(w.get())->value(0, QStringLiteral("F_FZname")).toString(), QString());
    nextButton(w.get())->click();
    QCOMPARE(messages.texts(), QStringList{kDone});
    // Row 0 reaches the table without an owner name while its room code still arrives, so only the
    // cleared column is affected.
    QCOMPARE(field(QStringLiteral("F_FZname"), 0), QString());
    QCOMPARE(field(QStringLiteral("F_code"), 0), QStringLiteral("101"));
}

void TestTFrmExcelImport::columnChangedOverChosenRows()
{
    auto w = onResultPage(writeSource());
    QCOMPARE(w->step(), 3);
    ScriptedMessages messages;
    // With no row chosen, editSelectedColumn only shows the hint. Below, with rows 0 and 3 chosen
    // and F_curStatus as the current column, the typed value goes into those two rows and row 2
    // stays empty. An empty answer changes nothing.
    w->editSelectedColumn();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("请选中要更新的行，前面的固定行显示为箭头，\r表示选中行！")});

    messages.clear();
    chooseRows(w.get(), {0, 3}, QStringLiteral("F_curStatus"));
    answerColumnValue(QStringLiteral("已入住"));
    w->findChild<QAction *>(QStringLiteral("miEditColumn"))->trigger();
    QVERIFY(messages.texts().isEmpty());
    QCOMPARE(result(w.get())->value(0, QStringLiteral("F_curStatus")).toString(), QStringLiteral("已入住"));
    QCOMPARE(result(w.get())->value(2, QStringLiteral("F_curStatus")).toString(), QString());
    QCOMPARE(result(w.get())->value(3, QStringLiteral("F_curStatus")).toString(), QStringLiteral("已入住"));

    // Nothing typed: nothing changes.
    chooseRows(w.get(), {2}, QStringLiteral("F_curStatus"));
    answerColumnValue(QString());
    w->editSelectedColumn();
    QCOMPARE(result(w.get())->value(2, QStringLiteral("F_curStatus")).toString(), QString());
}

void TestTFrmExcelImport::rowsDeletedAfterTheQuestion_data()
{
    QTest::addColumn<QList<int>>("chosen");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QStringList>("left");
    const QString one = QStringLiteral("真的要删除当前行吗？");
    const QString many = QStringLiteral("真的要删除当前选中的多行数据吗？");
    // With no chosen rows, only the current cell on row 1, the blank line, counts. "yes" drops it,
    // leaving 101, 102 and 201; "no" keeps all four. With rows 0, 1 and 3 chosen, the plural
    // question is asked and "yes" leaves only 102.
    QTest::newRow("current row, yes") << QList<int>{} << int(AnswerYes) << one
                                      << QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("201")};
    QTest::newRow("current row, no") << QList<int>{} << int(AnswerNo) << one
                                     << QStringList{QStringLiteral("101"), QString(), QStringLiteral("102"),
                                                    QStringLiteral("201")};
    QTest::newRow("chosen rows, yes") << QList<int>{0, 1, 3} << int(AnswerYes) << many
                                      << QStringList{QStringLiteral("102")};
    QTest::newRow("chosen rows, no") << QList<int>{0, 1, 3} << int(AnswerNo) << many
                                     << QStringList{QStringLiteral("101"), QString(), QStringLiteral("102"),
                                                    QStringLiteral("201")};
}

void TestTFrmExcelImport::rowsDeletedAfterTheQuestion()
{
    QFETCH(QList<int>, chosen);
    QFETCH(int, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, left);
    auto w = onResultPage(writeSource());
    GridView *g = grid(w.get(), "dbgResult");
    if (chosen.isEmpty()) {
        g->clearSelection();
        g->selectionModel()->setCurrentIndex(g->model()->index(1, 2), QItemSelectionModel::NoUpdate);
    } else {
        chooseRows(w.get(), chosen, QStringLiteral("F_code"));
    }
    ScriptedMessages messages;
    messages.answerNext(answer);
    w->findChild<QAction *>(QStringLiteral("miDeleteRows"))->trigger();
    QCOMPARE(messages.texts(), QStringList{question});
    QCOMPARE(messages.last().kind, int(MessQuestion));
    QStringList rooms;
    for (int r = 0; r < result(w.get())->rowCount(); ++r)
        rooms << result(w.get())->value(r, QStringLiteral("F_code")).toString();
    QCOMPARE(rooms, left);
    // The grid's row count follows the batch, so a deletion shows in the view too.
    QCOMPARE(g->rowCount(), left.size());
}

void TestTFrmExcelImport::importedRowsAndWindowCloses()
{
    auto w = onResultPage(writeSource());
    // The window must be shown so that isVisible can turn false when the dialog closes as accepted
    // after the write.
    w->show();
    ScriptedMessages messages;
    nextButton(w.get())->click();
    QCOMPARE(messages.texts(), QStringList{kDone});
    QCOMPARE(messages.last().kind, int(MessInformation));
    QVERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Accepted));
    // All four result rows go in, the blank one too. The building area keeps its decimals as
    // 120.25, and the third row's date arrives as 2024-03-02.
    QCOMPARE(countHouses(), 4);
    QCOMPARE(field(QStringLiteral("F_FZname"), 3), QStringLiteral("王五"));
    QCOMPARE(field(QStringLiteral("F_buildArea"), 3), QStringLiteral("120.25"));
    QCOMPARE(field(QStringLiteral("F_HTdate"), 2), QStringLiteral("2024-03-02"));
    QCOMPARE(field(QStringLiteral("F_FZphone"), 0), QStringLiteral("13800000001"));
}

void TestTFrmExcelImport::refusedValueKeepsTheResult()
{
    // The extra line's building area is not a number. The write takes nothing, keeps the result
    // rows and the F_curStatus edit on row 0, and puts the current cell on the bad value. That is
    // result row 4, reported as sheet row 6, since the header is row 1 and the four lines before
    // it are rows 2 to 5.
    auto w = onResultPage(writeSource({QStringLiteral("西区,2,202,一百,赵六,13800000004,2024-03-04,1")}));
    QCOMPARE(result(w.get())->rowCount(), 5);
    result(w.get())->setValue(0, QStringLiteral("F_curStatus"), QStringLiteral("已销售"));
    ScriptedMessages messages;
    nextButton(w.get())->click();
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("第6行“建筑面积”列的值“一百”不是数字，没有导入任何数据。")});
    QCOMPARE(w->step(), 3);
    QCOMPARE(countHouses(), 0);
    QCOMPARE(result(w.get())->rowCount(), 5);
    QCOMPARE(result(w.get())->value(0, QStringLiteral("F_curStatus")).toString(), QStringLiteral("已销售"));
    GridView *g = grid(w.get(), "dbgResult");
    QCOMPARE(g->currentRow(), 4);
    QCOMPARE(g->currentIndex().column(), g->columnOfField(QStringLiteral("F_buildArea")));

    // Corrected in the grid, it goes in.
    QVERIFY(g->model()->setData(g->currentIndex(), QStringLiteral("100")));
    messages.clear();
    nextButton(w.get())->click();
    QCOMPARE(messages.texts(), QStringList{kDone});
    QCOMPARE(countHouses(), 5);
    QCOMPARE(field(QStringLiteral("F_buildArea"), 4), QStringLiteral("100"));
    QCOMPARE(field(QStringLiteral("F_curStatus"), 0), QStringLiteral("已销售"));
}

void TestTFrmExcelImport::theResultShowsProgressAndTakesNoTextWiderThanItsColumn()
{
    auto w = window(writeSource());
    auto *bar = w->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    QList<int> shownValues;
    // Values are recorded only while the bar is visible inside the window. The bar must have shown
    // the final row count and be hidden once the result page is up.
    connect(bar, &QProgressBar::valueChanged, bar, [&](int value) {
        if (bar->isVisibleTo(w.get()))
            shownValues << value;
    });
    {
        ScriptedMessages messages;
        for (int i = 0; i < 3; ++i)
            nextButton(w.get())->click();
    }
    QCOMPARE(w->step(), 3);
    QVERIFY(shownValues.contains(result(w.get())->rowCount()));
    QVERIFY(!bar->isVisibleTo(w.get()));

    // An owner's name is 50 characters at most, in the grid as in the forms.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    GridView *g = grid(w.get(), "dbgResult");
    g->setFocus();
    g->setCurrentIndex(g->model()->index(0, g->columnOfField(QStringLiteral("F_FZname"))));
    // F2 opens the cell editor, which then holds the focus.
    QTest::keyClick(g, Qt::Key_F2);
    QWidget *input = w->focusWidget();
    QVERIFY(input && input != g);
    QTest::keyClick(input, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(input, QString(51, QLatin1Char('x')));
    QTest::keyClick(input, Qt::Key_Return);
    // With 51 characters, Return is refused: the grid stays in typing mode and the batch still
    // holds the old name. One Backspace brings the text to 50 characters, which the next Return
    // accepts.
    QVERIFY(g->isTyping());
    QCOMPARE(result(w.get())->value(0, QStringLiteral("F_FZname")).toString(), QStringLiteral("张三"));
    QTest::keyClick(input, Qt::Key_Backspace);
    QTest::keyClick(input, Qt::Key_Return);
    // The view takes a cell's text once the event loop runs.
    QTRY_COMPARE(result(w.get())->value(0, QStringLiteral("F_FZname")).toString(), QString(50, QLatin1Char('x')));
}

void TestTFrmExcelImport::rowOfAnotherAreaIsRefused()
{
    // An operator whose scope holds only one area. The row of the other area, result row 3 and
    // sheet row 5, is refused with nothing written, and the current cell lands on its F_XQname.
    OperatorFixture::addOperator(QStringLiteral("东区文员"), {QStringLiteral("107")}, QString(),
                                 QStringList{QStringLiteral("东区")});
    m_fixture->logIn(QStringLiteral("东区文员"));
    auto w = onResultPage(writeSource());
    QCOMPARE(result(w.get())->rowCount(), 4);
    ScriptedMessages messages;
    nextButton(w.get())->click();
    QCOMPARE(messages.texts(),
             QStringList{QStringLiteral("第5行“小区名称”列的值“西区”不在您的管理范围内，没有导入任何数据。")});
    QCOMPARE(w->step(), 3);
    QCOMPARE(countHouses(), 0);
    GridView *g = grid(w.get(), "dbgResult");
    QCOMPARE(g->currentRow(), 3);
    QCOMPARE(g->currentIndex().column(), g->columnOfField(QStringLiteral("F_XQname")));

    // Deleted from the result, the rest goes in.
    messages.answerNext(AnswerYes);
    // With the selection cleared, only the current row, the refused one, is deleted after "yes".
    // The three rows left go in.
    g->selectionModel()->clearSelection();
    w->deleteSelectedRows();
    messages.clear();
    nextButton(w.get())->click();
    QCOMPARE(messages.texts(), QStringList{kDone});
    QCOMPARE(countHouses(), 3);
}

void TestTFrmExcelImport::failedWriteSaysWhy()
{
    QSqlQuery q;
    // The unique index on F_XQname cannot hold rows that share an area name, as the source file's
    // rows do, so the write fails in the database. The error message starts with the fixed text
    // and carries more after it. The wizard stays on the result page with its four rows, and no
    // row reaches T_FCinfo.
    QVERIFY2(q.exec(QStringLiteral("create unique index import_test_once on T_FCinfo(F_XQname)")),
             qPrintable(q.lastError().text()));
    auto w = onResultPage(writeSource());
    ScriptedMessages messages;
    nextButton(w.get())->click();
    QCOMPARE(messages.count(), 1);
    QVERIFY2(messages.last().text.startsWith(QStringLiteral("导入失败，请联系管理人员.....\n")),
             qPrintable(messages.last().text));
    QVERIFY(messages.last().text.size() > QStringLiteral("导入失败，请联系管理人员.....\n").size());
    QCOMPARE(messages.last().kind, int(MessError));
    QCOMPARE(w->step(), 3);
    QCOMPARE(result(w.get())->rowCount(), 4);
    QCOMPARE(countHouses(), 0);
}

VEL_DB_TEST_MAIN(TestTFrmExcelImport)
#include "tst_tfrmexcelimport.moc"
