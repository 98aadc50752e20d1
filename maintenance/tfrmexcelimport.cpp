/*
 * Runs a four-page wizard that imports a spreadsheet into one table: choose the file, pick a sheet
 * and preview it, map table fields to sheet columns, then edit the resulting rows and write them.
 * next and prior move through the pages on m_step, calling openWorkbook, loadMapping, buildResult
 * and writeResult in turn. The steps share m_workbook and m_sheet (the loaded sheet, shown through
 * m_sheetModel and offered as the mapping pick list), m_mapping (the pending mapping rows) and
 * m_result (the rows m_import builds from sheet and mapping and later writes). The file dialog and
 * the document opener are held in replaceable function members.
 */
#include "maintenance/tfrmexcelimport.h"

#include "access/rules/session.h"
#include "app/backgroundwork.h"
#include "app/datamodule.h"
#include "app/grid/gridcelldelegate.h"
#include "app/grid/gridmodel.h"
#include "app/grid/gridview.h"
#include "app/grid/pendingbatchmodel.h"
#include "app/grid/tdlgeditcurlist.h"
#include "app/rules/messages.h"
#include "app/rules/programfolders.h"
#include "maintenance/sheetmodel.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Indexed by page number; each page builder takes its own title from here.
const QStringList kPageTitles{QStringLiteral("数据准备"), QStringLiteral("源文件"), QStringLiteral("对应字段"),
                              QStringLiteral("结果预览")};
// Shown both when the path is not a file and when the workbook cannot be read.
const QString kNoSource = QStringLiteral("请选择要导入的excel源文件！");
// Width given to every sheet column on the source page and every field column on the result page.
constexpr int kColumnWidth = 75;

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    return l;
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// A page: its title in bold over its contents.
QVBoxLayout *pageLayout(QWidget *page, const QString &title)
{
    // The heading is drawn at 1.2 times the base font size, e.g. 9 pt becomes 10.8 pt.
    auto *layout = new QVBoxLayout(page);
    auto *heading = new QLabel(title, page);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    layout->addWidget(heading);
    return layout;
}

}  // namespace

