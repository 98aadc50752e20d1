// The one money value of the rules: exact decimals, one rounding (half away
// from zero, from the number as typed), and every printed form of an amount
// naming the same cents: the figures of each money format and the capital
// numerals, over random bills and over every half fen below 10,000.

#include "app/rules/exactdecimal.h"
#include "app/rules/money.h"
#include "app/rules/moneyinwords.h"
#include "app/rules/numberformat.h"

#include <QRandomGenerator>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

// The cents a printed figure shows ("￥1,234.57" gives 123457).
qint64 centsShown(const QString &figure)
{
    // Strips the currency sign and thousands separators, then parses with two places. It returns
    // -1 when the figure does not parse.
    QString digits = figure;
    digits.remove(QStringLiteral("￥")).remove(QLatin1Char(','));
    const std::optional<Money> money = Money::parse(digits, 2);
    return money ? money->cents() : -1;
}

}  // namespace

class TestMoney : public QObject {
    Q_OBJECT

private slots:
    void parsesTypedNumbers_data();
    void parsesTypedNumbers();
    void readsDoublesAsTheyWereTyped_data();
    void readsDoublesAsTheyWereTyped();
    void readsADoubleAsItsTextDoes();
    void multipliesExactly_data();
    void multipliesExactly();
    void roundsHalfAwayFromZero();
    void quantitiesKeepEveryDecimalUntilTheAmount_data();
    void quantitiesKeepEveryDecimalUntilTheAmount();
    void figuresAndWordsNameTheSameCents();
    void everyHalfFenRoundsUpAlike();
};

void TestMoney::parsesTypedNumbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");
    // Units are ten-thousandths: 12.5 is 125000, and -3 is -30000.
    QTest::newRow("decimal") << "12.5" << true << qint64(125000);
    QTest::newRow("negative") << "-3" << true << qint64(-30000);
    QTest::newRow("no whole part") << ".25" << true << qint64(2500);
    QTest::newRow("point at the end") << "5." << true << qint64(50000);
    QTest::newRow("blanks around") << " 7 " << true << qint64(70000);
    QTest::newRow("leading zeros") << "0000012" << true << qint64(120000);
    // A fifth decimal is rounded off half away from zero: 1.23455 becomes 12346 units.
    QTest::newRow("fifth place rounds") << "1.23455" << true << qint64(12346);
    QTest::newRow("fifth place rounds away from zero") << "-1.23455" << true << qint64(-12346);
    QTest::newRow("largest") << "99999999999.9999" << true << Money::kMaxUnits;
    QTest::newRow("beyond the largest") << "100000000000" << false << qint64(0);
    // This rounds up to 100000000000.0000, which is past kMaxUnits, so it is refused.
    QTest::newRow("rounded beyond the largest") << "99999999999.99995" << false << qint64(0);
    QTest::newRow("letters") << "12a" << false << qint64(0);
    QTest::newRow("exponent") << "1e5" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("a point alone") << "." << false << qint64(0);
    QTest::newRow("thousands separators") << "1,000" << false << qint64(0);
}

void TestMoney::parsesTypedNumbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);
    const std::optional<Money> money = Money::parse(text);
    QCOMPARE(money.has_value(), valid);
    if (valid)
        QCOMPARE(money->units(), units);
}

void TestMoney::readsDoublesAsTheyWereTyped_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("73.225") << 73.225 << "73.2250";
    // The binary product of 50.5 and 1.45 must read as the same four places as typed 73.225.
    QTest::newRow("binary product") << 50.5 * 1.45 << "73.2250";
    QTest::newRow("2.675") << 2.675 << "2.6750";
    // Ten additions of 10.10 gather binary error; the sum must still read as 101.0000.
    QTest::newRow("sum of ten 10.10") << [] {
        double sum = 0;
        for (int i = 0; i < 10; ++i)
            sum += 10.10;
        return sum;
    }() << "101.0000";
    // 0.00005 is half a unit and rounds away from zero to 0.0001.
    QTest::newRow("small") << 0.00005 << "0.0001";
    QTest::newRow("negative") << -0.125 << "-0.1250";
}

void TestMoney::readsDoublesAsTheyWereTyped()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    const std::optional<Money> money = Money::fromDouble(value);
    QVERIFY(money);
    QCOMPARE(money->toString(4), text);
    // Nothing that is not an amount becomes one.
    for (double bad : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                       std::numeric_limits<double>::quiet_NaN(), 1e11, -1e300})
        QVERIFY(!Money::fromDouble(bad));
}

