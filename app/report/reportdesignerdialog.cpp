/*
 * Edits a report template: a tree of bands and their objects with page settings on the left, the
 * properties of the selected band or object in the middle, and a rendering with the caller's
 * ReportData on the right. The template is loaded by name from the report template directory, or
 * starts empty when there is no file or it fails to load. Every edit writes into m_template, then
 * changed() marks it modified and re-paginates the rendering. m_updating keeps change signals
 * fired while widgets are filled by code from writing back. Selection lives only in the tree's
 * current item, whose positions match the order of m_template.bands and their items.
 */
#include "app/report/reportdesignerdialog.h"

#include "app/rules/messages.h"
#include "app/report/reportdataset.h"
#include "app/report/reportengine.h"
#include "app/report/reportitemeditor.h"
#include "app/report/reportpages.h"
#include "app/report/reportpageview.h"
#include "app/report/reportpreviewdialog.h"
#include "app/report/reports.h"
#include "app/report/reporttemplatefile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// autoDefault is off so that pressing Enter in a spin box or combo box does not fire one of these
// buttons, such as Delete.
QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

// Tree label: the object's name if it has one, else its kind. Text objects also show up to 30
// characters of their text with line breaks flattened, so an unnamed text "合计\n金额" shows as "文本：合计
// 金额".
QString itemLabel(const ReportItem &item)
{
    QString kind = QStringLiteral("文本");
    if (item.kind == ReportItem::Kind::Line)
        kind = QStringLiteral("线条");
    else if (item.kind == ReportItem::Kind::Rect)
        kind = QStringLiteral("矩形");
    QString label = item.name.isEmpty() ? kind : item.name;
    if (item.kind == ReportItem::Kind::Text && !item.text.isEmpty())
        label += QStringLiteral("：") + item.text.left(30).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return label;
}

}  // namespace

namespace {
// Page limit that updateResult passes to paginate.
constexpr int kResultPages = 50;
}  // namespace

