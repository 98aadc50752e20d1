#pragma once

#include "app/rules/pendingbatch.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

// The code lists of t_code as the options window shows them, one tab per
// list, and the loading and writing of one list as a pending batch.
class CodeLists {
public:
    struct Tab {
        QString caption;   // "楼层结构"
        QString name;      // "tlcjiegou"; the type key is the name without its first letter
        QString typeKey() const { return name.mid(1); }
    };

    static const QList<Tab> &tabs();

    // Loads the entries of one type into the batch (F_ID, F_type, F_name).
    static bool load(QSqlDatabase db, const QString &typeKey, PendingBatch *batch, QString *error = nullptr);
    // Gives every row the type key (new rows get their type) and writes the
    // batch in one transaction.
    static PendingBatch::WriteResult save(QSqlDatabase db, const QString &typeKey, PendingBatch *batch);
};
