#pragma once

#include "app/rules/pendingbatch.h"
#include "app/rules/workbook.h"
#include "maintenance/rules/tableimport.h"

#include <QDialog>

#include <functional>
#include <memory>

class GridView;
class PendingBatchModel;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class SheetModel;

// "Excel 数据导入": the wizard that copies the rows of a workbook sheet into
// one table. Step 0 prepares (sample and source file), 1 shows the chosen
// sheet, 2 maps the table's columns onto the sheet's, 3 shows the result for
// correction, and "完成" there writes it through TableImport. Nothing reaches
// the database before that.
class TfrmExcelImport : public QDialog {
    Q_OBJECT
public:
    explicit TfrmExcelImport(const QString &table, QWidget *parent = nullptr);
    ~TfrmExcelImport() override;

    int step() const { return m_step; }

    // The file dialog and the program that opens the sample, replaceable for tests.
    void setFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }
    void setDocumentOpener(std::function<void(const QString &path)> opener) { m_openDocument = std::move(opener); }

    void next();                 // "下一步" / "完成"
    void prior();                // "上一步"
    void openSample();           // the sample's "打开"
    void chooseSourceFile();     // the source file's "打开"
    void editSelectedColumn();   // "批量修改当前所选列"
    void deleteSelectedRows();   // "删除当前指定所选行"

    // Pictures of the later steps over the shipped sample (velmora --snapshot).
    Q_INVOKABLE QStringList snapshotSteps() const;
    Q_INVOKABLE void showSnapshotStep(int index);

private:
    QWidget *preparePage();
    QWidget *sourcePage();
    QWidget *mappingPage();
    QWidget *resultPage();
    void showStep(int step);
    bool openWorkbook();
    void loadSheet(int index);
    void loadMapping();
    void buildResult();
    void writeResult();
    void setBusy(bool busy);
    void showProgress(int done, int total);
    QList<int> selectedResultRows() const;

    QString m_table;
    int m_step = 0;
    TableImport m_import;
    std::unique_ptr<sheets::Workbook> m_workbook;
    sheets::Sheet m_sheet;
    PendingBatch m_mapping;
    PendingBatch m_result;
    SheetModel *m_sheetModel;
    PendingBatchModel *m_mappingModel;
    PendingBatchModel *m_resultModel;

    QStackedWidget *m_pages;
    QLineEdit *m_sample;
    QLineEdit *m_file;
    QComboBox *m_sheets;
    GridView *m_sourceGrid;
    GridView *m_mappingGrid;
    GridView *m_resultGrid;
    QProgressBar *m_progress;
    QPushButton *m_prior;
    QPushButton *m_next;
    QPushButton *m_cancel;

    std::function<QString()> m_chooseFile;
    std::function<void(const QString &path)> m_openDocument;
};
