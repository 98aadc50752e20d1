/*
 * A modal chooser for a shared meter: the left grid lists the meters within the session's area
 * scope, and the right grid lists the households of the current meter, narrowed by the area and
 * building filters. RunQuery reloads the meters and then the households. showHouseholds rereads
 * the households whenever the current meter, the area text or the building text changes. Once the
 * dialog is accepted, the caller reads meter() and households(), and both are taken from what the
 * grids hold at that moment.
 */
#include "fees/sharedmeters/tdlggtbxz.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/keypreview.h"
#include "fees/rules/sharedmeters.h"
#include "fees/sharedmeters/areachoices.h"
#include "fees/sharedmeters/sharedmeterlists.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// Builds a map from every column of the grid's record model, whether the grid shows that column or
// not. Each value is keyed by its column's horizontal header text and read back by that name. A
// negative row, meaning no current row, gives an empty map.
QVariantMap rowOf(const GridView *grid, int row)
{
    QVariantMap values;
    if (row < 0)
        return values;
    const QAbstractItemModel *model = grid->records();
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString field = model->headerData(c, Qt::Horizontal).toString();
        values.insert(field, grid->value(row, field));
    }
    return values;
}

}  // namespace

TDLGgtbXZ::TDLGgtbXZ(QWidget *owner)
    : QDialog(owner), m_area(new QComboBox(this)), m_building(new QLineEdit(this)), m_meterGrid(new GridView(this)),
      m_householdGrid(new GridView(this)), m_meters(new QSqlQueryModel(this)), m_households(new QSqlQueryModel(this))
{
    setObjectName(QStringLiteral("TDLGgtbXZ"));
    setWindowTitle(QStringLiteral("公摊表选择"));
    resize(820, 460);
    m_area->setObjectName(QStringLiteral("cbbXQname"));
    m_area->setEditable(true);
    m_area->setMinimumWidth(140);
    m_building->setObjectName(QStringLiteral("edtLDcode"));
    m_building->setMaximumWidth(80);
    fillAreaChoices(m_area);
    // The area text is cleared after the choices are filled, so the household filter starts with
    // no area.
    m_area->setCurrentText(QString());

    m_meterGrid->setObjectName(QStringLiteral("DBGridEh1"));
    // Only the first three meter columns are shown (code, name, fee item). The reading and the
    // other fields stay in the record set for meter().
    GridColumns meterColumns = SharedMeterLists::meterColumns().mid(0, 3);
    m_meterGrid->setColumns(meterColumns);
    m_meterGrid->setRecordSet(m_meters);
    m_householdGrid->setObjectName(QStringLiteral("DBGridEh2"));
    m_householdGrid->setColumns(SharedMeterLists::householdColumns());
    m_householdGrid->setRecordSet(m_households);

    auto *query = new QPushButton(QStringLiteral("查询"), this);
    query->setObjectName(QStringLiteral("btnQuery"));
    auto *filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("小区名称"), this));
    filters->addWidget(m_area);
    filters->addWidget(new QLabel(QStringLiteral("楼幢号"), this));
    filters->addWidget(m_building);
    filters->addWidget(query);
    filters->addStretch();

    auto *splitter = new QSplitter(this);
    splitter->addWidget(m_meterGrid);
    splitter->addWidget(m_householdGrid);
    splitter->setSizes({330, 490});

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);
    // No button is auto-default, so Enter reaches the key preview below instead of pressing a
    // button.
    for (QPushButton *b : {query, ok, close})
        b->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(splitter, 1);
    layout->addLayout(buttons);

    connect(query, &QPushButton::clicked, this, &TDLGgtbXZ::RunQuery);
    // Each change of area text, building text or current meter reruns the household query straight
    // away.
    connect(m_area, &QComboBox::currentTextChanged, this, &TDLGgtbXZ::showHouseholds);
    connect(m_building, &QLineEdit::textChanged, this, &TDLGgtbXZ::showHouseholds);
    connect(m_meterGrid, &GridView::currentRowChanged, this, &TDLGgtbXZ::showHouseholds);
    connect(m_meterGrid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter on a meter chooses it; elsewhere it moves on.
    new KeyPreview(this, [this](QKeyEvent *event) {
        if (!KeyPreview::isEnter(event))
            return false;
        // Enter accepts only while the meter grid has focus; anywhere else it moves focus on.
        if (focusWidget() == m_meterGrid) {
            accept();
            return true;
        }
        return KeyPreview::enterMovesFocus(this, event);
    });
    // The meters are read once on opening, so the dialog shows them, and the first meter's
    // households, without a click on 查询.
    RunQuery();
}

void TDLGgtbXZ::RunQuery()
{
    const BoundStatement s = fees::SharedMeters::meterList(Session::current().areaScope());
    dmData().OpenQuery(m_meters, s.sql, s.binds);
    // Selecting the first row gives the household query a meter. With no meters, the current row
    // is left as it is.
    if (m_meterGrid->rowCount() > 0)
        m_meterGrid->setCurrentRow(0);
    // Called directly as well, so the households are reread even when the current row does not
    // change, for example when no meters are listed.
    showHouseholds();
}

void TDLGgtbXZ::showHouseholds()
{
    // With no current meter the code is empty. What meterHouseholds then selects is decided there.
    const QString code = m_meterGrid->currentRow() >= 0 ? m_meterGrid->currentValue(QStringLiteral("F_code")).toString()
                                                        : QString();
    // The area and building filters are passed exactly as typed, without trimming.
    const BoundStatement s = fees::SharedMeters::meterHouseholds(code, m_area->currentText(), m_building->text());
    dmData().OpenQuery(m_households, s.sql, s.binds);
}

QVariantMap TDLGgtbXZ::meter() const
{
    // Empty when the meter grid has no current row.
    return rowOf(m_meterGrid, m_meterGrid->currentRow());
}

QList<QVariantMap> TDLGgtbXZ::households() const
{
    QList<QVariantMap> rows;
    // Every household row the grid lists, in grid order, so the area and building filters decide
    // which households the caller receives.
    for (int r = 0; r < m_householdGrid->rowCount(); ++r)
        rows << rowOf(m_householdGrid, r);
    return rows;
}
