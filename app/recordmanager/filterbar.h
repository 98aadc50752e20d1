#pragma once

#include "app/recordmanager/windowdefs.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;
class TickDateEdit;
class TypingRefresh;

// The filter bar of a list window: "查询类型：" chooses the field searched
// (ComboBox1), "查询内容：" takes the text (Edit1) or, for fields whose values
// come from a code list, a choice of that list (ComboBox2); SpeedButton1
// refreshes. Any change of the value asks the window to refresh its list;
// typed text at once while refreshing is quick, else when the typing pauses.
// Choosing an item shows its value box and empties both, except a blank item
// (one without a column), which leaves them as they are. Tick items are tick
// boxes after the refresh button: a click refreshes, and the condition of
// the box's state joins the chosen item's. Date bounds stand before the
// refresh button; a change of either refreshes.
class FilterBar : public QWidget {
    Q_OBJECT
public:
    explicit FilterBar(const QList<FilterDef> &items, QWidget *parent = nullptr);

    // The condition of the chosen item with the trimmed value (nothing when
    // no item is chosen), then those of the tick boxes.
    void appendCondition(ClauseBuilder &clause) const;

    QComboBox *fieldSelector() const { return m_field; }
    QLineEdit *textBox() const { return m_text; }
    QComboBox *valueList() const { return m_values; }
    QCheckBox *tickBox(const QString &widgetName) const;
    TickDateEdit *dateBound(const QString &widgetName) const;
    // Places a widget first in the bar (a window's own switch).
    void addInFront(QWidget *widget);
    // The value box in use, trimmed.
    QString value() const;

signals:
    void refreshRequested();

private:
    void onFieldChanged(int index);

    const FilterDef *chosen() const;

    QList<FilterDef> m_items;
    QList<QPair<FilterDef, QCheckBox *>> m_ticks;
    QList<QPair<FilterDef, TickDateEdit *>> m_dates;
    QComboBox *m_field;
    QLineEdit *m_text;
    QComboBox *m_values;
    QToolButton *m_refresh;
    TypingRefresh *m_typing = nullptr;
};