// m_import gets the data connection, the target table and the session's area scope; the two
// PendingBatchModels wrap m_mapping and m_result so the grids edit those batches directly.
TfrmExcelImport::TfrmExcelImport(const QString &table, QWidget *parent)
    : QDialog(parent), m_table(table), m_import(dmData().ADOcnn(), table, Session::current().areaScope()), m_mapping(QStringLiteral("cfg_import")),
      m_result(table), m_sheetModel(new SheetModel(this)), m_mappingModel(new PendingBatchModel(&m_mapping, this)),
      m_resultModel(new PendingBatchModel(&m_result, this)), m_pages(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("TfrmExcelImport"));
    setWindowTitle(QStringLiteral("Excel 数据导入"));
    resize(760, 540);

    m_mappingModel->setObjectName(QStringLiteral("mappingRows"));
    m_resultModel->setObjectName(QStringLiteral("resultRows"));
    m_pages->setObjectName(QStringLiteral("pcSteps"));
    // The page order must match the step numbers used by showStep, next and prior; building the
    // pages also creates m_sample, m_file, m_mappingGrid and m_resultGrid, which later code here
    // uses.
    m_pages->addWidget(preparePage());
    m_pages->addWidget(sourcePage());
    m_pages->addWidget(mappingPage());
    m_pages->addWidget(resultPage());

    // The buttons are created after the pages, and showStep(0) comes last because it sets their
    // state.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->hide();
    m_prior = button(QStringLiteral("btnPrior"), QStringLiteral("上一步"), this);
    m_next = button(QStringLiteral("btnNext"), QStringLiteral("下一步"), this);
    m_cancel = button(QStringLiteral("btnCancel"), QStringLiteral("取  消"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_progress, 1);
    buttons->addStretch();
    buttons->addWidget(m_prior);
    buttons->addWidget(m_next);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(m_prior, &QPushButton::clicked, this, &TfrmExcelImport::prior);
    connect(m_next, &QPushButton::clicked, this, &TfrmExcelImport::next);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    // The dialog opens in the folder of the path already typed and returns an empty text when
    // cancelled or when nothing is chosen.
    m_chooseFile = [this] {
        QFileDialog dialog(this, QStringLiteral("请选择excel源文件"), QFileInfo(m_file->text().trimmed()).path(),
                           QStringLiteral("Excel文件 (*.xls *.xlsx *.csv);;Excel 97-2003 工作簿 (*.xls);;"
                                          "Excel 工作簿 (*.xlsx);;CSV 文件 (*.csv)"));
        dialog.setDefaultSuffix(QStringLiteral("xls"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
    };
    m_openDocument = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    // The sample workbook is looked for in the running program's resource folder; openSample
    // checks that it exists.
    m_sample->setText(QDir(ProgramFolders::ofRunningProgram().resourceFolder()).filePath(QStringLiteral("sample.xls")));
    showStep(0);
}

TfrmExcelImport::~TfrmExcelImport() = default;

QWidget *TfrmExcelImport::preparePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsPrepare"));
    QVBoxLayout *layout = pageLayout(page, kPageTitles.at(0));
    auto *welcome = label(QStringLiteral("欢迎使用Korrin数据导入向导"), page);
    QFont big = welcome->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    welcome->setFont(big);
    welcome->setAlignment(Qt::AlignCenter);

    m_sample = new QLineEdit(page);
    m_sample->setObjectName(QStringLiteral("edtSample"));
    m_sample->setReadOnly(true);
    auto *openSampleButton = button(QStringLiteral("btnOpenSample"), QStringLiteral("打开"), page);
    auto *sampleRow = new QHBoxLayout;
    sampleRow->addWidget(m_sample, 1);
    sampleRow->addWidget(openSampleButton);

    // Editable, so a path may be typed instead of chosen; openWorkbook trims it before use.
    m_file = new QLineEdit(page);
    m_file->setObjectName(QStringLiteral("edtFileName"));
    auto *openFileButton = button(QStringLiteral("btnOpenFile"), QStringLiteral("打开"), page);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(openFileButton);

    layout->addStretch();
    layout->addWidget(welcome);
    layout->addSpacing(30);
    layout->addWidget(label(QStringLiteral("您可以参考以下模版来制做导入源文件"), page));
    layout->addLayout(sampleRow);
    layout->addSpacing(20);
    layout->addWidget(label(QStringLiteral("请选择要导入的Excel源文件"), page));
    layout->addLayout(fileRow);
    layout->addStretch(2);

    connect(openSampleButton, &QPushButton::clicked, this, &TfrmExcelImport::openSample);
    connect(openFileButton, &QPushButton::clicked, this, &TfrmExcelImport::chooseSourceFile);
    return page;
}

QWidget *TfrmExcelImport::sourcePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsSource"));
    QVBoxLayout *layout = pageLayout(page, kPageTitles.at(1));
    m_sheets = new QComboBox(page);
    m_sheets->setObjectName(QStringLiteral("cbbSheet"));
    m_sheets->setMinimumWidth(200);
    auto *sheetRow = new QHBoxLayout;
    sheetRow->addWidget(label(QStringLiteral("请选择一个表名："), page));
    sheetRow->addWidget(m_sheets);
    sheetRow->addStretch();
    m_sourceGrid = new GridView(page);
    m_sourceGrid->setObjectName(QStringLiteral("dbgSource"));
    // The grid shows whatever sheet m_sheetModel points at, which loadSheet sets to m_sheet.
    m_sourceGrid->setRecordSet(m_sheetModel);
    m_sourceGrid->verticalHeader()->show();
    layout->addLayout(sheetRow);
    layout->addWidget(m_sourceGrid, 1);
    layout->addWidget(label(QStringLiteral("以上是要导入的数据，请检查是否有误！"), page));
    // Picking another sheet reloads it; openWorkbook blocks this signal while it refills the list
    // and loads the first sheet itself.
    connect(m_sheets, &QComboBox::currentIndexChanged, this, &TfrmExcelImport::loadSheet);
    return page;
}

