/*
 * Wraps a kind selector, a read-only single-row table and a refresh button, and passes their
 * events on as the panel's signals. fill() rebuilds the rows with m_filling set, so cell changes
 * made by code do not emit rowClicked. With the all row, row 0 stands for no condition and
 * firstValueRow() skips it in every lookup.
 */
#include "app/recordmanager/valuelistpanel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

ValueListPanel::ValueListPanel(const QStringList &kinds, QWidget *parent)
    : QWidget(parent), m_kinds(new QComboBox(this)), m_list(new QTableWidget(0, 2, this)),
      m_refresh(new QPushButton(QStringLiteral("刷新列表"), this))
{
    setObjectName(QStringLiteral("pnlValueList"));
    m_kinds->setObjectName(QStringLiteral("cbbListType"));
    m_kinds->addItems(kinds);
    m_list->setObjectName(QStringLiteral("vleList"));
    m_refresh->setObjectName(QStringLiteral("Button1"));
    m_refresh->setAutoDefault(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setStretchLastSection(true);
    // Column 0 holds only the row number.
    m_list->setColumnWidth(0, 36);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_kinds);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_refresh);

    connect(m_kinds, &QComboBox::currentIndexChanged, this, &ValueListPanel::kindChanged);
    connect(m_refresh, &QPushButton::clicked, this, &ValueListPanel::refreshClicked);
    connect(m_list, &QTableWidget::currentCellChanged, this, [this] {
        if (!m_filling)
            emit rowClicked();
    });
}

int ValueListPanel::kind() const
{
    // With no kinds currentIndex is -1, so it is clamped to 0.
    return qMax(0, m_kinds->currentIndex());
}

void ValueListPanel::fill(const QStringList &values, const QString &title, const std::function<void()> &runAfterAll)
{
    // Without the all row the values are numbered from 1 and the first is made current silently;
    // runAfterAll runs once all rows are in.
    if (!m_allRow) {
        m_filling = true;
        m_list->setRowCount(0);
        m_list->setHorizontalHeaderLabels({QString(), title});
        m_list->setRowCount(int(values.size()));
        for (int i = 0; i < values.size(); ++i) {
            m_list->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
            m_list->setItem(i, 1, new QTableWidgetItem(values.at(i)));
        }
        // An empty list leaves no current row, so selectedValue() gives nothing.
        if (!values.isEmpty())
            m_list->setCurrentCell(0, 1);
        m_filling = false;
        if (runAfterAll)
            runAfterAll();
        return;
    }
    m_filling = true;
    m_list->setRowCount(0);
    // While runAfterAll runs, the list holds only the current all row, so the window refreshes
    // with no value condition before the values are added.
    m_list->setRowCount(1);
    m_list->setItem(0, 0, new QTableWidgetItem(QStringLiteral("0")));
    m_list->setItem(0, 1, new QTableWidgetItem(QStringLiteral("全部")));
    m_list->setCurrentCell(0, 1);
    m_filling = false;
    if (runAfterAll)
        runAfterAll();
    m_filling = true;
    m_list->setHorizontalHeaderLabels({QString(), title});
    // The values are inserted below row 0 and numbered 1 to N; for example, two values give the
    // rows 0 全部, 1 and 2.
    for (int i = 0; i < values.size(); ++i) {
        m_list->insertRow(i + 1);
        m_list->setItem(i + 1, 0, new QTableWidgetItem(QString::number(i + 1)));
        m_list->setItem(i + 1, 1, new QTableWidgetItem(values.at(i)));
    }
    m_filling = false;
}

std::optional<QString> ValueListPanel::selectedValue() const
{
    const int row = m_list->currentRow();
    // Both the all row and no current row (-1) give nothing.
    if (row < firstValueRow() || !m_list->item(row, 1))
        return std::nullopt;
    return m_list->item(row, 1)->text();
}

QStringList ValueListPanel::values() const
{
    QStringList out;
    for (int row = firstValueRow(); row < m_list->rowCount(); ++row)
        out << m_list->item(row, 1)->text();
    return out;
}

bool ValueListPanel::selectValue(const QString &value)
{
    for (int row = firstValueRow(); row < m_list->rowCount(); ++row) {
        if (m_list->item(row, 1)->text() == value) {
            m_list->setCurrentCell(row, 1);
            return true;
        }
    }
    return false;
}