ReportDesignerDialog::ReportDesignerDialog(const QString &templateName, const ReportData &data,
                                           QWidget *parent)
    : QDialog(parent), m_name(ReportTemplateFile::baseName(templateName)), m_data(data)
{
    setObjectName(QStringLiteral("ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计 - %1").arg(m_name));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    resize(1200, 760);

    // The save path comes from pathForSave and is computed apart from the file that find returns
    // for loading.
    m_path = ReportTemplateFile::pathForSave(reportTemplateDir(), m_name);
    m_template = ReportTemplate::empty();
    const QString existing = ReportTemplateFile::find(reportTemplateDir(), m_name);
    if (!existing.isEmpty() && !ReportTemplateFile::load(existing, &m_template))
        m_template = ReportTemplate::empty();

    // Left: bands and objects, page settings.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    m_tree = new QTreeWidget(left);
    m_tree->setObjectName(QStringLiteral("treeLayout"));
    m_tree->setHeaderLabel(QStringLiteral("栏与对象"));
    leftLayout->addWidget(m_tree, 1);
    m_bandType = new QComboBox(left);
    m_bandType->setObjectName(QStringLiteral("cbbBandType"));
    // Each entry carries its band type as int data, which the add-band lambda reads back.
    for (ReportBand::Type type : ReportTemplate::allTypes())
        m_bandType->addItem(ReportTemplate::typeCaption(type), int(type));
    auto *addBandButton = button(left, QStringLiteral("btnAddBand"), QStringLiteral("添加栏"));
    auto *bandRow = new QHBoxLayout;
    bandRow->addWidget(m_bandType, 1);
    bandRow->addWidget(addBandButton);
    leftLayout->addLayout(bandRow);
    auto *objectRow = new QHBoxLayout;
    auto *addTextButton = button(left, QStringLiteral("btnAddText"), QStringLiteral("添加文本"));
    auto *addLineButton = button(left, QStringLiteral("btnAddLine"), QStringLiteral("添加线条"));
    auto *deleteButton = button(left, QStringLiteral("btnDelete"), QStringLiteral("删除"));
    objectRow->addWidget(addTextButton);
    objectRow->addWidget(addLineButton);
    objectRow->addWidget(deleteButton);
    leftLayout->addLayout(objectRow);
    buildPageBox();
    // buildPageBox creates the group box with the dialog as parent. It is looked up by object name
    // here, and adding it to the layout moves it into the left panel.
    leftLayout->addWidget(findChild<QGroupBox *>(QStringLiteral("grpPage")));

    // Middle: properties of the chosen band or object.
    auto *middle = new QWidget(this);
    auto *middleLayout = new QVBoxLayout(middle);
    m_bandBox = new QGroupBox(QStringLiteral("栏"), middle);
    m_bandBox->setObjectName(QStringLiteral("grpBand"));
    m_bandHeight = new QDoubleSpinBox(m_bandBox);
    m_bandHeight->setObjectName(QStringLiteral("spinBandHeight"));
    m_bandHeight->setRange(0, 1000);
    m_bandHeight->setDecimals(1);
    auto *bandForm = new QFormLayout(m_bandBox);
    bandForm->addRow(QStringLiteral("高度(毫米)："), m_bandHeight);
    m_bandPageBreak = new QCheckBox(QStringLiteral("打印后换页"), m_bandBox);
    m_bandPageBreak->setObjectName(QStringLiteral("chkPageBreakAfter"));
    bandForm->addRow(QString(), m_bandPageBreak);
    middleLayout->addWidget(m_bandBox);
    m_itemEditor = new ReportItemEditor(middle);
    // The expression list is built once, from the data given at construction.
    m_itemEditor->setExpressions(expressions());
    auto *scroll = new QScrollArea(middle);
    scroll->setWidgetResizable(true);
    scroll->setWidget(m_itemEditor);
    middleLayout->addWidget(scroll, 1);

    // Right: the result with the window's data.
    m_preview = new ReportPageView(this);
    m_preview->setObjectName(QStringLiteral("previewWidget"));

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(middle);
    splitter->addWidget(m_preview);
    // Only the rendering column takes extra width when the dialog is resized.
    splitter->setStretchFactor(2, 1);
    splitter->setSizes({280, 380, 540});

    auto *buttons = new QHBoxLayout;
    auto *previewButton = button(this, QStringLiteral("btnPreview"), QStringLiteral("预览"));
    auto *saveButton = button(this, QStringLiteral("btnSave"), QStringLiteral("保存"));
    auto *closeButton = button(this, QStringLiteral("btnClose"), QStringLiteral("关闭"));
    buttons->addStretch(1);
    buttons->addWidget(previewButton);
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(addBandButton, &QPushButton::clicked, this,
            [this] { addBand(ReportBand::Type(m_bandType->currentData().toInt())); });
    connect(addTextButton, &QPushButton::clicked, this, &ReportDesignerDialog::addText);
    connect(addLineButton, &QPushButton::clicked, this, &ReportDesignerDialog::addLine);
    connect(deleteButton, &QPushButton::clicked, this, &ReportDesignerDialog::removeSelected);
    connect(previewButton, &QPushButton::clicked, this, &ReportDesignerDialog::previewReport);
    connect(saveButton, &QPushButton::clicked, this, &ReportDesignerDialog::save);
    connect(closeButton, &QPushButton::clicked, this, &ReportDesignerDialog::reject);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &ReportDesignerDialog::selectionChanged);
    connect(m_itemEditor, &ReportItemEditor::itemChanged, this, &ReportDesignerDialog::itemEdited);
    connect(m_bandHeight, &QDoubleSpinBox::valueChanged, this, &ReportDesignerDialog::bandHeightEdited);
    connect(m_bandPageBreak, &QCheckBox::toggled, this, &ReportDesignerDialog::bandPageBreakEdited);

    // The tree must exist before select can pick band 0, and select fills the band widgets.
    // updateResult then renders the loaded template.
    rebuildTree();
    select(m_template.bands.isEmpty() ? -1 : 0, -1);
    updateResult();
}

ReportDesignerDialog::~ReportDesignerDialog()
{
    // Members such as m_pages are destroyed before the base destructor deletes the child widgets,
    // so the view is detached here and never holds pages that no longer exist.
    m_preview->setSource(nullptr);
}