QWidget *TfrmExcelImport::mappingPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsMapping"));
    QVBoxLayout *layout = pageLayout(page, kPageTitles.at(2));
    m_mappingGrid = new GridView(page);
    m_mappingGrid->setObjectName(QStringLiteral("dbgMapping"));
    m_mappingGrid->setRecordSet(m_mappingModel);
    m_mappingGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Any click or keystroke starts editing, so the operator can choose a sheet column straight
    // away.
    m_mappingGrid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_mappingGrid->gridModel()->setEditable(true);
    // Only F_Field stays editable; S_Field is not shown but is carried in each row for
    // buildResult.
    m_mappingModel->setReadOnlyColumns({QStringLiteral("F_FieldName"), QStringLiteral("S_Field")});
    GridColumn caption{QStringLiteral("F_FieldName"), QStringLiteral("源字段名"), 160};
    caption.readOnly = true;
    GridColumn column{QStringLiteral("F_Field"), QStringLiteral("对应的Excel字段"), 200};
    m_mappingGrid->setColumns({caption, column});
    m_mappingGrid->horizontalHeader()->setStretchLastSection(true);

    auto *notes = new QVBoxLayout;
    notes->addWidget(label(QStringLiteral("“源字段名”是指在本系统资料中显示的字段名称（中文）"), page));
    notes->addWidget(label(QStringLiteral("“对应的Excel字段”是指在Excel表格中显示的第一行名称（中文）"), page));
    notes->addSpacing(10);
    notes->addWidget(label(QStringLiteral("请从对应的Excel字段列表中选择相对应的项目来，匹配源字段；"
                                          "若没有对应的源字段，请把该源字段清为空白即可。"),
                           page));
    notes->addStretch();
    auto *row = new QHBoxLayout;
    row->addWidget(m_mappingGrid, 3);
    row->addLayout(notes, 2);
    layout->addLayout(row, 1);
    return page;
}

QWidget *TfrmExcelImport::resultPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsResult"));
    QVBoxLayout *layout = pageLayout(page, kPageTitles.at(3));
    m_resultGrid = new GridView(page);
    m_resultGrid->setObjectName(QStringLiteral("dbgResult"));
    m_resultGrid->setRecordSet(m_resultModel);
    m_resultGrid->setTypedInto(true);
    // Rows are chosen on the fixed column at the left, with CTRL or SHIFT for more.
    m_resultGrid->verticalHeader()->show();
    m_resultGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_resultGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The pop-up menu of this grid is the import's own.
    for (QAction *action : m_resultGrid->actions())
        m_resultGrid->removeAction(action);
    // Both actions are parented to the grid and act on its selection and current cell.
    auto *editColumn = new QAction(QStringLiteral("批量修改当前所选列"), m_resultGrid);
    editColumn->setObjectName(QStringLiteral("miEditColumn"));
    auto *deleteRows = new QAction(QStringLiteral("删除当前指定所选行"), m_resultGrid);
    deleteRows->setObjectName(QStringLiteral("miDeleteRows"));
    m_resultGrid->addAction(editColumn);
    m_resultGrid->addAction(deleteRows);
    connect(editColumn, &QAction::triggered, this, &TfrmExcelImport::editSelectedColumn);
    connect(deleteRows, &QAction::triggered, this, &TfrmExcelImport::deleteSelectedRows);

    layout->addWidget(m_resultGrid, 1);
    for (const QString &note : {QStringLiteral("以上表格处于预览状态，未正式导入数据库中"),
                                QStringLiteral("你可以在些表格中将各项补充完整"),
                                QStringLiteral("要批量修改时，请先把鼠标移动在左边的固定列上，当鼠标变为黑箭头时，"
                                               "再配合CTRL或SHIFT键"),
                                QStringLiteral("来选择要修改的行，然后右键点击要修改的某列，在弹出的对话框中输入要修改的值即可。"),
                                QStringLiteral("对于不需要导入的行（系统中不允许导入空行，如果出现空行，可以选中空行），"
                                               "然后删除。")})
        layout->addWidget(label(note, page));
    return page;
}

// The one place that sets m_step together with the visible page and button states; on the last
// page Next reads 完成 and writes the result.
void TfrmExcelImport::showStep(int step)
{
    m_step = step;
    m_pages->setCurrentIndex(step);
    m_prior->setEnabled(step > 0);
    m_next->setText(step == 3 ? QStringLiteral("完成") : QStringLiteral("下一步"));
}

