// A program without windows that uses the rules library alone, as the command
// line does: it builds a new embedded database, adds an area and a house
// through the house rules, bills the area for a month and proposes the next
// code. It exits with 0 when
// all of that worked. Its build and its linked libraries show that the rules
// need nothing of Qt's widgets.

#include "access/rules/areascope.h"
#include "app/rules/codenumbering.h"
#include "app/rules/databasebuilder.h"
#include "db/connection.h"
#include "estate/rules/houserules.h"
#include "fees/rules/ledgergeneration.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <cstdio>

namespace {

int fail(const QString &what)
{
    std::fprintf(stderr, "rules-only program: %s\n", qPrintable(what));
    return 1;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return fail(QStringLiteral("no temporary folder"));

    db::DbSettings settings;
    settings.engine = db::Engine::Sqlite;
    settings.database = QStringLiteral("rulesonly");
    settings.sqliteFile = folder.filePath(QStringLiteral("data/rulesonly.db"));
    QString error;
    if (!DatabaseBuilder::create(settings, folder.filePath(QStringLiteral("backup")), &error))
        return fail(QStringLiteral("database not built: ") + error);
    if (!db::openConnection(settings, QLatin1String(QSqlDatabase::defaultConnection), &error))
        return fail(QStringLiteral("not connected: ") + error);
    QSqlDatabase db = QSqlDatabase::database();

    QSqlQuery area(db);
    area.prepare(QStringLiteral("insert into T_XQinfo(F_code, F_name) values(:code, :name)"));
    area.bindValue(QStringLiteral(":code"), QStringLiteral("001"));
    area.bindValue(QStringLiteral(":name"), QStringLiteral("阳光小区"));
    if (!area.exec())
        return fail(QStringLiteral("area not added"));

    const QVariantMap house{{QStringLiteral("F_XQname"), QStringLiteral("阳光小区")},
                            {QStringLiteral("F_LDcode"), QStringLiteral("1")},
                            {QStringLiteral("F_code"), QStringLiteral("101")},
                            {QStringLiteral("F_curStatus"), QStringLiteral("未销售")},
                            {QStringLiteral("F_HTdate"), QDate(2024, 3, 1)}};
    const RuleOutcome saved = estate::HouseRules(db, AreaScope()).save(estate::HouseMode::New, house, 0);
    if (!saved.isDone())
        return fail(QStringLiteral("house not saved: ") + saved.message);

    const QDate today(2026, 12, 13);
    fees::LedgerGeneration billing(db, AreaScope());
    if (!billing.prepare({QStringLiteral("阳光小区"), today, today.addMonths(1),
                          {QStringLiteral("按面积"), QStringLiteral("物业管理费"), 1.5}, today},
                         &error))
        return fail(QStringLiteral("area not billed: ") + error);
    const RuleOutcome billed = billing.store();
    if (!billed.isDone() || billing.houseCount() != 1)
        return fail(QStringLiteral("bill not written: ") + billed.message);

    const CodeProposal next = CodeNumbering::nextCode(db, QStringLiteral("T_XQinfo"), 3);
    if (next.code != QStringLiteral("002"))
        return fail(QStringLiteral("next area code is \"%1\", not 002").arg(next.code));
    std::printf("rules-only program: database built, house saved, area billed, next code %s\n", qPrintable(next.code));
    return 0;
}