void TestMoney::readsADoubleAsItsTextDoes()
{
    // A double is read from its binary value, not through its text; both
    // must give the same decimal, at every size a figure takes, on the
    // halves of fen and mills typed every day, and on binary fractions whose
    // exact value ends on a five just past the last place kept.
    QRandomGenerator random(20261214);
    // Fixed edge values: signed zero, the smallest subnormal and exact binary fractions made with
    // ldexp, such as 2^-15 = 0.000030517578125.
    QList<double> values{0.0, -0.0, 0.1, 0.2 + 0.1, 73.225, 50.5 * 1.45, 999999999999.0, 1e-20, 5e-324,
                         std::ldexp(1.0, -15), std::ldexp(3.0, -17), 123456.0 + std::ldexp(1.0, -33)};
    for (int i = 0; i < 100000; ++i) {
        // bounded(-6, 12) excludes 12, so scales run from 1e-6 to 1e11.
        const double scale = std::pow(10.0, random.bounded(-6, 12));
        const double sign = random.bounded(2) ? 1.0 : -1.0;
        // Each pass adds two values: a random fraction at that scale, and a half-thousandth. For
        // example, 12345 gives 12345.5 / 1000 = 12.3455.
        values << sign * random.generateDouble() * scale << sign * (random.bounded(100000000) + 0.5) / 1000.0;
    }
    for (const double value : std::as_const(values)) {
        const double size = std::fabs(value);
        // The text keeps 15 significant digits: before counts the digits left of the point, and it
        // is 1 below 1.0. For example, 73.225 has before = 2 and is printed with 13 decimals.
        const int before = size < 1.0 ? 1 : int(std::floor(std::log10(size))) + 1;
        const QString text = QString::number(value, 'f', qBound(0, 15 - before, 15));
        const std::optional<ExactDecimal> fromDouble = ExactDecimal::fromVariant(value);
        const std::optional<ExactDecimal> fromText = ExactDecimal::fromVariant(text);
        // The message is made only for a value read wrongly.
        if (fromDouble.has_value() != fromText.has_value()
            || (fromDouble && fromDouble->toString() != fromText->toString()))
            QFAIL(qPrintable(text + QStringLiteral(" read as ")
                             + (fromDouble ? fromDouble->toString() : QStringLiteral("nothing"))));
    }
}

void TestMoney::multipliesExactly_data()
{
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("product");
    QTest::newRow("area by price") << "50.5" << "1.45" << "73.2250";
    // 0.125 × 2.3457 = 0.2932125, kept to four places as 0.2932.
    QTest::newRow("rounded to the ten-thousandth") << "0.125" << "2.3457" << "0.2932";
    // 0.5 × 0.0001 = 0.00005, exactly half, so it goes away from zero.
    QTest::newRow("half rounds away") << "0.5" << "0.0001" << "0.0001";
    QTest::newRow("negative half rounds away") << "-0.5" << "0.0001" << "-0.0001";
    // 99999 × 999999.9999 = 99999000000 − 9.9999, which fits just under the largest amount.
    QTest::newRow("large") << "99999" << "999999.9999" << "99998999990.0001";
}

void TestMoney::multipliesExactly()
{
    QFETCH(QString, quantity);
    QFETCH(QString, price);
    QFETCH(QString, product);
    const std::optional<Money> result = Money::product(*Money::parse(quantity), *Money::parse(price));
    QVERIFY(result);
    QCOMPARE(result->toString(4), product);
    // 10^6 × 10^6 = 10^12 exceeds the largest amount, so the product is nothing.
    QVERIFY(!Money::product(*Money::parse(QStringLiteral("1000000")), *Money::parse(QStringLiteral("1000000"))));
}

void TestMoney::roundsHalfAwayFromZero()
{
    QCOMPARE(Money::parse(QStringLiteral("2.345"))->toString(2), QStringLiteral("2.35"));
    QCOMPARE(Money::parse(QStringLiteral("-2.345"))->toString(2), QStringLiteral("-2.35"));
    QCOMPARE(Money::parse(QStringLiteral("2.3449"))->toString(2), QStringLiteral("2.34"));
    QCOMPARE(Money::parse(QStringLiteral("0.5"))->toString(0), QStringLiteral("1"));
    // -0.004 rounds to zero, and zero prints with no sign.
    QCOMPARE(Money::parse(QStringLiteral("-0.004"))->toString(2), QStringLiteral("0.00"));
    // 10.125 is exactly half a cent above 10.12, so it rounds up to 1013 cents.
    QCOMPARE(Money::parse(QStringLiteral("10.125"))->cents(), qint64(1013));
    // Rounded once from the number, never twice: 1.00449 is 1.00, not 1.0045 then 1.01.
    QCOMPARE(Money::fromDouble(1.00449, 2)->cents(), qint64(100));
}

