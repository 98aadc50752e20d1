/*
 * Builds a list window's filter bar from FilterDef items and turns its state into query
 * conditions. Date-bound items become tick-date edits, tick items become check boxes, and the rest
 * fill the field selector. The selector's choice switches between a free-text box and a drop-down
 * of values. Every change reaches refreshRequested through one TypingRefresh on the text box.
 * appendCondition adds the chosen field's match, each ticked date bound and each tick box's
 * statement to a ClauseBuilder.
 */
#include "app/recordmanager/filterbar.h"

#include "app/datamodule.h"
#include "app/recordmanager/inputs/tickdateedit.h"
#include "app/recordmanager/typingrefresh.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QToolButton>

FilterBar::FilterBar(const QList<FilterDef> &items, QWidget *parent)
    : QWidget(parent), m_field(new QComboBox(this)), m_text(new QLineEdit(this)),
      m_values(new QComboBox(this)), m_refresh(new QToolButton(this))
{
    setObjectName(QStringLiteral("pnlFilter"));
    // Typing in the text box goes through TypingRefresh, while the other widgets call its now slot
    // to refresh at once.
    m_typing = new TypingRefresh(m_text, [this] { emit refreshRequested(); }, this);
    m_field->setObjectName(QStringLiteral("ComboBox1"));
    m_text->setObjectName(QStringLiteral("Edit1"));
    m_values->setObjectName(QStringLiteral("ComboBox2"));
    m_refresh->setObjectName(QStringLiteral("SpeedButton1"));
    m_refresh->setText(QStringLiteral("查询"));
    m_refresh->setToolTip(QStringLiteral("刷新"));

    const QDate today = QDate::currentDate();
    for (const FilterDef &item : items) {
        if (item.isDateBound()) {
            auto *date = new TickDateEdit(this);
            date->setObjectName(item.widgetName);
            date->tickBox()->setText(item.caption);
            // A lower bound starts on the first day of the current month and an upper bound on
            // today; for example, on the 17th of a month the lower bound shows the 1st of that
            // month. Whether each starts ticked comes from tickedAtStart.
            date->set(item.kind == FilterDef::DateFrom ? QDate(today.year(), today.month(), 1) : today,
                      item.tickedAtStart);
            connect(date, &TickDateEdit::changed, m_typing, &TypingRefresh::now);
            m_dates.append({item, date});
            continue;
        }
        if (item.isTick()) {
            auto *tick = new QCheckBox(item.caption, this);
            tick->setObjectName(item.widgetName);
            connect(tick, &QCheckBox::clicked, m_typing, &TypingRefresh::now);
            m_ticks.append({item, tick});
            continue;
        }
        // m_items holds only the selector's items, in the same order, so a selector index maps
        // straight onto it.
        m_items.append(item);
        m_field->addItem(item.caption);
    }
    // Nothing is chosen at the start, so chosen returns null and no field condition is added.
    m_field->setCurrentIndex(-1);
    m_field->setMinimumWidth(100);
    m_text->setMinimumWidth(160);
    m_values->setMinimumWidth(160);
    // The text box shows until an item that uses the drop-down is chosen.
    m_values->hide();

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(QStringLiteral("查询类型："), this));
    layout->addWidget(m_field);
    layout->addSpacing(12);
    layout->addWidget(new QLabel(QStringLiteral("查询内容："), this));
    layout->addWidget(m_text);
    layout->addWidget(m_values);
    for (const auto &date : std::as_const(m_dates))
        layout->addWidget(date.second);
    layout->addWidget(m_refresh);
    for (const auto &tick : std::as_const(m_ticks))
        layout->addWidget(tick.second);
    layout->addStretch();

    connect(m_field, &QComboBox::currentIndexChanged, this, &FilterBar::onFieldChanged);
    connect(m_values, &QComboBox::currentTextChanged, m_typing, &TypingRefresh::now);
    connect(m_refresh, &QToolButton::clicked, m_typing, &TypingRefresh::now);
}

const FilterDef *FilterBar::chosen() const
{
    const int index = m_field->currentIndex();
    // Index -1 (nothing chosen) or an index out of range gives null.
    return index >= 0 && index < m_items.size() ? &m_items.at(index) : nullptr;
}

TickDateEdit *FilterBar::dateBound(const QString &widgetName) const
{
    // Looked up by objectName. The first match wins, and the result is null when none matches.
    for (const auto &date : m_dates)
        if (date.first.widgetName == widgetName)
            return date.second;
    return nullptr;
}

QCheckBox *FilterBar::tickBox(const QString &widgetName) const
{
    for (const auto &tick : m_ticks)
        if (tick.first.widgetName == widgetName)
            return tick.second;
    return nullptr;
}

void FilterBar::addInFront(QWidget *widget)
{
    // Only inserts when the bar's layout is the horizontal row the constructor set up.
    if (auto *row = qobject_cast<QHBoxLayout *>(layout()))
        row->insertWidget(0, widget);
}

void FilterBar::onFieldChanged(int index)
{
    Q_UNUSED(index)
    const FilterDef *item = chosen();
    // A blank item (no column) adds no condition and leaves both boxes as they are.
    if (item && item->isBlank())
        return;
    const bool fromList = item && item->usesDropDown();
    if (fromList) {
        // The blocker keeps the refill from emitting currentTextChanged, so refilling the list
        // triggers no refresh.
        const QSignalBlocker block(m_values);
        if (!item->codeList.isEmpty()) {
            dmData().FillCodeList(item->codeList, m_values);
        } else {
            m_values->clear();
            m_values->addItems(item->fixedItems);
        }
    }
    m_values->setVisible(fromList);
    m_text->setVisible(!fromList);
    // Emptying the boxes refreshes the list when they held a value.
    m_text->clear();
    // Index -1 leaves the drop-down showing no value.
    m_values->setCurrentIndex(-1);
}

QString FilterBar::value() const
{
    const FilterDef *item = chosen();
    const bool fromList = item && item->usesDropDown();
    // The value is read from whichever box the chosen item uses, trimmed. With nothing chosen it
    // comes from the text box.
    return (fromList ? m_values->currentText() : m_text->text()).trimmed();
}

void FilterBar::appendCondition(ClauseBuilder &clause) const
{
    const FilterDef *item = chosen();
    // The value goes to addLike even when it is empty.
    if (item && !item->isBlank())
        clause.addLike(item->column, item->match, value());
    for (const auto &date : m_dates) {
        // Unticked date bounds add nothing.
        if (!date.second->isTicked())
            continue;
        if (date.first.kind == FilterDef::DateFrom)
            clause.addDateFrom(date.first.column, date.second->date());
        else
            clause.addDateTo(date.first.column, date.second->date());
    }
    for (const auto &tick : m_ticks) {
        // Each tick box adds its ticked or its unticked statement, so an unticked box can narrow
        // the list too. An empty statement adds nothing.
        const BoundStatement &condition = tick.second->isChecked() ? tick.first.whenTicked : tick.first.whenUnticked;
        if (!condition.sql.isEmpty())
            clause.addCondition(condition.sql, condition.binds);
    }
}
