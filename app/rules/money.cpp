/*
 * Implements Money's conversions and rounding on its whole count of ten-thousandths. Doubles
 * become fixed-point text and go through parse, so fromDouble, fromVariant and parse share one
 * half-away-from-zero rounding; product works in 128 bits, and rounded and toString round by a
 * power of ten taken from kPowers.
 */
#include "app/rules/money.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace {

// kPowers[kDecimals - decimals] is the number of units in the last kept decimal place.
constexpr qint64 kPowers[] = {1, 10, 100, 1000, 10000};

// Divides a non-negative numerator, rounding half away from zero.
qint64 divideRounded(qint64 numerator, qint64 divisor)
{
    return (numerator + divisor / 2) / divisor;
}

}  // namespace

std::optional<Money> Money::parse(const QString &text, int decimals)
{
    // At least one digit group is required, so "", "-" and "." give nothing.
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(text.trimmed());
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    QString whole = m.captured(2);
    while (whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    // More than 11 integer digits is beyond kMaxUnits, and the check also keeps whole times kScale
    // within 64 bits.
    if (whole.size() > 11)
        return std::nullopt;
    const QString fraction = m.captured(3);
    decimals = qBound(0, decimals, kDecimals);
    qint64 units = whole.isEmpty() ? 0 : whole.toLongLong() * kScale;
    units += fraction.left(decimals).leftJustified(decimals, QLatin1Char('0')).toLongLong()
             * kPowers[kDecimals - decimals];
    // Only the first dropped digit decides. Example: "2.675" at 2 places gives 20000 + 67×100 =
    // 26700, then 5 adds 100: 26800, or 2.68; the sign comes after, so "-2.675" gives -2.68.
    if (fraction.size() > decimals && fraction.at(decimals) >= QLatin1Char('5'))
        units += kPowers[kDecimals - decimals];
    if (units > kMaxUnits)
        return std::nullopt;
    return fromUnits(m.captured(1) == QLatin1String("-") ? -units : units);
}

std::optional<Money> Money::fromDouble(double value, int decimals)
{
    if (!std::isfinite(value) || std::fabs(value) >= double(kMaxUnits + 1) / double(kScale))
        return std::nullopt;
    // 15 significant digits, written out without an exponent.
    const double magnitude = std::fabs(value);
    // Digits before the point, at least one; 73.225 prints as 73.2250000000000, so binary error
    // past 15 digits is rounded away.
    const int before = magnitude < 1.0 ? 1 : int(std::floor(std::log10(magnitude))) + 1;
    return parse(QString::number(value, 'f', qBound(0, 15 - before, 20)), decimals);
}

std::optional<Money> Money::fromVariant(const QVariant &value, int decimals)
{
    if (value.isNull())
        return Money();
    if (value.typeId() == QMetaType::QString)
        return parse(value.toString(), decimals);
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? fromDouble(number, decimals) : std::nullopt;
}

std::optional<Money> Money::product(Money a, Money b)
{
    const __int128 exact = __int128(a.m_units) * b.m_units;
    const __int128 magnitude = exact < 0 ? -exact : exact;
    // Both factors have four decimals, so the product has eight. Example: 1.5 × 2.0001 is 15000 ×
    // 20001 = 300015000; adding 5000 and dividing by 10000 gives 30002, or 3.0002.
    const __int128 units = (magnitude + kScale / 2) / kScale;
    if (units > kMaxUnits)
        return std::nullopt;
    return fromUnits(exact < 0 ? -qint64(units) : qint64(units));
}

Money Money::rounded(int decimals) const
{
    const qint64 step = kPowers[kDecimals - qBound(0, decimals, kDecimals)];
    // Example: -12345 units at 2 places: (12345 + 50) / 100 = 123, times 100 is 12300, so -1.23.
    const qint64 magnitude = divideRounded(std::llabs(m_units), step) * step;
    return fromUnits(m_units < 0 ? -magnitude : magnitude);
}

QString Money::toString(int decimals) const
{
    decimals = qBound(0, decimals, kDecimals);
    const Money r = rounded(decimals);
    const qint64 magnitude = std::llabs(r.m_units);
    QString out = r.m_units < 0 ? QStringLiteral("-") : QString();
    out += QString::number(magnitude / kScale);
    if (decimals > 0)
        out += QLatin1Char('.')
            + QStringLiteral("%1").arg(magnitude % kScale, kDecimals, 10, QLatin1Char('0')).left(decimals);
    return out;
}
