/*
 * Shows one check box for each group that DataClearing::groups() lists, four to a row, with
 * buttons that tick all, untick all, confirm or close. Confirming asks a single question, gathers
 * the positions of the ticked boxes and hands them, with the connection and current operator from
 * dataServices(), to DataClearing::clear. A failure is logged with its detail while the operator
 * sees only a general message; a success is announced. Box positions stand for group positions, so
 * the boxes must stay in the order groups() returns.
 */
#include "maintenance/tfrmdataclear.h"

#include "app/rules/dataservices.h"
#include "app/rules/messages.h"
#include "maintenance/rules/dataclearing.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// autoDefault is off, so pressing Enter in the dialog does not click whichever of these buttons
// has focus.
QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

TFrmDataClear::TFrmDataClear(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFrmDataClear"));
    setWindowTitle(QStringLiteral("数据清理"));

    auto *groupBox = new QGroupBox(this);
    auto *grid = new QGridLayout(groupBox);
    const QList<DataClearing::Group> &groups = DataClearing::groups();
    for (int i = 0; i < groups.size(); ++i) {
        auto *box = new QCheckBox(groups.at(i).caption, groupBox);
        // Names count from one: the first group's box is cbGroup1.
        box->setObjectName(QStringLiteral("cbGroup%1").arg(i + 1));
        // Four boxes to a grid row, e.g. group index 5 lands on row 1, column 1.
        grid->addWidget(box, i / 4, i % 4);
        // m_boxes keeps the order of groups(), which clearTicked relies on when it passes box
        // indices as group indices.
        m_boxes << box;
    }
    auto *hint = new QLabel(QStringLiteral("    清理掉不需要的数据，及测试数据，数据被清理将不能恢复，请做好备份"), this);
    hint->setObjectName(QStringLiteral("lblHint"));
    hint->setStyleSheet(QStringLiteral("color: #b00000;"));

    auto *all = button(QStringLiteral("btnAll"), QStringLiteral("全选"), this);
    auto *none = button(QStringLiteral("btnNone"), QStringLiteral("全清"), this);
    auto *ok = button(QStringLiteral("btnOk"), QStringLiteral("确定"), this);
    auto *close = button(QStringLiteral("btnClose"), QStringLiteral("关闭"), this);
    connect(all, &QPushButton::clicked, this, [this] { tickAll(true); });
    connect(none, &QPushButton::clicked, this, [this] { tickAll(false); });
    connect(ok, &QPushButton::clicked, this, &TFrmDataClear::clearTicked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(all);
    buttons->addWidget(none);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(groupBox);
    layout->addWidget(hint);
    layout->addLayout(buttons);
}

void TFrmDataClear::tickAll(bool ticked)
{
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setChecked(ticked);
}

bool TFrmDataClear::clearTicked()
{
    // Nothing is touched unless the operator answers Yes; any other answer returns false.
    if (ShowMess(QStringLiteral("数据清理，将删除所有列表框所选中的所有数据表的数据，\n"
                                "建议您在清理之前，备份当前数据，真的要清除当前数据吗？"),
                 MessQuestion)
        != AnswerYes)
        return false;
    QList<int> chosen;
    for (int i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes.at(i)->isChecked())
            chosen << i;
    }
    QString error;
    // The error text filled in by clear goes only to the log; the operator is told to check the
    // connection.
    if (!DataClearing::clear(dataServices().ADOcnn(), chosen, &error, dataServices().CurrentOperator())) {
        qWarning().noquote() << "data clearing failed:" << error;
        ShowMess(QStringLiteral("操作失败，请检查连接..."), MessError);
        return false;
    }
    ShowMess(QStringLiteral("数据清理成功！"), MessInformation);
    return true;
}