// Step 0 moves on only when the workbook opens; step 1 always moves on, even when loadMapping
// reported an error; step 2 commits a pending cell edit before m_mapping is read.
void TfrmExcelImport::next()
{
    switch (m_step) {
    case 0:
        if (openWorkbook())
            showStep(1);
        break;
    case 1:
        loadMapping();
        showStep(2);
        break;
    case 2:
        m_mappingGrid->commitEditing();
        buildResult();
        showStep(3);
        break;
    case 3:
        // The dialog stays open unless the write succeeds; writeResult accepts it then.
        writeResult();
        break;
    }
}

// Nothing happens on step 0.
void TfrmExcelImport::prior()
{
    switch (m_step) {
    case 1:
        showStep(0);
        break;
    case 2:
        // The source page opens the workbook again, on its first sheet.
        if (openWorkbook())
            showStep(1);
        else
            showStep(0);
        break;
    case 3:
        // The stored mapping again: the choices made before are dropped.
        m_resultGrid->cancelEditing();
        loadMapping();
        showStep(2);
        break;
    }
}

void TfrmExcelImport::openSample()
{
    // The path is taken from the read-only box the constructor filled.
    const QString path = m_sample->text();
    if (QFileInfo(path).isFile())
        m_openDocument(path);
    else
        ShowMess(QStringLiteral("例子Excel文件不存在，请检查！"), MessInformation);
}

void TfrmExcelImport::chooseSourceFile()
{
    // An empty text means the dialog was cancelled, and the typed path is left as it was.
    const QString file = m_chooseFile();
    if (!file.isEmpty())
        m_file->setText(QDir::toNativeSeparators(file));
}

bool TfrmExcelImport::openWorkbook()
{
    // Everything from an earlier workbook is dropped first, so on failure no sheet remains loaded.
    const QString file = m_file->text().trimmed();
    m_workbook.reset();
    m_sheet = sheets::Sheet();
    m_sheetModel->setSheet(nullptr);
    if (!QFileInfo(file).isFile()) {
        ShowMess(kNoSource, MessInformation);
        return false;
    }
    QString error;
    std::unique_ptr<sheets::Workbook> workbook;
    // The lambda fills workbook and error by reference; both are examined once run returns.
    BackgroundWork::run(QStringLiteral("正在打开 ") + QFileInfo(file).fileName() + QStringLiteral(" ....."),
                        [&](const BackgroundWork::SetText &) { workbook = sheets::Workbook::open(file, &error); },
                        this);
    // A workbook with no sheets counts as unreadable, with the same message.
    if (!workbook || workbook->sheetNames().isEmpty()) {
        qWarning().noquote() << "cannot read" << file << error;
        ShowMess(kNoSource, MessInformation);
        return false;
    }
    m_workbook = std::move(workbook);
    {
        // Without the blocker, clearing and refilling the list would call loadSheet for each index
        // change.
        const QSignalBlocker quiet(m_sheets);
        m_sheets->clear();
        m_sheets->addItems(m_workbook->sheetNames());
        m_sheets->setCurrentIndex(0);
    }
    loadSheet(0);
    return true;
}

void TfrmExcelImport::loadSheet(int index)
{
    // An index of -1 is what QComboBox reports when it has no current item.
    if (!m_workbook || index < 0)
        return;
    m_sheetModel->setSheet(nullptr);
    sheets::Sheet sheet;
    QString error;
    bool read = false;
    const QString name = m_workbook->sheetNames().value(index);
    BackgroundWork::run(QStringLiteral("正在读取 ") + name + QStringLiteral(" ....."),
                        [&](const BackgroundWork::SetText &setText) {
                            // Percentage of the read, e.g. 3000 of 12000 gives 25%; with a total
                            // of 0 the text is left as it was. The callback always returns true.
                            read = m_workbook->readSheet(index, &sheet, &error, [&](qint64 done, qint64 total) {
                                if (total > 0)
                                    setText(QStringLiteral("正在读取 %1 ..... %2%").arg(name).arg(done * 100 / total));
                                return true;
                            });
                        },
                        this);
    if (!read) {
        qWarning().noquote() << "cannot read sheet" << name << error;
        // The reader's own error is shown when it gave one, otherwise the general source message.
        ShowMess(error.isEmpty() ? kNoSource : error, MessWarning);
    }
    // A failed read leaves an empty sheet, so the source grid and the pick list become empty.
    m_sheet = read ? std::move(sheet) : sheets::Sheet();
    m_sheetModel->setSheet(&m_sheet);
    GridColumns columns;
    // One column per sheet column: the field name comes from SheetModel::fieldOf(c), the caption
    // is the sheet's heading.
    for (int c = 0; c < m_sheet.columns.size(); ++c)
        columns << GridColumn{SheetModel::fieldOf(c), m_sheet.columns.at(c), kColumnWidth};
    m_sourceGrid->setColumns(columns);
    // The F_Field cells of the mapping grid offer the current sheet's column headings as their
    // choices.
    auto *cells = qobject_cast<GridCellDelegate *>(m_mappingGrid->itemDelegate());
    cells->setPickList(QStringLiteral("F_Field"), m_sheet.columns);
}

