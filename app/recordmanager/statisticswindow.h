#pragma once

#include "app/recordmanager/recordwindow.h"

#include <QDate>
#include <QHash>

class ChartPanel;
class QCheckBox;
class QPagedPaintDevice;
class QDateEdit;
class QFormLayout;
class QGridLayout;
class QSqlQueryModel;
class QTabWidget;

// The query-first variant of the list window, for statistics and queries:
// toolbar "查询 | 首项 前项 后项 末项 | 打印 设置 导出 | 退出", a criteria panel
// (date bounds each switched on by a tick box, text and code-list boxes)
// and the grid, empty until the first "查询". A window whose query is more
// than conditions on one table overrides queryStatement().
class StatisticsWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit StatisticsWindow(const StatisticsWindowDef &definition, QWidget *parent = nullptr);
    ~StatisticsWindow() override;

    const StatisticsWindowDef &definition() const { return m_def; }
    QWidget *criteriaPanel() const { return m_panel; }

    // "查询".
    void query();
    void showRecordCount() override;
    // "统计日期：自 ... 至 ..." from the first pair of date criteria.
    QString dateRangeCaption() const;

    // The criterion inputs by widget name (QDateEdit, QLineEdit, QComboBox) and the date tick boxes.
    QWidget *criterionInput(const QString &widgetName) const { return m_inputs.value(widgetName); }

    // The tabs of the result pages (nullptr without pages) and a page's grid.
    QTabWidget *pageTabs() const { return m_tabs; }
    GridView *pageGrid(int page) const;
    // The names of the value columns found by the last "查询".
    const QStringList &pivotNames() const { return m_pivotNames; }

    // The chart beside the grid (nullptr without one), saved as a PNG
    // picture or printed on a page of its own.
    ChartPanel *chartPanel() const { return m_chart; }
    bool saveChart(const QString &file) const;
    bool printChart(QPagedPaintDevice *device) const;
    // The window as a picture shows it: with its result and chart.
    Q_INVOKABLE void prepareSnapshot();

protected:
    // "select * from <table> Where (1=1) " + area condition + criteria + ordering.
    virtual BoundStatement queryStatement() const;
    // Adds the conditions of the criteria.
    void appendCriteria(ClauseBuilder &clause) const;
    // Places an input of the window's own after the described criteria
    // (caption may be nullptr).
    void addCriterionWidget(QWidget *caption, QWidget *input);
    // The criteria the query step takes as values, and the window's own.
    virtual void addStepValues(QVariantMap &values) const;
    bool confirmTemplatePrint(int layout) override;

    void openWindow() override;
    bool handleKey(QKeyEvent *event) override;
    ReportData reportData() const override;
    QString gridPrintHeader() const override { return dateRangeCaption(); }

private:
    // Detail grids that follow the criteria get the query's conditions.
    void narrowDetails();
    void buildPages(QWidget *host);
    void buildChart();
    void refreshChart(const StatisticsQuery &query);
    void chartMenu(int entry);
    void showPage(int page);
    // The page's columns with the value columns of the names put in.
    GridColumns columnsWithPivot(const GridColumns &columns) const;
    bool runQueryStep(const StatisticsQuery &query);
    bool readPivotNames();

    StatisticsWindowDef m_def;
    QTabWidget *m_tabs = nullptr;
    QList<GridView *> m_pageGrids;
    QList<QSqlQueryModel *> m_pageRecords;
    QStringList m_pivotNames;
    ChartPanel *m_chart = nullptr;
    bool m_queried = false;
    QWidget *m_panel;
    QGridLayout *m_criteriaGrid = nullptr;
    int m_criteriaPerRow = 0;
    int m_criteriaCells = 0;
    QHash<QString, QWidget *> m_inputs;
    QHash<QString, QCheckBox *> m_ticks;
};

// Enables or disables the window's tbFirst, tbPrior, tbNext, tbLast,
// tbPrint, tbSet and tbExpert (the statistics windows' toolbar before and
// after the first query).
void SetToolbarEnabled(QWidget *window, bool enabled);
