/*
 * Adds to the data services the client's parts that need widgets: drop-down lists filled from
 * query results, the daily backup and the folder picker. dmData returns the current data services
 * when they are a TdmData, else one TdmData kept for the whole run.
 */
#include "app/datamodule.h"

#include "app/autobackup.h"
#include "app/folderpicker.h"

#include <QComboBox>
#include <QSqlQuery>

TdmData::TdmData(QObject *parent) : DataServices(parent) {}

TdmData &dmData()
{
    // qobject_cast gives null when the current services are absent or not a TdmData.
    if (auto *data = qobject_cast<TdmData *>(DataServices::current()))
        return *data;
    // Lives until the program ends; start-up normally creates the module first.
    static TdmData *fallback = new TdmData;
    return *fallback;
}

void TdmData::FillCombo(const QString &sql, const QVariantMap &binds, QComboBox *combo)
{
    QSqlQuery query;
    if (!ExecuteRead(query, sql, binds)) {
        report(QStringLiteral("操作失败，请检查数据连接... "), query, sql);
        return;
    }
    QStringList items;
    while (query.next()) {
        const QString text = query.value(0).toString();
        if (!text.trimmed().isEmpty())
            items << text;
    }
    const QString current = combo->currentText();
    // Without the blocker, clear and addItems would send change signals while the list is being
    // rebuilt.
    const QSignalBlocker blocker(combo);
    combo->clear();
    combo->addItems(items);
    if (combo->isEditable())
        combo->setEditText(current);
    else
        combo->setCurrentIndex(current.isEmpty() ? -1 : combo->findText(current));
}

void TdmData::FillCodeList(const QString &category, QComboBox *combo)
{
    FillCombo(QStringLiteral("select F_name from t_code where F_type = :type order by F_ID"),
              {{QStringLiteral(":type"), category}}, combo);
}

void TdmData::RunAutoBackup(const QDate &today)
{
    AutoBackup::run(*this, today);
}

QString TdmData::ShowFolderPicker(const QString &startFolder, QWidget *parent)
{
    return TDlgSelectPath::pick(startFolder, parent);
}
