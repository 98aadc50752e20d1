/*
 * Lists operators and shows the remark and area restriction of the current row. Each grid item
 * holds the operator's name as text and its F_ID under Qt::UserRole. currentId and currentName
 * read the current row, and showCurrent loads that id through OperatorRules::load. Adding and
 * changing open TFrmLimitGl; its saved signal calls refresh with the saved name, so the list is
 * re-read and that operator becomes current. Deleting goes through OperatorRules::remove after a
 * confirmation. Change and delete are enabled only for the super user, and the "admin" row is
 * refused in both.
 */
#include "access/tfrmopergl.h"

#include "access/rules/operatorrules.h"
#include "access/rules/session.h"
#include "access/tfrmlimitgl.h"
#include "app/rules/dataservices.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Not auto-default, so Enter does not press a button.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TfrmOperGl::TfrmOperGl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmOperGl"));
    setWindowTitle(QStringLiteral("操作员权限管理"));

    // One column: each row's item keeps the operator name as text and its F_ID as Qt::UserRole
    // data.
    m_grid = new QTableWidget(0, 1, this);
    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("操作员")});
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->verticalHeader()->hide();
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows may be selected, but every action uses only the current row.
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setMinimumWidth(180);

    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("memMem"));
    m_remark->setReadOnly(true);
    auto *remarkBox = new QGroupBox(QStringLiteral("其他描述"), this);
    (new QVBoxLayout(remarkBox))->addWidget(m_remark);

    auto *areaBox = new QGroupBox(this);
    areaBox->setObjectName(QStringLiteral("rgXQflag"));
    m_allAreas = new QRadioButton(QStringLiteral("全部 全部 小区"), areaBox);
    m_someAreas = new QRadioButton(QStringLiteral("显示 部分 小区"), areaBox);
    // Disabled radio buttons: they only display the current operator's flag.
    m_allAreas->setEnabled(false);
    m_someAreas->setEnabled(false);
    m_areaList = new QLineEdit(areaBox);
    m_areaList->setObjectName(QStringLiteral("edtXQname"));
    m_areaList->setReadOnly(true);
    auto *areaLayout = new QVBoxLayout(areaBox);
    areaLayout->addWidget(m_allAreas);
    areaLayout->addWidget(m_someAreas);
    areaLayout->addWidget(m_areaList);

    auto *add = button(QStringLiteral("Button1"), QStringLiteral("新增"), this);
    m_edit = button(QStringLiteral("btnEdit"), QStringLiteral("修改"), this);
    m_delete = button(QStringLiteral("btnDel"), QStringLiteral("删除"), this);
    auto *close = button(QStringLiteral("Button4"), QStringLiteral("关闭"), this);
    m_showDisabled = new QCheckBox(QStringLiteral("显示禁用操作员"), this);
    m_showDisabled->setObjectName(QStringLiteral("CheckBox1"));

    auto *side = new QVBoxLayout;
    side->addWidget(remarkBox, 1);
    side->addWidget(areaBox);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_delete);
    buttons->addWidget(close);
    side->addLayout(buttons);
    side->addWidget(m_showDisabled);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_grid, 1);
    layout->addLayout(side, 2);

    // Only the super user changes or deletes operators.
    const bool admin = Session::current().isAdmin();
    m_edit->setEnabled(admin);
    m_delete->setEnabled(admin);

    connect(add, &QPushButton::clicked, this, &TfrmOperGl::addOperators);
    connect(m_edit, &QPushButton::clicked, this, &TfrmOperGl::editOperator);
    connect(m_delete, &QPushButton::clicked, this, &TfrmOperGl::deleteOperator);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Re-reads the list with or without disabled operators and keeps the same operator current
    // when it is still listed.
    connect(m_showDisabled, &QCheckBox::clicked, this, [this] { refresh(currentName()); });
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { showCurrent(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] {
        // Double-click edits only when 修改 is enabled, that is, for the super user.
        if (m_edit->isEnabled())
            editOperator();
    });
    resize(560, 380);
    refresh();
}