void ReportDesignerDialog::buildPageBox()
{
    auto *box = new QGroupBox(QStringLiteral("页面"), this);
    box->setObjectName(QStringLiteral("grpPage"));
    m_paper = new QComboBox(box);
    m_paper->setObjectName(QStringLiteral("cbbPaper"));
    for (QPageSize::PageSizeId id : {QPageSize::A4, QPageSize::A3, QPageSize::A5, QPageSize::B5,
                                     QPageSize::Letter, QPageSize::Legal})
        m_paper->addItem(QPageSize::name(id), int(id));
    m_paper->addItem(QStringLiteral("241×140 mm 连续纸"), int(QPageSize::Custom));
    // A valid paperSize means continuous form, so the Custom entry is chosen. A page size missing
    // from the list gives findData -1, and qMax turns that into index 0 (A4). The change signals
    // are connected only after the values are set, so filling the widgets does not call
    // pageEdited.
    m_paper->setCurrentIndex(qMax(0, m_paper->findData(int(m_template.paperSize.isValid() ? QPageSize::Custom
                                                                                           : m_template.pageSize))));
    m_orientation = new QComboBox(box);
    m_orientation->setObjectName(QStringLiteral("cbbOrientation"));
    m_orientation->addItem(QStringLiteral("纵向"), int(QPageLayout::Portrait));
    m_orientation->addItem(QStringLiteral("横向"), int(QPageLayout::Landscape));
    m_orientation->setCurrentIndex(m_template.orientation == QPageLayout::Landscape ? 1 : 0);
    const QString names[4] = {QStringLiteral("spinMarginLeft"), QStringLiteral("spinMarginTop"),
                              QStringLiteral("spinMarginRight"), QStringLiteral("spinMarginBottom")};
    const double values[4] = {m_template.margins.left(), m_template.margins.top(),
                              m_template.margins.right(), m_template.margins.bottom()};
    auto *marginRow = new QHBoxLayout;
    // The order is left, top, right, bottom, matching the arguments of the QMarginsF built in
    // pageEdited.
    for (int i = 0; i < 4; ++i) {
        m_margins[i] = new QDoubleSpinBox(box);
        m_margins[i]->setObjectName(names[i]);
        m_margins[i]->setRange(0, 100);
        m_margins[i]->setDecimals(1);
        m_margins[i]->setValue(values[i]);
        marginRow->addWidget(m_margins[i]);
        connect(m_margins[i], &QDoubleSpinBox::valueChanged, this, &ReportDesignerDialog::pageEdited);
    }
    auto *form = new QFormLayout(box);
    form->addRow(QStringLiteral("纸张："), m_paper);
    form->addRow(QStringLiteral("方向："), m_orientation);
    form->addRow(QStringLiteral("边距(左上右下)："), marginRow);
    connect(m_paper, &QComboBox::currentIndexChanged, this, &ReportDesignerDialog::pageEdited);
    connect(m_orientation, &QComboBox::currentIndexChanged, this, &ReportDesignerDialog::pageEdited);
}

// Expressions offered to the item editor, such as "[frxDBDataSet1.Name]" for a master column named
// "Name", then the variables in the map's key order, then the built-in page, date, time and line
// values.
QStringList ReportDesignerDialog::expressions() const
{
    QStringList out;
    const ReportDataSet master(m_data.master);
    for (const QString &field : master.fieldNames())
        out << QStringLiteral("[frxDBDataSet1.%1]").arg(field);
    const ReportDataSet detail(m_data.detail);
    for (const QString &field : detail.fieldNames())
        out << QStringLiteral("[frxDBDataSet2.%1]").arg(field);
    for (auto it = m_data.variables.cbegin(); it != m_data.variables.cend(); ++it)
        out << QStringLiteral("[%1]").arg(it.key());
    out << QStringLiteral("[Page]") << QStringLiteral("[TotalPages]") << QStringLiteral("[Date]")
        << QStringLiteral("[Time]") << QStringLiteral("[Line]");
    return out;
}

