#pragma once

#include "app/rules/money.h"

#include <QLineEdit>

#include <optional>

// A number input that holds its value exactly. While it is not being edited
// it shows the value in a display format of the number notation ("0.##",
// "￥,0.00"); while it has the focus it shows the whole value, so that only
// the display limits the decimals and nothing is rounded by showing it.
//
// Typed text is read with or without the currency sign and with thousands
// separators in their places ("1,500.25"). Text that cannot be read as one
// number ("1,5", "1.2.3") is kept as typed and the input reports why
// (problem()); it is never guessed at. An integer input refuses the decimal
// point; an input of limited decimals reports typed text with more. The text
// shown for the value held is always acceptable, so that passing through the
// input never asks to change a stored value.
class NumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumberEdit(QWidget *parent = nullptr);

    void setDisplayFormat(const QString &format);
    QString displayFormat() const { return m_format; }

    void setIntegerOnly(bool integerOnly);
    bool integerOnly() const { return m_integerOnly; }

    // The most decimals that may be typed; kAnyDecimals for no limit.
    void setDecimals(int decimals);
    int decimals() const { return m_decimals; }
    static constexpr int kAnyDecimals = -1;

    // The largest value that may be typed (kLargest, or less for a whole-number column).
    void setLargest(double largest);
    double largest() const { return m_largest; }

    // The value held, unrounded; the last readable value while the text is not.
    double value() const { return m_value; }
    // Shows a value; valueChanged follows when it differs from the one held.
    void setValue(double value);
    // Shows nothing, for a value that was never given (NULL); holds 0.
    void setBlank();

    // The value as money, rounded to four decimals; nothing while the text
    // is not a number.
    std::optional<Money> money() const
    {
        return m_problem.isEmpty() ? Money::fromDouble(m_value) : std::nullopt;
    }
    void setMoney(Money value) { setValue(value.toDouble()); }

    // Why the typed text is not a number; empty when it is.
    QString problem() const { return m_problem; }

    // The largest amount or quantity that may be typed: the largest money
    // value, where a double still tells every ten-thousandth apart.
    static constexpr double kLargest = double(Money::kMaxUnits) / double(Money::kScale);

    // Reads a typed number: digits with an optional sign, decimal point,
    // currency sign and correctly grouped thousands separators, no larger
    // than kLargest and with no more decimals than allowed; empty text reads
    // as 0. Nothing for anything else.
    static std::optional<double> parse(const QString &text, bool integerOnly = false, double largest = kLargest,
                                       int decimals = kAnyDecimals);
    // True for typed text that reads as a number larger than largest.
    static bool tooLarge(const QString &text, double largest = kLargest);
    // The whole value, as few digits as read back to the same number.
    static QString wholeText(double value);
    // Whether the text is the one shown for a value given to the input: it
    // reads as that value, whatever the limits on typing.
    bool isShownText(const QString &text) const { return !m_shown.isNull() && text == m_shown; }

signals:
    void valueChanged(double value);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void read(const QString &text);
    // Shows the value formatted, or whole while the input has the focus.
    void showValue();
    void setShownText(const QString &text);
    void markProblem();

    double m_value = 0.0;
    double m_largest = kLargest;
    int m_decimals = kAnyDecimals;
    QString m_format;
    QString m_shown;          // the text last shown for a given value
    double m_shownValue = 0.0;
    QString m_problem;
    bool m_integerOnly = false;
    bool m_showing = false;   // the text is being set from the value, not typed
};