void TfrmOperGl::refresh(const QString &locate)
{
    DataServices &data = dataServices();
    QSqlQuery query = data.Query();
    // Without the check box, disabled operators are hidden; COALESCE counts a null F_Flag as 0, so
    // such rows stay listed. Rows come in F_ID order.
    const QString sql = QStringLiteral("select F_ID, F_Name from OperList where (1=1) ")
                        + (m_showDisabled->isChecked() ? QString() : QStringLiteral("and COALESCE(F_Flag,0) = 0 "))
                        + QStringLiteral("order by F_ID");
    // Rows are cleared first; a failed query leaves the grid empty.
    m_grid->setRowCount(0);
    if (data.OpenQuery(query, sql)) {
        while (query.next()) {
            const int row = m_grid->rowCount();
            m_grid->insertRow(row);
            auto *item = new QTableWidgetItem(query.value(1).toString());
            item->setData(Qt::UserRole, query.value(0).toInt());
            m_grid->setItem(row, 0, item);
        }
    }
    // Defaults to the first row. The loop lets the last case-insensitive match win, e.g. locate
    // "ADMIN" selects the row "admin".
    int current = m_grid->rowCount() > 0 ? 0 : -1;
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (!locate.isEmpty() && m_grid->item(row, 0)->text().compare(locate, Qt::CaseInsensitive) == 0)
            current = row;
    }
    if (current >= 0)
        m_grid->setCurrentCell(current, 0);
    // Called directly, so an empty list, where no cell becomes current, still clears the side
    // fields.
    showCurrent();
}

int TfrmOperGl::currentId() const
{
    const QTableWidgetItem *item = m_grid->currentRow() >= 0 ? m_grid->item(m_grid->currentRow(), 0) : nullptr;
    // 0 when there is no current row; showCurrent then skips loading.
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

QString TfrmOperGl::currentName() const
{
    const QTableWidgetItem *item = m_grid->currentRow() >= 0 ? m_grid->item(m_grid->currentRow(), 0) : nullptr;
    return item ? item->text() : QString();
}

void TfrmOperGl::showCurrent()
{
    OperatorRecord record;
    // With id 0 the default record blanks the remark and areas.
    if (currentId() > 0)
        OperatorRules::load(currentId(), &record);
    m_remark->setPlainText(record.remark);
    (record.areaFlag == 1 ? m_someAreas : m_allAreas)->setChecked(true);
    m_areaList->setText(record.areaList);
    // The list box is shown only for flag 1, as in the operator dialog.
    m_areaList->setVisible(record.areaFlag == 1);
}

void TfrmOperGl::addOperators()
{
    TFrmLimitGl dialog(OperatorRules::New, 0, this);
    // In adding mode the dialog can save several operators, and each save re-reads the list and
    // locates that name.
    connect(&dialog, &TFrmLimitGl::saved, this, [this](const QString &name) { refresh(name); });
    dialog.exec();
}

void TfrmOperGl::editOperator()
{
    if (m_grid->rowCount() == 0) {
        ShowMess(QStringLiteral("此表为空，没有记录需要修改！"), MessError);
        return;
    }
    // isAdminName trims and ignores letter case, so " Admin" is refused as well.
    if (Session::isAdminName(currentName())) {
        ShowMess(QStringLiteral("此用户为系统默认用户，不能修改和编辑！"), MessError);
        return;
    }
    TFrmLimitGl dialog(OperatorRules::Change, currentId(), this);
    connect(&dialog, &TFrmLimitGl::saved, this, [this](const QString &name) { refresh(name); });
    dialog.exec();
}

void TfrmOperGl::deleteOperator()
{
    // Unlike editing, an empty list returns without a message.
    if (m_grid->rowCount() == 0)
        return;
    const QString name = currentName();
    if (Session::isAdminName(name)) {
        ShowMess(QStringLiteral("此用户为系统默认用户，不能删除！"), MessError);
        return;
    }
    // Any answer other than AnswerYes cancels the delete.
    if (ShowMess(QStringLiteral("真的要删除当前操作员 \"") + name + QStringLiteral("\" 吗？"), MessQuestion) != AnswerYes)
        return;
    const OperatorRules::Verdict verdict = OperatorRules::remove(currentId());
    if (!verdict.message.isEmpty())
        ShowMess(verdict.message, verdict.kind);
    // No name to locate, so the first row becomes current.
    refresh();
}

QList<QWidget *> TfrmOperGl::snapshotCompanions()
{
    // Built as a child and then detached. With no Qt parent it is a top-level window that nothing
    // deletes, so the caller owns the returned widget.
    auto *dialog = new TFrmLimitGl(OperatorRules::New, 0, this);
    dialog->setParent(nullptr);
    return {dialog};
}
