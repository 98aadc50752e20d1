#include "collection/rules/payment.h"

#include "app/rules/codenumbering.h"
#include "app/rules/writerefusals.h"
#include "collection/rules/moneytrail.h"
#include "collection/rules/prepaymentaccounts.h"
#include "db/conflict.h"
#include "db/dialect.h"
#include "db/joinedwrites.h"
#include "db/preparedstatements.h"
#include "db/transactionguard.h"

#include <QSqlQuery>

#include <algorithm>

namespace collection {

namespace {

PaymentResult failed(const QString &message = Payments::saveFailedMessage())
{
    return {RuleOutcome::failed(message), QString(), {}};
}

PaymentResult refused(const QString &message)
{
    return {RuleOutcome::refused(message, 0), QString(), {}};
}

}  // namespace

Payments::Payments(QSqlDatabase db, const AreaScope &scope) : m_db(db), m_scope(scope) {}

QString Payments::raceMessage()
{
    return QStringLiteral("所选费用已被其他收款员收取或已被修改，本次收款没有保存，费用列表已重新读取！");
}

PaymentFigures Payments::figures(Money selectedTotal, Money discount, Money tendered)
{
    const Money due = selectedTotal - discount;
    return {due, tendered - due};
}

PaymentResult Payments::take(const PaymentRequest &r) const
{
    PaymentResult result;
    bool conflicted = false;
    db::retryOnConflict(
        [&] {
            bool reconnected = false;
            result = takeOnce(r, &reconnected);
            // Its statements were prepared on the session that was lost.
            if (reconnected)
                result = takeOnce(r, &reconnected);
        },
        &conflicted);
    if (conflicted && result.outcome.status == RuleOutcome::Failed)
        result.outcome.message = db::conflictMessage();
    return result;
}

PaymentResult Payments::takeOnce(const PaymentRequest &r, bool *reconnected) const
{
    if (r.feeIds.isEmpty())
        return refused(QStringLiteral("请先选定要交款的费用！"));
    // A negative amount taken from an account would be a deposit.
    if (r.tendered.isNegative())
        return refused(negativeTenderedMessage());
    const PaymentFigures shown = figures(r.selectedTotal, r.discount, r.tendered);
    if (!r.tendered.inRange() || !r.discount.inRange() || !shown.due.inRange() || !shown.change.inRange())
        return refused(QStringLiteral("金额超出范围"));
    if (!m_scope.allows(r.area))
        return refused(WriteRefusals::areaOutOfScope());
    const bool fromAccount = r.method.trimmed() == PrepaymentAccounts::paymentMethod();

    // Every statement is prepared before the lock is taken; the lock, the
    // day's numbers and then the writes go as one each: on a server far away
    // the lock is held for two round trips (the writes, the commit), not one
    // per statement.
    //
    // The day's next number comes after those stored and those cancelled (the
    // money trail keeps them): a cancelled receipt's number is never given
    // again. Only the trail's receipt lines count: a prepayment line carries
    // whatever voucher number was typed.
    const CodeNumbering::BillNoLookup numbers = CodeNumbering::billNoLookup(
        QString(), r.today, 3,
        {{QStringLiteral("T_wyFKrec"), QStringLiteral("F_code"), {}, {}},
         {QStringLiteral("T_moneyTrail"), QStringLiteral("F_receipt"), QStringLiteral("F_kind"),
          {MoneyTrail::payment(), MoneyTrail::cancellation()}}});
    if (!numbers.error.isEmpty())
        return failed();
    db::JoinedWrites writes(m_db, writeStatements(r, shown, fromAccount),
                            markStatement(r, db::Dialect::of(m_db).lockRows()));
    if (!writes.isValid())
        return failed();

    // The receipt-number lock serialises payments; the account lock keeps a
    // deposit, withdrawal or cancellation of the same household out meanwhile.
    db::TransactionGuard tx(m_db, QStringLiteral("T_wyFKrec"), numbers.statement);
    if (!tx.isActive())
        return failed();
    // A new session knows none of the statements prepared on the old one:
    // back out, and the caller begins again.
    if (tx.revived()) {
        *reconnected = true;
        return failed();
    }
    const CodeProposal receipt = CodeNumbering::nextBillNoFrom(tx.firstRead(), numbers);
    if (!receipt)
        return failed();
    if (fromAccount) {
        if (!PrepaymentAccounts::lockAccount(tx, r.household))
            return failed();
        const std::optional<Money> balance = PrepaymentAccounts::balance(m_db, r.household);
        if (!balance)
            return failed();
        if (r.tendered > *balance)
            return refused(PrepaymentAccounts::overdrawnMessage(*balance));
    }

    writes.bindValue(QStringLiteral(":code"), receipt.code);
    writes.bindValue(QStringLiteral(":receipt"), receipt.code);
    if (!writes.exec())
        return failed();
    // Only records still unpaid, of this household, were marked; each of
    // them, and what they add up to now must be what the cashier was shown.
    // Otherwise the transaction goes back, receipt and trail with it.
    QSqlQuery &marked = writes.query();
    Money settledTotal;
    qsizetype count = 0;
    while (marked.next()) {
        ++count;
        // The record's own area, not the one the desk hands over.
        if (!m_scope.allows(marked.value(1).toString()))
            return refused(WriteRefusals::areaOutOfScope());
        const std::optional<Money> amount = Money::fromVariant(marked.value(0));
        if (!amount)
            return refused(raceMessage());
        settledTotal += *amount;
    }
    // Stored amounts are exact to the ten-thousandth, and so is the comparison.
    if (count != r.feeIds.size() || settledTotal != r.selectedTotal)
        return refused(raceMessage());
    if (!tx.commit())
        return failed();
    return {RuleOutcome::done(), receipt.code, shown};
}

BoundStatement Payments::markStatement(const PaymentRequest &r, const QString &lockRows)
{
    // Locked in F_ID order, the order every writer of several fee records
    // locks them in, so that a payment and a saved batch never wait for each
    // other in a circle.
    QList<int> records = r.feeIds;
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    QStringList holders;
    QVariantMap binds{{QStringLiteral(":household"), r.household}};
    for (int i = 0; i < records.size(); ++i) {
        holders << QStringLiteral(":id%1").arg(i);
        binds.insert(holders.last(), records.at(i));
    }
    const QString unpaid = QStringLiteral("F_mainID = :household and COALESCE(F_JFflag,0) = 0");
    return {QStringLiteral("update T_wyFYrec set F_JFflag = 1, F_JFcode = :code where F_ID in (select F_ID from T_wyFYrec "
                           "where F_ID in (%1) and %2 order by F_ID%3) and %2 returning F_totalPrice, F_XQname")
                .arg(holders.join(QLatin1Char(',')), unpaid, lockRows),
            binds};
}

QList<BoundStatement> Payments::writeStatements(const PaymentRequest &r, const PaymentFigures &shown, bool fromAccount)
{
    // Written with the amount the cashier was shown: the transaction goes
    // back unless the records marked add up to it.
    const Money settled = r.selectedTotal;
    QList<BoundStatement> writes;
    writes << BoundStatement{
        QStringLiteral("insert into T_wyFKrec(F_mainID,F_LDcode,F_XQname,F_FZcode,F_FZname,F_QFnum,F_QFprice,"
                       "F_XDnum,F_FKprice,F_bankPrice,F_YSprice,F_YHprice,F_SKtype,F_SKprice,F_ZLprice,"
                       "F_memo1,F_code,F_JFdate,F_OperName) values(:mainID,:LDcode,:XQname,:FZcode,:FZname,"
                       ":QFnum,:QFprice,:XDnum,:FKprice,:bankPrice,:YSprice,:YHprice,:SKtype,:SKprice,"
                       ":ZLprice,:memo1,:code,:JFdate,:OperName)"),
        {{QStringLiteral(":mainID"), r.household},
         {QStringLiteral(":LDcode"), r.building},
         {QStringLiteral(":XQname"), r.area},
         {QStringLiteral(":FZcode"), r.room.trimmed()},
         {QStringLiteral(":FZname"), r.owner.trimmed()},
         {QStringLiteral(":QFnum"), r.listedCount},
         {QStringLiteral(":QFprice"), r.listedTotal.toDouble()},
         {QStringLiteral(":XDnum"), int(r.feeIds.size())},
         {QStringLiteral(":FKprice"), settled.toDouble()},
         {QStringLiteral(":bankPrice"), r.balance.toDouble()},
         {QStringLiteral(":YSprice"), shown.due.toDouble()},
         {QStringLiteral(":YHprice"), r.discount.toDouble()},
         {QStringLiteral(":SKtype"), r.method.trimmed()},
         {QStringLiteral(":SKprice"), r.tendered.toDouble()},
         {QStringLiteral(":ZLprice"), shown.change.toDouble()},
         {QStringLiteral(":memo1"), r.memo},
         {QStringLiteral(":JFdate"), r.paidOn},
         {QStringLiteral(":OperName"), r.operatorName}}};
    // The receipt number (:code, :receipt) is bound once it is taken.
    BoundStatement trail = MoneyTrail::appendStatement({MoneyTrail::payment(), r.household, QString(), settled},
                                                       r.operatorName);
    writes << trail;
    if (fromAccount) {
        writes << BoundStatement{
            QStringLiteral("insert into T_YSKrec(F_mainID,F_FZcode,F_XQname,F_LDcode,F_FZname,F_SFdate,"
                           "F_price,F_billCode,F_memo1,F_empName,F_editDate,F_operFlag) "
                           "values(:mainID,:FZcode,:XQname,:LDcode,:FZname,:SFdate,:price,:billCode,"
                           ":memo1,:empName,:editDate,-1)"),
            {{QStringLiteral(":mainID"), r.household},
             {QStringLiteral(":FZcode"), r.room.trimmed()},
             {QStringLiteral(":XQname"), r.area},
             {QStringLiteral(":LDcode"), r.building},
             {QStringLiteral(":FZname"), r.owner.trimmed()},
             {QStringLiteral(":SFdate"), r.today},
             {QStringLiteral(":price"), r.tendered.toDouble()},
             {QStringLiteral(":billCode"), QString()},
             {QStringLiteral(":memo1"), QStringLiteral("支出物业费")},
             {QStringLiteral(":empName"), r.operatorName},
             {QStringLiteral(":editDate"), r.today}}};
        BoundStatement withdrawal = MoneyTrail::appendStatement(
            {MoneyTrail::prepayment(), r.household, QString(), -r.tendered}, r.operatorName);
        writes << withdrawal;
    }
    return writes;
}

}  // namespace collection
