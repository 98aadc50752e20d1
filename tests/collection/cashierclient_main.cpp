// A cashier of its own, for the tests that race several of them against the
// same database: each is a separate process with its own connection, taking
// payments through the same rules as the cash desk, or cancelling receipts.
//
//   cashierclient pay|cancel --seed N --count N  (engine options below)
//     --engine sqlite --file PATH
//     --engine postgres --host H --port P --database D --user U --password W
//
// It prints one line a stored payment, "STORED <receipt> <household> <fee ids
// joined by ,>", one line a refused one, "REFUSED <message>", and one line a
// cancelled receipt, "CANCELLED <receipt>", each only after the commit.

#include "access/rules/areascope.h"
#include "collection/rules/payment.h"
#include "collection/rules/prepaymentaccounts.h"
#include "collection/rules/receiptcancellation.h"
#include "db/connection.h"
#include "tests/support/clientsettings.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QStringList>

#include <cstdio>

namespace {

using clientsettings::option;

void say(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void pay(QSqlDatabase db, QRandomGenerator &random, int count)
{
    collection::Payments payments(db, AreaScope());
    for (int n = 0; n < count; ++n) {
        QSqlQuery h(db);
        h.exec(QStringLiteral("select F_ID from T_FCinfo order by F_ID"));
        QList<int> households;
        while (h.next())
            households << h.value(0).toInt();
        if (households.isEmpty())
            return;
        const int household = households.at(random.bounded(int(households.size())));
        QSqlQuery fees(db);
        fees.prepare(QStringLiteral("select F_ID, F_totalPrice from T_wyFYrec where F_mainID = :h "
                                    "and COALESCE(F_JFflag,0) = 0 order by F_ID"));
        fees.bindValue(QStringLiteral(":h"), household);
        fees.exec();
        QList<QPair<int, double>> unpaid;
        while (fees.next())
            unpaid.append({fees.value(0).toInt(), fees.value(1).toDouble()});
        fees.finish();
        if (unpaid.isEmpty())
            continue;
        collection::PaymentRequest r;
        r.household = household;
        r.area = QStringLiteral("阳光小区");
        r.room = QString::number(household);
        const int take = 1 + random.bounded(qMin(3, int(unpaid.size())));
        QStringList ids;
        for (int i = 0; i < take; ++i) {
            r.feeIds << unpaid.at(i).first;
            r.selectedTotal += *Money::fromDouble(unpaid.at(i).second);
            ids << QString::number(unpaid.at(i).first);
        }
        r.listedCount = int(unpaid.size());
        r.tendered = r.selectedTotal;
        r.method = random.bounded(3) == 0 ? collection::PrepaymentAccounts::paymentMethod() : QStringLiteral("现  金");
        r.paidOn = r.today = QDate::currentDate();
        r.operatorName = QStringLiteral("cashier");
        const collection::PaymentResult result = payments.take(r);
        if (result.outcome.isDone())
            say(QStringLiteral("STORED %1 %2 %3").arg(result.receipt).arg(household).arg(ids.join(QLatin1Char(','))));
        else
            say(QStringLiteral("REFUSED ") + result.outcome.message);
    }
}

void cancel(QSqlDatabase db, QRandomGenerator &random, int count)
{
    collection::ReceiptCancellation cancellation(db);
    for (int n = 0; n < count; ++n) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("select F_code from T_wyFKrec order by F_ID"));
        QStringList receipts;
        while (q.next())
            receipts << q.value(0).toString();
        q.finish();
        if (receipts.isEmpty())
            continue;
        const QString receipt = receipts.at(random.bounded(int(receipts.size())));
        if (cancellation.cancel(receipt, QStringLiteral("admin"), QDate::currentDate()).isDone())
            say(QStringLiteral("CANCELLED ") + receipt);
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (!clientsettings::connectDefault(args, "cashierclient"))
        return 1;
    QRandomGenerator random(option(args, QStringLiteral("--seed"), QStringLiteral("1")).toUInt());
    const int count = option(args, QStringLiteral("--count"), QStringLiteral("100")).toInt();
    if (args.value(1) == QLatin1String("cancel"))
        cancel(QSqlDatabase::database(), random, count);
    else
        pay(QSqlDatabase::database(), random, count);
    return 0;
}