void ReportDesignerDialog::rebuildTree()
{
    // Clearing the tree changes its current item. m_updating keeps that signal from reaching
    // selectionChanged. Afterwards nothing is selected, so callers follow with select.
    m_updating = true;
    m_tree->clear();
    for (const ReportBand &band : m_template.bands) {
        auto *top = new QTreeWidgetItem(m_tree, {ReportTemplate::typeCaption(band.type)});
        for (const ReportItem &item : band.items)
            new QTreeWidgetItem(top, {itemLabel(item)});
        top->setExpanded(true);
    }
    m_updating = false;
}

// For an object row, band is the parent's index and item is the child's index. For a band row,
// item is -1. Returns false when nothing is current.
bool ReportDesignerDialog::selected(int *band, int *item) const
{
    const QTreeWidgetItem *current = m_tree->currentItem();
    if (!current)
        return false;
    if (current->parent()) {
        *band = m_tree->indexOfTopLevelItem(current->parent());
        *item = current->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(current));
    } else {
        *band = m_tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(current));
        *item = -1;
    }
    return *band >= 0;
}

void ReportDesignerDialog::select(int band, int item)
{
    // A negative band gives a null target and clears the selection.
    QTreeWidgetItem *target = band >= 0 ? m_tree->topLevelItem(band) : nullptr;
    if (target && item >= 0)
        target = target->child(item);
    m_tree->setCurrentItem(target);
    // Called directly because the tree signals currentItemChanged only when the current item
    // actually changes, yet the property widgets must still be refreshed.
    selectionChanged();
}

void ReportDesignerDialog::selectionChanged()
{
    if (m_updating)
        return;
    int band = -1;
    int item = -1;
    const bool any = selected(&band, &item);
    m_bandBox->setEnabled(any);
    m_itemEditor->setEnabled(any && item >= 0);
    // The band height, page break and item editor are filled with m_updating set, so their change
    // signals do not write the same values back and re-render.
    m_updating = true;
    if (any) {
        m_bandHeight->setValue(m_template.bands.at(band).height);
        m_bandPageBreak->setChecked(m_template.bands.at(band).pageBreakAfter);
        m_bandBox->setTitle(ReportTemplate::typeCaption(m_template.bands.at(band).type));
        if (item >= 0)
            m_itemEditor->setItem(m_template.bands.at(band).items.at(item));
    }
    m_updating = false;
}

void ReportDesignerDialog::itemEdited()
{
    int band = -1;
    int item = -1;
    if (m_updating || !selected(&band, &item) || item < 0)
        return;
    // Replaces the whole object in the template with the editor's copy, then refreshes its tree
    // label from the same copy.
    m_template.bands[band].items[item] = m_itemEditor->item();
    m_tree->currentItem()->setText(0, itemLabel(m_itemEditor->item()));
    changed();
}

void ReportDesignerDialog::bandHeightEdited(double height)
{
    int band = -1;
    int item = -1;
    if (m_updating || !selected(&band, &item))
        return;
    // Applies to the band of the selection, also when one of its objects is selected.
    m_template.bands[band].height = height;
    changed();
}

void ReportDesignerDialog::bandPageBreakEdited(bool pageBreak)
{
    int band = -1;
    int item = -1;
    if (m_updating || !selected(&band, &item))
        return;
    m_template.bands[band].pageBreakAfter = pageBreak;
    changed();
}

// The reverse of the mapping in buildPageBox: continuous form is stored as pageSize A4 plus an
// explicit paperSize, and any other paper clears paperSize. This slot does not check m_updating,
// because it is only connected after the page widgets are filled.
void ReportDesignerDialog::pageEdited()
{
    const auto paper = QPageSize::PageSizeId(m_paper->currentData().toInt());
    const bool continuous = paper == QPageSize::Custom;
    m_template.pageSize = continuous ? QPageSize::A4 : paper;
    m_template.paperSize = continuous ? ReportTemplate::continuousForm() : QSizeF();
    m_template.orientation = QPageLayout::Orientation(m_orientation->currentData().toInt());
    m_template.margins = QMarginsF(m_margins[0]->value(), m_margins[1]->value(),
                                   m_margins[2]->value(), m_margins[3]->value());
    changed();
}

void ReportDesignerDialog::changed()
{
    m_modified = true;
    updateResult();
}

