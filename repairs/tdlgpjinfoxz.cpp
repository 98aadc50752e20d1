/*
 * A picker dialog over a query model. RunQuery builds a statement from the category text, the
 * search text, the ids already chosen and the session area, then loads all its rows. chooseCurrent
 * emits the current row as a map, adds its id to the chosen set and reruns the query so that part
 * drops out. Typing, the query button and category changes all rerun the query.
 */
#include "repairs/tdlgpjinfoxz.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/recordmanager/typingrefresh.h"
#include "app/grid/gridconfig.h"
#include "app/grid/gridview.h"
#include "app/recordmanager/describe.h"
#include "repairs/rules/partqueries.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QVBoxLayout>

using describe::column;

TDLGpjInfoXZ::TDLGpjInfoXZ(const QSet<int> &chosen, QWidget *owner)
    : QDialog(owner), m_chosen(chosen), m_type(new QComboBox(this)), m_text(new QLineEdit(this)),
      m_query(new QPushButton(QStringLiteral("查询"), this)), m_grid(new GridView(this)),
      m_parts(new QSqlQueryModel(this)), m_ok(new QPushButton(QStringLiteral("确定"), this)),
      m_close(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("TDLGpjInfoXZ"));
    setWindowTitle(QStringLiteral("设备配件选择"));
    resize(820, 460);
    m_type->setObjectName(QStringLiteral("cbbType"));
    m_type->setEditable(true);
    m_type->setMinimumWidth(120);
    m_text->setObjectName(QStringLiteral("edtQryCode"));
    m_query->setObjectName(QStringLiteral("btnQuery"));
    m_ok->setObjectName(QStringLiteral("btnOK"));
    m_close->setObjectName(QStringLiteral("btnClose"));
    // Not auto default, so Enter in the search box does not press one of these buttons.
    for (QPushButton *b : {m_query, m_ok, m_close})
        b->setAutoDefault(false);
    dmData().FillCodeList(QStringLiteral("pjtype"), m_type);
    // Cleared after filling so the first query applies no category filter.
    m_type->setCurrentText(QString());

    m_grid->setObjectName(QStringLiteral("DBGridEh1"));
    m_grid->setGridKey(QStringLiteral("dlggoodxz"));
    m_grid->setColumns({column("F_code", "编号", 70), column("F_name", "名称", 120), column("F_type", "类别"),
                        column("F_spec", "规格"), column("F_unit", "单位", 50), column("F_address", "产地", 90),
                        column("F_price1", "预售单价"), column("F_amount", "库存数量"),
                        column("F_XQname", "小区名称", 90), column("F_mem", "备注", 140)});
    m_grid->setRecordSet(m_parts);
    // Its settings are saved from its menu; they are not loaded when it opens.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu only saves the grid's settings under its key.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addAction(QStringLiteral("保存当前设置"), this, [this] { SaveGridConfig(m_grid, m_grid->gridKey()); });
        menu.exec(m_grid->viewport()->mapToGlobal(at));
    });

    auto *filters = new QGridLayout;
    filters->addWidget(new QLabel(QStringLiteral("按类别过滤："), this), 0, 0);
    filters->addWidget(m_type, 0, 1);
    filters->addWidget(new QLabel(QStringLiteral("请输入配件的编号、名称或产地："), this), 0, 2);
    filters->addWidget(m_text, 0, 3);
    filters->addWidget(m_query, 0, 4);
    filters->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    auto *typing = new TypingRefresh(m_text, [this] { RunQuery(); }, this);
    connect(m_query, &QPushButton::clicked, typing, &TypingRefresh::now);
    connect(m_type, &QComboBox::currentTextChanged, typing, &TypingRefresh::now);
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &TDLGpjInfoXZ::chooseCurrent);
    connect(m_ok, &QPushButton::clicked, this, &TDLGpjInfoXZ::chooseCurrent);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
}

void TDLGpjInfoXZ::RunQuery()
{
    // The constructor runs no query, so the owner calls this before showing the dialog.
    const BoundStatement s = repairs::PartQueries::picker(m_type->currentText(), m_text->text(), m_chosen,
                                                          Session::current().areaScope(), dmData().ADOcnn());
    dmData().OpenQuery(m_parts, s.sql, s.binds);
    // The model fetches rows in batches; fetching them all lets the grid show and reach every
    // matching part.
    while (m_parts->canFetchMore())
        m_parts->fetchMore();
}

void TDLGpjInfoXZ::chooseCurrent()
{
    // With no current row there is nothing to choose.
    const int row = m_grid->currentRow();
    if (row < 0)
        return;
    QVariantMap part;
    // The grid row goes through recordRow to reach the model row it shows.
    const QSqlRecord record = m_parts->record(m_grid->recordRow(row));
    for (int i = 0; i < record.count(); ++i)
        part.insert(record.fieldName(i), record.value(i));
    const int id = record.value(QStringLiteral("F_ID")).toInt();
    // m_chosen is this dialog's own copy, so the owner's set is not changed; the id only keeps the
    // part off later queries.
    m_chosen.insert(id);
    // Emitted before RunQuery, while the row's values are still in the model; the rerun then drops
    // the part from the list.
    emit partChosen(part);
    RunQuery();
}
