#pragma once

#include "app/report/reportdata.h"
#include "app/report/reportdocument.h"
#include "app/report/reportpages.h"
#include "app/report/reporttemplate.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QTreeWidget;
class QTreeWidgetItem;
class ReportItemEditor;
class ReportPageView;

// The report designer: the bands of a template with their objects, the
// properties of the chosen band or object, the page settings, and the result
// with the window's data beside them; "保存" writes the template back.
class ReportDesignerDialog : public QDialog {
    Q_OBJECT
public:
    ReportDesignerDialog(const QString &templateName, const ReportData &data, QWidget *parent = nullptr);
    ~ReportDesignerDialog() override;

    const ReportTemplate &reportTemplate() const { return m_template; }
    // The result with the window's data, laid out as far as it is looked at.
    ReportPageSource &result() const { return *m_pages; }
    QString filePath() const { return m_path; }
    bool isModified() const { return m_modified; }

public slots:
    bool save();
    // Adds the band of that type (or selects it, when the template has one).
    void addBand(ReportBand::Type type);
    // Adds an object to the chosen band.
    void addText();
    void addLine();
    void removeSelected();
    void previewReport();
    void reject() override;

private:
    void buildPageBox();
    void rebuildTree();
    void selectionChanged();
    void itemEdited();
    void bandHeightEdited(double height);
    void bandPageBreakEdited(bool pageBreak);
    void pageEdited();
    void changed();
    void updateResult();
    void addItem(const ReportItem &item);
    // Band and object index of the selection (object -1 for a band).
    bool selected(int *band, int *item) const;
    void select(int band, int item);
    QStringList expressions() const;

    QString m_name;
    QString m_path;
    ReportTemplate m_template;
    ReportData m_data;
    std::unique_ptr<ReportPageSource> m_pages;
    bool m_modified = false;
    bool m_updating = false;

    QTreeWidget *m_tree;
    QComboBox *m_bandType;
    QGroupBox *m_bandBox;
    QDoubleSpinBox *m_bandHeight;
    class QCheckBox *m_bandPageBreak;
    ReportItemEditor *m_itemEditor;
    QComboBox *m_paper;
    QComboBox *m_orientation;
    QDoubleSpinBox *m_margins[4];
    ReportPageView *m_preview;
};