void ReportDesignerDialog::updateResult()
{
    // Assigning m_pages destroys the previous pages, so the view is detached from them first.
    m_preview->setSource(nullptr);
    m_pages = std::make_unique<ReportPages>(m_template, m_data);
    // Enough breaks for the page count of an ordinary list; longer ones
    // show "?" for it, as the preview does until it knows.
    m_pages->paginate(kResultPages);
    m_preview->setSource(m_pages.get());
}

void ReportDesignerDialog::addBand(ReportBand::Type type)
{
    // Bands stay sorted by type value and hold at most one band per type. The search stops at the
    // first band whose type is not lower. If that band already has the type, nothing is added and
    // it is just selected. Otherwise the new band is inserted there.
    int index = 0;
    while (index < m_template.bands.size() && m_template.bands.at(index).type < type)
        ++index;
    if (index >= m_template.bands.size() || m_template.bands.at(index).type != type) {
        ReportBand band;
        band.type = type;
        // Heights are in millimetres, as the band height spin box shows. A report title starts at
        // 16 and every other band at 8.
        band.height = (type == ReportBand::Type::ReportTitle) ? 16 : 8;
        m_template.bands.insert(index, band);
        rebuildTree();
        changed();
    }
    select(index, -1);
}

void ReportDesignerDialog::addItem(const ReportItem &item)
{
    int band = -1;
    int index = -1;
    // With nothing selected, the object goes into band 0. If the template has no bands yet, a
    // MasterData band is created first, and addBand also re-renders and selects it.
    if (!selected(&band, &index)) {
        if (m_template.bands.isEmpty())
            addBand(ReportBand::Type::MasterData);
        band = 0;
    }
    m_template.bands[band].items.append(item);
    rebuildTree();
    changed();
    // Selects the new object, which is the last one of its band.
    select(band, int(m_template.bands.at(band).items.size()) - 1);
}

void ReportDesignerDialog::addText()
{
    ReportItem item;
    item.text = QStringLiteral("文本");
    addItem(item);
}

void ReportDesignerDialog::addLine()
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    // A horizontal line as wide as the page content, because its height is 0.
    item.width = m_template.contentWidth();
    item.height = 0;
    addItem(item);
}

void ReportDesignerDialog::removeSelected()
{
    int band = -1;
    int item = -1;
    if (!selected(&band, &item))
        return;
    if (item >= 0)
        m_template.bands[band].items.removeAt(item);
    else
        m_template.bands.removeAt(band);
    rebuildTree();
    changed();
    // After the removal, the band at the same index is selected, or the last band when the index
    // now lies past the end. When no bands remain, the index is -1 and the selection is cleared.
    // Removing an object selects its band rather than another object.
    select(qMin(band, int(m_template.bands.size()) - 1), -1);
}

bool ReportDesignerDialog::save()
{
    QString error;
    if (!ReportTemplateFile::save(m_path, m_template, &error)) {
        // On failure the template stays marked modified and false is returned, so reject keeps the
        // dialog open.
        ShowMess(QStringLiteral("报表模板保存失败：%1").arg(error), MessError);
        return false;
    }
    m_modified = false;
    return true;
}

void ReportDesignerDialog::previewReport()
{
    // The lambda works on copies. For each page layout the preview asks for, it builds pages from
    // a re-laid-out copy, so page setup in the preview never changes the template being edited.
    const ReportTemplate report = m_template;
    const ReportData data = m_data;
    ReportPreviewDialog dialog(
        ReportPreviewDialog::SourceProducer(
            [report, data](const QPageLayout &layout) -> std::unique_ptr<ReportPageSource> {
                ReportTemplate laidOut = report;
                laidOut.setPageLayout(layout);
                return std::make_unique<ReportPages>(laidOut, data);
            }),
        report.pageLayout(), m_name, this);
    dialog.exec();
}

void ReportDesignerDialog::reject()
{
    // QDialog also routes Escape and closing the window through reject. The question is asked only
    // when there are unsaved edits. Yes followed by a failed save keeps the dialog open, and any
    // other answer closes it without saving.
    if (m_modified && ShowMess(QStringLiteral("报表模板已修改，是否保存？"), MessQuestion) == AnswerYes
        && !save())
        return;
    QDialog::reject();
}
