/*
 * A house chooser that stays open while houses are added one at a time to a caller's list. The
 * caller passes the ids of the houses already listed, plus a callback. RunQuery lists houses by
 * the occupied, area and building filters, leaving out those ids. addCurrent hands the current
 * house to the callback, adds its id to the set and reruns the query, so the house drops out of
 * the list. Typing in the building box refreshes through TypingRefresh, while the query button and
 * area changes ask it to refresh now.
 */
#include "fees/sharedmeters/tdlggtcltxz.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/recordmanager/typingrefresh.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/keypreview.h"
#include "fees/rules/sharedmeters.h"
#include "fees/sharedmeters/areachoices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QVBoxLayout>

namespace {

GridColumn column(const char *field, const char *caption, int width)
{
    GridColumn c;
    c.fieldName = QString::fromLatin1(field);
    c.caption = QString::fromUtf8(caption);
    c.width = width;
    return c;
}

// The area box fills itself when it gets the focus, as the edit windows' do.
class AreaBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // The choices are refilled each time the box gains focus. The signal blocker stops the refill
    // from emitting currentTextChanged, which would otherwise rerun the house query.
    void focusInEvent(QFocusEvent *event) override
    {
        const QSignalBlocker quiet(this);
        fillAreaChoices(this);
        QComboBox::focusInEvent(event);
    }
};

}  // namespace

// m_listed is a copy of the given set. Houses added here grow the copy, and listed() reports it.
TDLGgtcltXZ::TDLGgtcltXZ(const QSet<int> &listed, AddHouse add, QWidget *owner)
    : QDialog(owner), m_listed(listed), m_add(std::move(add)),
      m_occupied(new QCheckBox(QStringLiteral("只显示有住户房间"), this)), m_area(new AreaBox(this)),
      m_building(new QLineEdit(this)), m_query(new QPushButton(QStringLiteral("查询"), this)),
      m_grid(new GridView(this)), m_houses(new QSqlQueryModel(this))
{
    setObjectName(QStringLiteral("TDLGgtcltXZ"));
    setWindowTitle(QStringLiteral("房屋信息选择"));
    resize(640, 460);
    m_occupied->setObjectName(QStringLiteral("CheckBox1"));
    m_area->setObjectName(QStringLiteral("cbbXQname"));
    m_area->setEditable(true);
    m_area->setMinimumWidth(140);
    m_building->setObjectName(QStringLiteral("edtLDcode"));
    m_building->setMaximumWidth(80);
    m_query->setObjectName(QStringLiteral("btnQuery"));
    m_query->setAutoDefault(false);
    m_grid->setColumns({column("F_curStatus", "房屋状态", 70), column("F_XQname", "小区名称", 110),
                        column("F_LDcode", "楼幢", 50), column("F_code", "房间编号", 70),
                        column("F_FZname", "业主姓名", 90), column("F_DYcode", "单元", 50)});
    m_grid->setRecordSet(m_houses);

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_occupied);
    filters->addSpacing(8);
    filters->addWidget(new QLabel(QStringLiteral("小区名称"), this));
    filters->addWidget(m_area);
    filters->addWidget(new QLabel(QStringLiteral("楼幢号"), this));
    filters->addWidget(m_building);
    filters->addWidget(m_query);
    filters->addStretch();

    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("btnOK"));
    auto *close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    // Neither button is auto-default, so Enter is handled by the key preview rather than pressing
    // 确定.
    for (QPushButton *b : {ok, close})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(new QLabel(QStringLiteral("双击房屋即加入分摊用户列表"), this));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(close);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    // The building box drives this refresher. The query button and area changes call its now(), so
    // those refresh without waiting.
    auto *typing = new TypingRefresh(m_building, [this] { RunQuery(); }, this);
    connect(m_query, &QPushButton::clicked, typing, &TypingRefresh::now);
    connect(m_area, &QComboBox::currentTextChanged, typing, &TypingRefresh::now);
    // A double click adds the house and leaves the dialog open for further choices.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TDLGgtcltXZ::addCurrent);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the grid closes the chooser; elsewhere it moves on.
    new KeyPreview(this, [this](QKeyEvent *event) {
        if (!KeyPreview::isEnter(event))
            return false;
        // Enter in the grid only closes the dialog. It does not add the current house; adding is
        // done by a double click.
        if (focusWidget() == m_grid) {
            accept();
            return true;
        }
        return KeyPreview::enterMovesFocus(this, event);
    });
    // The houses are listed once on opening.
    RunQuery();
}

void TDLGgtcltXZ::RunQuery()
{
    fees::SharedMeters::HouseFilter filter;
    filter.occupiedOnly = m_occupied->isChecked();
    filter.area = m_area->currentText();
    filter.building = m_building->text();
    // m_listed is passed on every run. Because it grows with each added house, each rerun also
    // leaves out houses added in this dialog.
    const BoundStatement s =
        fees::SharedMeters::houseOffer(dmData().ADOcnn(), filter, m_listed, Session::current().areaScope());
    dmData().OpenQuery(m_houses, s.sql, s.binds);
}

QVariantMap TDLGgtcltXZ::currentHouse() const
{
    QVariantMap house;
    const int row = m_grid->currentRow();
    if (row < 0)
        return house;
    // Only these seven fields are copied, whatever else the query returns. F_ID is the key that
    // m_listed and the callback's caller go by.
    for (const char *field : {"F_ID", "F_curStatus", "F_XQname", "F_LDcode", "F_DYcode", "F_code", "F_FZname"})
        house.insert(QString::fromLatin1(field), m_grid->value(row, QString::fromLatin1(field)));
    return house;
}

void TDLGgtcltXZ::addCurrent()
{
    const QVariantMap house = currentHouse();
    // Without a current row nothing is added, and the list is not reread.
    if (house.isEmpty())
        return;
    const int row = m_grid->currentRow();
    // The house after it stays current once the list is read again without it.
    const QVariant next = row + 1 < m_grid->rowCount() ? m_grid->value(row + 1, QStringLiteral("F_ID")) : QVariant();
    // The callback runs first; then the id joins m_listed so that the rerun below leaves the house
    // out.
    m_add(house);
    m_listed.insert(house.value(QStringLiteral("F_ID")).toInt());
    RunQuery();
    // When the added house was the last row, or its follower is no longer offered, the last row
    // becomes current instead.
    const int nextRow = next.isNull() ? -1 : m_grid->findRow(QStringLiteral("F_ID"), next);
    if (nextRow >= 0)
        m_grid->setCurrentRow(nextRow);
    else if (m_grid->rowCount() > 0)
        m_grid->setCurrentRow(m_grid->rowCount() - 1);
}
