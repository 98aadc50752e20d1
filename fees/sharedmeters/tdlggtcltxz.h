#pragma once

#include <QDialog>
#include <QSet>
#include <QVariantMap>

#include <functional>

class GridView;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;

// "房屋信息选择": the houses a shared meter's edit window adds to its list of
// households. A double click adds the house and the dialog stays open for
// more; a house already listed is not offered again. Listed houses are told
// apart by the house, not by the room code, which repeats in every building.
class TDLGgtcltXZ : public QDialog {
    Q_OBJECT
public:
    // add receives the chosen house's row (F_ID, F_code, F_XQname, F_LDcode, F_FZname ...).
    using AddHouse = std::function<void(const QVariantMap &house)>;
    TDLGgtcltXZ(const QSet<int> &listed, AddHouse add, QWidget *owner = nullptr);

    // Lists the houses not yet listed, by the filters.
    void RunQuery();
    // Adds the current house and moves on to the next one.
    void addCurrent();

    GridView *grid() const { return m_grid; }
    QSet<int> listed() const { return m_listed; }

private:
    QVariantMap currentHouse() const;

    QSet<int> m_listed;
    AddHouse m_add;
    QCheckBox *m_occupied;
    QComboBox *m_area;
    QLineEdit *m_building;
    QPushButton *m_query;
    GridView *m_grid;
    QSqlQueryModel *m_houses;
};
