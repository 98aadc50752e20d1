#include "app/rules/exactdecimal.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Enough for any figure a double holds (15 significant digits), and small
// enough that a product of two stays within 128 bits.
constexpr int kMostDecimals = 15;
constexpr int kMostDigits = 17;

__int128 power10(int n)
{
    __int128 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

__int128 magnitude(__int128 v)
{
    return v < 0 ? -v : v;
}

// Whether digits × 10^−scale stays within the largest amount.
bool inRange(__int128 digits, int scale)
{
    return magnitude(digits) < __int128(Money::kMaxUnits + 1) * power10(scale) / Money::kScale;
}

// The digits of number rounded to decimals places, worked out from its exact
// binary value as the text of QString::number(number, 'f', decimals) would
// give them, without making the text. False for the rare exact half way,
// which is left to the text.
bool roundedDigits(double number, int decimals, __int128 *digits)
{
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(number), &exponent);   // in [0.5, 1)
    const __int128 mantissa = __int128(std::ldexp(fraction, 53));       // exact: 53 bits
    const int shift = exponent - 53;                                     // |number| = mantissa × 2^shift
    __int128 scaled = mantissa * power10(decimals);                      // < 2^103
    if (shift >= 0) {
        scaled <<= shift;   // only for whole numbers below 2^40
    } else if (-shift > 110) {
        scaled = 0;         // far below the last place kept
    } else {
        const __int128 half = __int128(1) << (-shift - 1);
        const __int128 rest = scaled & ((half << 1) - 1);
        scaled >>= -shift;
        if (rest == half)
            return false;
        if (rest > half)
            ++scaled;
    }
    *digits = number < 0 ? -scaled : scaled;
    return true;
}

}  // namespace

std::optional<ExactDecimal> ExactDecimal::fromVariant(const QVariant &value)
{
    QString text;
    if (value.isNull()) {
        text = QStringLiteral("0");
    } else if (value.typeId() == QMetaType::QString) {
        text = value.toString().trimmed();
    } else {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok || !std::isfinite(number) || std::fabs(number) >= 1e12)
            return std::nullopt;
        const double size = std::fabs(number);
        const int before = size < 1.0 ? 1 : int(std::floor(std::log10(size))) + 1;
        const int decimals = qBound(0, 15 - before, kMostDecimals);
        // Bills of ten thousand houses read every figure: no text on the way.
        ExactDecimal d;
        if (roundedDigits(number, decimals, &d.m_digits)) {
            d.m_scale = decimals;
            while (d.m_scale > 0 && d.m_digits % 10 == 0) {
                d.m_digits /= 10;
                --d.m_scale;
            }
            if (!inRange(d.m_digits, d.m_scale))
                return std::nullopt;
            return d;
        }
        text = QString::number(number, 'f', decimals);
    }
    static const QRegularExpression number(QStringLiteral("^([+-]?)(\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch() || (m.capturedLength(2) == 0 && m.capturedLength(3) == 0))
        return std::nullopt;
    QString whole = m.captured(2);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    QString fraction = m.captured(3);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (whole.size() > 12)
        return std::nullopt;
    // Typed text may carry more decimals than any double: round them away.
    const int keep = std::min<int>(kMostDecimals, std::max<int>(0, kMostDigits - int(whole.size())));
    bool roundUp = false;
    if (fraction.size() > keep) {
        roundUp = fraction.at(keep) >= QLatin1Char('5');
        fraction.truncate(keep);
    }
    ExactDecimal d;
    d.m_scale = int(fraction.size());
    const QString digits = whole + fraction;
    for (const QChar c : digits)
        d.m_digits = d.m_digits * 10 + (c.unicode() - u'0');
    if (roundUp)
        ++d.m_digits;
    if (m.captured(1) == QLatin1String("-"))
        d.m_digits = -d.m_digits;
    if (!inRange(d.m_digits, d.m_scale))
        return std::nullopt;
    return d;
}

std::optional<ExactDecimal> ExactDecimal::minus(const ExactDecimal &other) const
{
    ExactDecimal d;
    d.m_scale = std::max(m_scale, other.m_scale);
    d.m_digits = m_digits * power10(d.m_scale - m_scale) - other.m_digits * power10(d.m_scale - other.m_scale);
    if (!inRange(d.m_digits, d.m_scale))
        return std::nullopt;
    return d;
}

std::optional<Money> ExactDecimal::times(const ExactDecimal &other) const
{
    // At most 17 digits each: the product fits in 128 bits.
    const ExactDecimal &a = *this;
    const ExactDecimal &b = other;
    const __int128 product = a.m_digits * b.m_digits;
    const int scale = a.m_scale + b.m_scale;
    __int128 units = magnitude(product);
    if (scale >= Money::kDecimals) {
        const __int128 step = power10(scale - Money::kDecimals);
        units = (units + step / 2) / step;
    } else {
        units *= power10(Money::kDecimals - scale);
    }
    if (units > Money::kMaxUnits)
        return std::nullopt;
    return Money::fromUnits(product < 0 ? -qint64(units) : qint64(units));
}

QString ExactDecimal::toString() const
{
    __int128 size = magnitude(m_digits);
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(size % 10)));
        size /= 10;
    } while (size > 0);
    if (digits.size() <= m_scale)
        digits = QString(m_scale - digits.size() + 1, QLatin1Char('0')) + digits;
    if (m_scale > 0)
        digits.insert(digits.size() - m_scale, QLatin1Char('.'));
    return (m_digits < 0 ? QStringLiteral("-") : QString()) + digits;
}

double ExactDecimal::toDouble() const
{
    return toString().toDouble();
}
