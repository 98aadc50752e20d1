#pragma once

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include <compare>
#include <optional>

// An amount of money, or a price or quantity that takes part in one, as the
// rules compute with it: a whole number of ten-thousandths, so that sums and
// comparisons are exact and there is one way of rounding.
//
// A double read from a column or an input becomes a Money through its decimal
// text of 15 significant digits, as many as a double keeps: 73.225 stored as
// 73.2249999… is 73.225 again, the number that was typed or shown. That text
// is rounded once, half away from zero, at the places wanted: four when a
// Money is made for computing, the shown decimals when it is printed, two
// when it is paid. Printing, the capital numerals and the payment all go this
// one way, so they never name different cents.
class Money {
public:
    static constexpr int kDecimals = 4;
    static constexpr qint64 kScale = 10000;
    // The largest magnitude of any amount, price or quantity: 99,999,999,999.9999,
    // where a double still tells every ten-thousandth apart.
    static constexpr qint64 kMaxUnits = 999'999'999'999'999LL;

    constexpr Money() = default;
    static constexpr Money fromUnits(qint64 units)
    {
        Money m;
        m.m_units = units;
        return m;
    }
    static constexpr Money fromCents(qint64 cents) { return fromUnits(cents * (kScale / 100)); }
    // Rounded at decimals places (0 to 4). Nothing for NaN, an infinity or a
    // magnitude beyond the largest.
    static std::optional<Money> fromDouble(double value, int decimals = kDecimals);
    // A stored or given value (a number, its text, or null for zero), as fromDouble.
    static std::optional<Money> fromVariant(const QVariant &value, int decimals = kDecimals);
    // A plain decimal number ("12.5", "-3", ".25") rounded at decimals places;
    // nothing for anything else or a magnitude beyond the largest. Blanks
    // around it are allowed.
    static std::optional<Money> parse(const QString &text, int decimals = kDecimals);
    // The exact product of two decimals (a usage or area and a price),
    // rounded to the ten-thousandth; nothing beyond the largest magnitude.
    static std::optional<Money> product(Money a, Money b);

    qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / double(kScale); }
    bool isZero() const { return m_units == 0; }
    bool isNegative() const { return m_units < 0; }
    // False for a sum or difference that went beyond the largest magnitude.
    bool inRange() const { return m_units >= -kMaxUnits && m_units <= kMaxUnits; }

    // Rounded half away from zero to decimals places (0 to 4).
    Money rounded(int decimals) const;
    // The whole cents, rounded half away from zero.
    qint64 cents() const { return rounded(2).m_units / (kScale / 100); }
    // The value with exactly decimals places (0 to 4), rounded: "73.23", "-0.50".
    QString toString(int decimals) const;

    Money operator+(Money other) const { return fromUnits(m_units + other.m_units); }
    Money operator-(Money other) const { return fromUnits(m_units - other.m_units); }
    Money operator-() const { return fromUnits(-m_units); }
    Money &operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }
    Money &operator-=(Money other)
    {
        m_units -= other.m_units;
        return *this;
    }
    auto operator<=>(const Money &) const = default;

private:
    qint64 m_units = 0;
};
