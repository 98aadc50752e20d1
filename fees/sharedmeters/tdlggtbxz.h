#pragma once

#include <QDialog>
#include <QList>
#include <QVariantMap>

class GridView;
class QComboBox;
class QLineEdit;
class QSqlQueryModel;

// "公摊表选择": the shared meter a shared-fee record reads, shown with its
// households; the area and building filters narrow the households that the
// record's shares are made for.
class TDLGgtbXZ : public QDialog {
    Q_OBJECT
public:
    explicit TDLGgtbXZ(QWidget *owner = nullptr);

    // Lists the meters again, and the households of the current one.
    void RunQuery();
    void showHouseholds();

    // The chosen meter's row (F_code, F_name, F_type, F_amount ...); empty without one.
    QVariantMap meter() const;
    // Its households as listed, in the listed order.
    QList<QVariantMap> households() const;

    GridView *meterGrid() const { return m_meterGrid; }
    GridView *householdGrid() const { return m_householdGrid; }

private:
    QComboBox *m_area;
    QLineEdit *m_building;
    GridView *m_meterGrid;
    GridView *m_householdGrid;
    QSqlQueryModel *m_meters;
    QSqlQueryModel *m_households;
};
