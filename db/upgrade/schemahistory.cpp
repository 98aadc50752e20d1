#include "db/upgrade/schemahistory.h"

#include <QFile>

// The lists are compiled into the static rules library; its resources must be
// registered by hand before the first read.
static void registerHistoryResources()
{
    Q_INIT_RESOURCE(history);
}

namespace db {

FrozenSchema frozenSchema(int version)
{
    registerHistoryResources();
    // One line a table: its name, then its columns, separated by blanks.
    QFile file(QStringLiteral(":/schema-history/schema-v%1.txt").arg(version));
    FrozenSchema schema;
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return schema;
    while (!file.atEnd()) {
        const QStringList words = QString::fromUtf8(file.readLine()).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty() || words.first().startsWith(QLatin1Char('#')))
            continue;
        schema << FrozenTable{words.first(), words.mid(1)};
    }
    return schema;
}

}  // namespace db
