/*
 * Builds and runs the operator dialog. The constructor lays out the inputs and fills the
 * permission list from OperatorRules::permissionNames. In mode Change it then loads the operator;
 * otherwise it blanks every input. fill and typed move an OperatorRecord into and out of the
 * widgets. save hands the typed record and the repetition to OperatorRules::save and acts on its
 * verdict. The area radio buttons only show or hide the panel holding the list; the list text goes
 * into the record either way.
 */
#include "access/tfrmlimitgl.h"

#include "app/recordmanager/keypreview.h"
#include "estate/areas/tdlgselectxqname.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Not auto-default, so Enter on a focused button does not press it; Enter is left to the
    // KeyPreview set up in the constructor.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *passwordBox(const QString &name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

}  // namespace

TFrmLimitGl::TFrmLimitGl(int mode, int operatorId, QWidget *parent)
    : QDialog(parent), m_mode(mode == OperatorRules::Change ? 1 : 0), m_id(operatorId)
{
    setObjectName(QStringLiteral("TFrmLimitGl"));
    setWindowTitle(QStringLiteral("操作员"));

    m_name = new QComboBox(this);
    m_name->setObjectName(QStringLiteral("cbbName"));
    m_name->setEditable(true);
    // Typed names are not added to the list; typed() reads the edit text through currentText().
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->addItems(OperatorRules::handlerNames());
    // Cleared after addItems, so the first listed handler name is not preselected.
    m_name->setEditText(QString());
    m_password = passwordBox(QStringLiteral("edtPassWord"), this);
    m_repetition = passwordBox(QStringLiteral("edtRepPass"), this);
    m_remark = new QPlainTextEdit(this);
    m_remark->setObjectName(QStringLiteral("Mem1"));
    m_remark->setTabChangesFocus(true);
    m_remark->setFixedHeight(60);

    m_limits = new QListWidget(this);
    m_limits->setObjectName(QStringLiteral("clbOperLimt"));
    // Items run down in columns and rewrap when the dialog is resized.
    m_limits->setFlow(QListView::TopToBottom);
    m_limits->setWrapping(true);
    m_limits->setResizeMode(QListView::Adjust);
    m_limits->setMinimumSize(420, 260);
    for (const QString &name : OperatorRules::permissionNames()) {
        auto *item = new QListWidgetItem(name, m_limits);
        // Checkable but not selectable. fill and typed match permissions by the item text alone.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }

    auto *areaBox = new QGroupBox(this);
    areaBox->setObjectName(QStringLiteral("rgXQflag"));
    m_allAreas = new QRadioButton(QStringLiteral("全部 全部 小区"), areaBox);
    m_allAreas->setObjectName(QStringLiteral("rbAllAreas"));
    m_someAreas = new QRadioButton(QStringLiteral("显示 部分 小区"), areaBox);
    m_someAreas->setObjectName(QStringLiteral("rbSomeAreas"));
    auto *areaGroup = new QButtonGroup(areaBox);
    areaGroup->addButton(m_allAreas, 0);
    areaGroup->addButton(m_someAreas, 1);
    m_areaPanel = new QWidget(areaBox);
    m_areaPanel->setObjectName(QStringLiteral("pXQname"));
    m_areaList = new QLineEdit(m_areaPanel);
    m_areaList->setObjectName(QStringLiteral("edtXQname"));
    auto *chooser = new QToolButton(m_areaPanel);
    chooser->setObjectName(QStringLiteral("sbDept"));
    chooser->setText(QStringLiteral("..."));
    auto *panelLayout = new QHBoxLayout(m_areaPanel);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(m_areaList);
    panelLayout->addWidget(chooser);
    auto *areaLayout = new QHBoxLayout(areaBox);
    areaLayout->addWidget(m_allAreas);
    areaLayout->addWidget(m_someAreas);
    areaLayout->addWidget(m_areaPanel, 1);
    // Only user clicks fire idClicked, not setChecked, so fill calls showAreaPanel itself.
    connect(areaGroup, &QButtonGroup::idClicked, this, [this] { showAreaPanel(); });
    connect(chooser, &QToolButton::clicked, this, &TFrmLimitGl::chooseAreas);

    m_disabled = new QCheckBox(QStringLiteral("用户禁用"), this);
    m_disabled->setObjectName(QStringLiteral("CheckBox1"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户名称："), m_name);
    form->addRow(QStringLiteral("初始密码："), m_password);
    form->addRow(QStringLiteral("密码确认："), m_repetition);
    form->addRow(QStringLiteral("详细描述："), m_remark);
    form->addRow(QStringLiteral("权限属性："), m_limits);
    form->addRow(QString(), areaBox);
    form->addRow(QString(), m_disabled);

    auto *tickAll = button(QStringLiteral("btnAll"), QStringLiteral("全选"), this);
    auto *untickAll = button(QStringLiteral("btnClear"), QStringLiteral("清除"), this);
    auto *saveButton = button(QStringLiteral("btnSave"), QStringLiteral("保存"), this);
    auto *closeButton = button(QStringLiteral("btnClose"), QStringLiteral("关闭"), this);
    // Copied into both button lambdas; it captures this to reach m_limits.
    auto tickEvery = [this](Qt::CheckState state) {
        for (int i = 0; i < m_limits->count(); ++i)
            m_limits->item(i)->setCheckState(state);
    };
    connect(tickAll, &QPushButton::clicked, this, [tickEvery] { tickEvery(Qt::Checked); });
    connect(untickAll, &QPushButton::clicked, this, [tickEvery] { tickEvery(Qt::Unchecked); });
    connect(saveButton, &QPushButton::clicked, this, &TFrmLimitGl::save);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(tickAll);
    buttons->addWidget(untickAll);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    buttons->addWidget(closeButton);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Key events go to KeyPreview::enterMovesFocus before the widgets see them.
    new KeyPreview(this, [this](QKeyEvent *event) { return KeyPreview::enterMovesFocus(this, event); });

    OperatorRecord record;
    // If load fails in mode Change, the dialog opens blank but m_id still names the operator.
    if (m_mode == OperatorRules::Change && OperatorRules::load(m_id, &record))
        fill(record);
    else
        clearInputs();
}

void TFrmLimitGl::fill(const OperatorRecord &record)
{
    m_name->setEditText(record.name);
    // Both boxes get the stored password, so they match when left untouched.
    m_password->setText(record.password);
    m_repetition->setText(record.password);
    m_remark->setPlainText(record.remark);
    m_disabled->setChecked(record.disabled);
    for (int i = 0; i < m_limits->count(); ++i) {
        QListWidgetItem *item = m_limits->item(i);
        // Case-insensitive: a stored name that differs from the item text only in letter case
        // still ticks the item.
        const bool granted = record.permissions.contains(item->text(), Qt::CaseInsensitive);
        item->setCheckState(granted ? Qt::Checked : Qt::Unchecked);
    }
    (record.areaFlag == 1 ? m_someAreas : m_allAreas)->setChecked(true);
    m_areaList->setText(record.areaList);
    // Needed because setChecked above does not emit idClicked.
    showAreaPanel();
}

void TFrmLimitGl::clearInputs()
{
    // Blanking uses the same path as loading, with a default-constructed record.
    fill(OperatorRecord());
    m_name->setFocus();
}

void TFrmLimitGl::showAreaPanel()
{
    m_areaPanel->setVisible(m_someAreas->isChecked());
}

OperatorRecord TFrmLimitGl::typed() const
{
    OperatorRecord record;
    record.id = m_id;
    // The edit text as typed, untrimmed; it need not be a listed name.
    record.name = m_name->currentText();
    record.password = m_password->text();
    record.remark = m_remark->toPlainText();
    record.disabled = m_disabled->isChecked();
    // Flag 1 for some areas, 0 otherwise; the list text is kept even when the flag is 0.
    record.areaFlag = m_someAreas->isChecked() ? 1 : 0;
    record.areaList = m_areaList->text();
    for (int i = 0; i < m_limits->count(); ++i) {
        if (m_limits->item(i)->checkState() == Qt::Checked)
            record.permissions << m_limits->item(i)->text();
    }
    return record;
}

bool TFrmLimitGl::save()
{
    OperatorRecord record = typed();
    // The record goes by pointer, so saved() below sends the name as OperatorRules::save left it.
    const OperatorRules::Verdict verdict =
        OperatorRules::save(OperatorRules::Mode(m_mode), &record, m_repetition->text());
    // The message is shown on success as well as on failure.
    if (!verdict.message.isEmpty())
        ShowMess(verdict.message, verdict.kind);
    if (!verdict.ok) {
        // verdict.focus is matched against the object names set in the constructor; with no match,
        // focus stays where it was.
        if (QWidget *target = findChild<QWidget *>(verdict.focus))
            target->setFocus();
        return false;
    }
    emit saved(record.name);
    // Adding mode stays open and blanks the inputs for the next operator; changing mode closes
    // with Accepted.
    if (m_mode == OperatorRules::New)
        clearInputs();
    else
        accept();
    return true;
}

void TFrmLimitGl::chooseAreas()
{
    TDLGselectXQname chooser(this);
    chooser.setWindowTitle(QStringLiteral("小区名称列表"));
    // The trimmed typed list preselects the chooser, and its return value replaces the field.
    m_areaList->setText(chooser.ChooseAreas(m_areaList->text().trimmed()));
}