void TestMoney::quantitiesKeepEveryDecimalUntilTheAmount_data()
{
    QTest::addColumn<QVariant>("quantity");
    QTest::addColumn<QVariant>("price");
    QTest::addColumn<QString>("product");   // empty: beyond the largest amount
    QTest::newRow("six decimals of a price count")
        << QVariant(1000.0) << QVariant(2.345678) << "2345.6780";
    QTest::newRow("a reading's usage by such a price")
        << QVariant(30.864198) << QVariant(2.345678) << "72.3975";
    QTest::newRow("large figures, exact where doubles round up")
        << QVariant(61203.2126) << QVariant(7441.0468) << "455415969.2669";
    QTest::newRow("typed text with more decimals than a double")
        << QVariant(QStringLiteral("0.123456789012345678901")) << QVariant(QStringLiteral("10000")) << "1234.5679";
    // A null QVariant reads as zero, so the product is zero.
    QTest::newRow("null is zero") << QVariant() << QVariant(2.5) << "0.0000";
    // -3 × 0.00005 = -0.00015, which rounds away from zero to -0.0002.
    QTest::newRow("negative") << QVariant(-3.0) << QVariant(0.00005) << "-0.0002";
    // 99999999999 × 2 = 199999999998, beyond the largest amount.
    QTest::newRow("product beyond the largest") << QVariant(99999999999.0) << QVariant(2.0) << "";
    QTest::newRow("quantity beyond the largest") << QVariant(1e12) << QVariant(0.0) << "";
    QTest::newRow("infinite price") << QVariant(1.0) << QVariant(std::numeric_limits<double>::infinity()) << "";
    // A comma is not read as a decimal point, so "1,5" is no number.
    QTest::newRow("text that is no number") << QVariant(QStringLiteral("1,5")) << QVariant(1.0) << "";
}

void TestMoney::quantitiesKeepEveryDecimalUntilTheAmount()
{
    QFETCH(QVariant, quantity);
    QFETCH(QVariant, price);
    QFETCH(QString, product);
    const std::optional<ExactDecimal> q = ExactDecimal::fromVariant(quantity);
    const std::optional<ExactDecimal> p = ExactDecimal::fromVariant(price);
    // A missing quantity or price gives no result, without calling times().
    const std::optional<Money> result = q && p ? q->times(*p) : std::nullopt;
    QCOMPARE(result ? result->toString(4) : QString(), product);

    // A usage keeps the readings' decimals; beyond the largest it is nothing.
    const std::optional<ExactDecimal> usage =
        ExactDecimal::fromVariant(130.987654)->minus(*ExactDecimal::fromVariant(100.123456));
    QCOMPARE(usage->toString(), QStringLiteral("30.864198"));
    // 99999999999 − (−99999999999) = 199999999998 is beyond the largest amount, so minus gives
    // nothing.
    QVERIFY(!ExactDecimal::fromVariant(99999999999.0)->minus(*ExactDecimal::fromVariant(-99999999999.0)));
}

// Random bills of a house's area (or a meter's usage) at a price, as billing
// computes them and as a double product left them: each figure the money
// formats print and the capital numerals name the same cents.
void TestMoney::figuresAndWordsNameTheSameCents()
{
    QRandomGenerator random(20261213);
    // Formats of the cent; one of more places shows a computed amount whole.
    const QStringList centFormats{NumberFormat::moneyFormat(2), QStringLiteral("0.00"), QStringLiteral("#,##0.00")};
    const QStringList allFormats = centFormats + QStringList{NumberFormat::moneyFormat(4)};
    for (int i = 0; i < 100000; ++i) {
        const double quantity = random.bounded(100000) / 100.0;   // 0.00 to 999.99
        const double price = random.bounded(100000) / 10000.0;    // 0.0000 to 9.9999
        const double computed = Money::product(*Money::fromDouble(quantity), *Money::fromDouble(price))->toDouble();
        // Each bill is checked twice: as the exact product rounded by Money, and as the raw double
        // product. The raw product is printed only in the cent formats.
        for (double amount : {computed, quantity * price}) {
            const QString words = MoneyInWords::format(amount);
            for (const QString &format : amount == computed ? allFormats : centFormats) {
                // The cents a format prints, named in capital numerals, must match the words for
                // the amount itself.
                const qint64 cents = centsShown(NumberFormat::format(amount, format));
                if (MoneyInWords::format(Money::fromCents(cents).toDouble()) != words)
                    QFAIL(qPrintable(QStringLiteral("%1 × %2 = %3: \"%4\" prints %5 but reads %6")
                                         .arg(quantity).arg(price).arg(amount, 0, 'g', 17)
                                         .arg(format).arg(cents).arg(words)));
            }
        }
    }
}

void TestMoney::everyHalfFenRoundsUpAlike()
{
    // Steps by ten thousandths from 5, so every amount ends on half a fen: 0.005, 0.015 and so on
    // up to 9999.995.
    for (qint64 thousandths = 5; thousandths < 10'000'000; thousandths += 10) {
        const double amount = thousandths / 1000.0;
        // Half a fen always rounds up. For example, 12345 thousandths is 12.345, which becomes
        // 1234 + 1 = 1235 cents.
        const qint64 up = thousandths / 10 + 1;
        const qint64 shown = centsShown(NumberFormat::format(amount, NumberFormat::moneyFormat(2)));
        if (shown != up || MoneyInWords::format(amount) != MoneyInWords::format(Money::fromCents(up).toDouble()))
            QFAIL(qPrintable(QStringLiteral("%1 prints %2 cents and reads %3")
                                 .arg(amount, 0, 'f', 3).arg(shown).arg(MoneyInWords::format(amount))));
    }
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestMoney)
#include "tst_money.moc"
