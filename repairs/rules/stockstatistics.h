#pragma once

#include "db/boundstatement.h"

#include <QSqlDatabase>
#include <QString>

namespace repairs {

// The stock statistics: for every part its stock and stock value, the
// quantities received, returned and used in repairs, the value of the parts
// used at list price and the ratio of charged to list price. The figures are
// collected per part row (code and residential area), never per code alone,
// in this connection's own scratch table tempDepot by a few set-based
// statements.
class StockStatistics {
public:
    // Fills tempDepot for the parts that meet condition (" and ..." on the
    // columns of T_PJinfo, with its values), inside the caller's transaction.
    static bool build(QSqlDatabase db, const BoundStatement &condition, QString *error);
    // The rows of the statistics, one per part, after build().
    static QString resultSelect();
    static QString resultOrder() { return QStringLiteral("order by g.F_code, g.F_XQname"); }

    // The journal rows of part p (alias p): same code, same area.
    static QString journalOfPart(QSqlDatabase db, const QString &journalAlias, const QString &partAlias);
    // The parts rows of repairs with the part they used, as
    // "select F_PJid, F_amount, F_totalprice": by the row's part id, and for
    // older rows without one by code, where the code names one part only.
    static QString usedParts();
};

}  // namespace repairs