void TfrmExcelImport::loadMapping()
{
    QString error;
    // A failed load is reported, but the rows below are still built from whatever mapping m_import
    // holds.
    if (!m_import.loadMapping(&error)) {
        qWarning().noquote() << "cannot read the import mapping:" << error;
        ShowMess(QStringLiteral("操作失败，请检查数据连接... "), MessError);
    }
    QList<QVariantMap> rows;
    GridColumns columns;
    // Each mapping entry gives one mapping row and one result column, in the same order.
    for (const TableImport::Entry &e : m_import.mapping()) {
        rows.append({{QStringLiteral("S_Field"), e.field},
                     {QStringLiteral("F_FieldName"), e.caption},
                     {QStringLiteral("F_Field"), e.sheetColumn}});
        GridColumn column{e.field, e.caption, kColumnWidth};
        column.alignment = GridColumn::Left;
        columns << column;
    }
    // Reloading replaces every row, so any earlier choice on the mapping page is lost.
    m_mapping.load({QStringLiteral("S_Field"), QStringLiteral("F_FieldName"), QStringLiteral("F_Field")}, rows);
    m_mappingModel->reload();
    m_resultGrid->setColumns(columns);
}

void TfrmExcelImport::buildResult()
{
    // The sheet column is trimmed, so a cell holding only spaces counts as cleared.
    QList<TableImport::Entry> entries;
    for (int r = 0; r < m_mapping.rowCount(); ++r)
        entries.append({m_mapping.value(r, QStringLiteral("S_Field")).toString(),
                        m_mapping.value(r, QStringLiteral("F_FieldName")).toString(),
                        m_mapping.value(r, QStringLiteral("F_Field")).toString().trimmed()});
    m_import.setMapping(entries);
    // Pages and buttons stay disabled and the wait cursor shows until the result is built; each
    // override cursor is paired with a restore.
    setBusy(true);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // m_import fills m_result from the loaded sheet under the edited mapping, reporting progress
    // as it goes.
    m_import.buildResult(m_sheet, &m_result, [this](int done, int total) { showProgress(done, total); });
    m_resultModel->reload();
    // The grid starts on its first row with no row chosen yet.
    m_resultGrid->selectionModel()->clearSelection();
    QApplication::restoreOverrideCursor();
    setBusy(false);
}

void TfrmExcelImport::showProgress(int done, int total)
{
    // The range is at least 0 to 1, so a total of 0 still gives a valid bar.
    m_progress->setRange(0, qMax(1, total));
    m_progress->setValue(done);
    // Painted at once: no event loop runs here, so no other window's timer
    // can query the database in the middle of the work (or its transaction).
    m_progress->repaint();
}

void TfrmExcelImport::setBusy(bool busy)
{
    m_progress->setVisible(busy);
    // Prior is enabled only when not busy and not on the first page, the same rule as showStep.
    m_prior->setEnabled(!busy && m_step > 0);
    m_next->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
    m_pages->setEnabled(!busy);
}

