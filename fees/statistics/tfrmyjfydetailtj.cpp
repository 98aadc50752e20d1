/*
 * Adds to the detail statistics window a row with a three-way choice: everything, a minimum total
 * in yuan, or a deadline a number of days back. Changing the choice resets both boxes and shows
 * only the one that belongs to it. Before the query step, addStepValues turns the choice into a
 * minTotal or dueBy value, which the definition's query step reads.
 */
#include "fees/statistics/tfrmyjfydetailtj.h"

#include "fees/statistics/feestatisticsdefs.h"

#include <QComboBox>
#include <QDate>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

// The values follow the order of the combo box items, so a current index can be compared with them
// directly.
enum Choice { Everything, TotalAtLeast, DeadlineDaysBack };

}  // namespace

TfrmYJFYdetailTJ::TfrmYJFYdetailTJ(QWidget *parent)
    : StatisticsWindow(FeeStatisticsDefs::detail(), parent)
{
    auto *box = new QWidget(this);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_choice = new QComboBox(box);
    m_choice->setObjectName(QStringLiteral("cbbChoice"));
    m_choice->addItems({QStringLiteral("所有应交费用"), QStringLiteral("应交费用超过"), QStringLiteral("交费期限超过")});
    m_amount = new QDoubleSpinBox(box);
    m_amount->setObjectName(QStringLiteral("edtAmount"));
    m_amount->setRange(0, 1e9);
    m_amount->setDecimals(2);
    m_amountUnit = new QLabel(QStringLiteral("元"), box);
    m_days = new QSpinBox(box);
    m_days->setObjectName(QStringLiteral("edtDays"));
    m_days->setRange(0, 36500);
    m_daysUnit = new QLabel(QStringLiteral("天"), box);
    for (QWidget *w : {static_cast<QWidget *>(m_choice), static_cast<QWidget *>(m_amount),
                       static_cast<QWidget *>(m_amountUnit), static_cast<QWidget *>(m_days),
                       static_cast<QWidget *>(m_daysUnit)})
        row->addWidget(w);
    row->addStretch();
    // The row is added as a criterion widget with no label widget.
    addCriterionWidget(nullptr, box);
    connect(m_choice, &QComboBox::currentIndexChanged, this, &TfrmYJFYdetailTJ::showChoice);
    showChoice(Everything);
}

TfrmYJFYdetailTJ::~TfrmYJFYdetailTJ() = default;

void TfrmYJFYdetailTJ::showChoice(int choice)
{
    // The box shown starts again from 0.
    m_amount->setValue(0);
    m_days->setValue(0);
    m_amount->setVisible(choice == TotalAtLeast);
    m_amountUnit->setVisible(choice == TotalAtLeast);
    m_days->setVisible(choice == DeadlineDaysBack);
    m_daysUnit->setVisible(choice == DeadlineDaysBack);
}

void TfrmYJFYdetailTJ::addStepValues(QVariantMap &values) const
{
    StatisticsWindow::addStepValues(values);
    // With 30 days, dueBy is today minus 30 days. Everything adds neither value, leaving only the
    // filters.
    if (m_choice->currentIndex() == TotalAtLeast)
        values.insert(QStringLiteral("minTotal"), m_amount->value());
    else if (m_choice->currentIndex() == DeadlineDaysBack)
        values.insert(QStringLiteral("dueBy"), QDate::currentDate().addDays(-m_days->value()));
}
