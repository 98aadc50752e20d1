#pragma once

#include <QDialog>
#include <QSet>
#include <QVariantMap>

class GridView;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSqlQueryModel;

// The parts picker "设备配件选择" of the repair edit window: it stays open
// while the user adds one part after another, and a part added leaves the
// list. Parts are told apart by their row, so a part of another area with
// the same code is still offered.
class TDLGpjInfoXZ : public QDialog {
    Q_OBJECT
public:
    // chosen: the F_IDs of the parts the repair has already.
    TDLGpjInfoXZ(const QSet<int> &chosen, QWidget *owner = nullptr);

    void RunQuery();
    // "确定" or a double click: hands the current part over and takes it off the list.
    void chooseCurrent();
    GridView *grid() const { return m_grid; }

signals:
    // The values of the part's row (T_PJinfo), by column name.
    void partChosen(const QVariantMap &part);

private:
    QSet<int> m_chosen;
    QComboBox *m_type;
    QLineEdit *m_text;
    QPushButton *m_query;
    GridView *m_grid;
    QSqlQueryModel *m_parts;
    QPushButton *m_ok;
    QPushButton *m_close;
};