void TfrmExcelImport::writeResult()
{
    m_resultGrid->commitEditing();
    setBusy(true);
    // The bar starts empty over all result rows before the write begins.
    m_progress->setRange(0, qMax(1, m_result.rowCount()));
    m_progress->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const TableImport::Outcome out =
        m_import.write(m_result, [this](int done, int total) { showProgress(done, total); });
    QApplication::restoreOverrideCursor();
    setBusy(false);
    // Done accepts the dialog; Refused and Failed leave it open on the result page.
    switch (out.outcome.status) {
    case RuleOutcome::Done:
        ShowMess(QStringLiteral("导入非常成功，请检查资料表核对！"), MessInformation);
        accept();
        return;
    case RuleOutcome::Refused: {
        // The value concerned becomes the current cell, for correction.
        const int column = m_resultGrid->columnOfField(out.field);
        for (int row = 0; row < m_resultGrid->rowCount(); ++row)
            if (m_resultGrid->recordRow(row) == out.row && column >= 0)
                m_resultGrid->setCurrentIndex(m_resultGrid->model()->index(row, column));
        ShowMess(out.outcome.message, out.outcome.kind);
        return;
    }
    case RuleOutcome::Failed:
        // The detail from the write follows the general message on a new line.
        ShowMess(QStringLiteral("导入失败，请联系管理人员.....") + QLatin1Char('\n') + out.outcome.message, MessError);
        return;
    }
}

// QItemSelectionModel::selectedRows counts a row only when all of its cells are selected, as when
// chosen on the vertical header. The record rows are sorted ascending.
QList<int> TfrmExcelImport::selectedResultRows() const
{
    QList<int> rows;
    for (const QModelIndex &index : m_resultGrid->selectionModel()->selectedRows())
        rows << m_resultGrid->recordRow(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void TfrmExcelImport::editSelectedColumn()
{
    const QList<int> rows = selectedResultRows();
    if (rows.isEmpty()) {
        ShowMess(QStringLiteral("请选中要更新的行，前面的固定行显示为箭头，\r表示选中行！"), MessInformation);
        return;
    }
    // The current cell's column decides the field; with no valid current column nothing happens.
    const int column = m_resultGrid->currentIndex().column();
    if (column < 0 || column >= m_resultGrid->gridModel()->columns().size())
        return;
    const QString field = m_resultGrid->gridModel()->columns().at(column).fieldName;
    // A pending edit lands first, so the bulk value written below is not overwritten by it.
    m_resultGrid->commitEditing();
    const QString value = AskColumnValue(field, this);
    // An empty answer changes nothing, so this path cannot set a column to empty.
    if (value.isEmpty())
        return;
    // The rows are record rows, as setValue on the model expects.
    for (int row : rows)
        m_resultModel->setValue(row, field, value);
}

void TfrmExcelImport::deleteSelectedRows()
{
    // An open editor is discarded, not written, before rows are removed.
    m_resultGrid->cancelEditing();
    QList<int> rows = selectedResultRows();
    if (rows.isEmpty()) {
        // With no whole row selected, the current row is used; -1 means there is none and nothing
        // is removed.
        const int current = m_resultGrid->recordRow(m_resultGrid->currentRow());
        if (current < 0 || ShowMess(QStringLiteral("真的要删除当前行吗？"), MessQuestion) != AnswerYes)
            return;
        rows << current;
    } else if (ShowMess(QStringLiteral("真的要删除当前选中的多行数据吗？"), MessQuestion) == AnswerNo) {
        return;
    }
    // Removed from the highest index down, so lower indices still name the same records, e.g. for
    // rows 2 and 5, row 5 goes first.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        m_resultModel->removeRow(*it);
    m_resultGrid->selectionModel()->clearSelection();
}

// One name for each of the four pages, in step order.
QStringList TfrmExcelImport::snapshotSteps() const
{
    return {QStringLiteral("TfrmExcelImport-1"), QStringLiteral("TfrmExcelImport-2"),
            QStringLiteral("TfrmExcelImport-3"), QStringLiteral("TfrmExcelImport-4")};
}

// Index 0 puts the sample path in the file box; indices 0 to 2 each advance one page through next.
void TfrmExcelImport::showSnapshotStep(int index)
{
    if (index == 0)
        m_file->setText(m_sample->text());
    if (index < 3) {
        next();
        return;
    }
    // The result being written: the progress under the page, nothing written.
    setBusy(true);
    m_progress->setRange(0, qMax(1, m_result.rowCount()));
    m_progress->setValue(m_result.rowCount() / 2);
}
