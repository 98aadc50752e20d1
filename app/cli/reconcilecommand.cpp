// velctl reconcile: checks that the money stored agrees with itself.

#include "app/cli/commandline.h"
#include "app/cli/commands.h"

#include "collection/rules/reconciliation.h"

#include <QJsonArray>

#include <cstdio>

namespace cli {

int reconcile(const Arguments &args, const db::DbSettings &)
{
    if (!args.words().isEmpty())
        return args.usage();
    bool ok = false;
    const QStringList problems = collection::Reconciliation(database()).problems(&ok);
    // On a failed read the first entry carries the reason; value(0) gives an empty message when
    // the list is empty.
    if (!ok)
        return fail(DatabaseFailed, problems.value(0));
    if (args.has(QStringLiteral("--json"))) {
        report(args, QString(),
               {{QStringLiteral("problems"), QJsonArray::fromStringList(problems)},
                {QStringLiteral("count"), int(problems.size())}});
    } else {
        for (const QString &problem : problems)
            std::printf("%s\n", qPrintable(problem));
        std::printf("%lld problems\n", static_cast<long long>(problems.size()));
    }
    // Any problem found gives Refused (1) and none gives Done (0), so a script can test the exit
    // code alone.
    return problems.isEmpty() ? Done : Refused;
}

}  // namespace cli
