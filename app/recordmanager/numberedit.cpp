/*
 * NumberCharacters refuses keystrokes outside a number's characters. Each textChanged that is not
 * set from the value goes to read(), which either stores a new m_value or keeps the last one and
 * records m_problem. showValue() and setShownText() write text from the value, with m_showing
 * stopping that text from being read again. The focus events swap between the whole value and the
 * display format. m_shown and m_shownValue let the exact text shown for a value read back as that
 * value, even when it breaks the typing limits.
 */
#include "app/recordmanager/numberedit.h"

#include "app/rules/numberformat.h"

#include <QApplication>
#include <QFocusEvent>
#include <QRegularExpression>
#include <QValidator>

#include <cmath>

namespace {

bool isCurrencySign(QChar c)
{
    return c == QChar(0xFFE5) || c == QChar(0x00A5);
}

// What may be typed at all; whether the text is one number is for parse().
class NumberCharacters : public QValidator {
public:
    explicit NumberCharacters(NumberEdit *edit) : QValidator(edit), m_edit(edit) {}

    // Invalid refuses the keystroke; Intermediate lets the text stand while typing ("1," or "-")
    // and leaves read() to report why it is not a number.
    State validate(QString &input, int &) const override
    {
        for (const QChar c : std::as_const(input)) {
            const bool allowed = c.isDigit() || c == QLatin1Char(',') || c == QLatin1Char('-') || c == QLatin1Char('+')
                                 || c.isSpace() || isCurrencySign(c)
                                 || (c == QLatin1Char('.') && !m_edit->integerOnly());
            if (!allowed)
                return Invalid;
        }
        // The text shown for a value is accepted even when it breaks the limits, such as a stored
        // 1.2345 in a two-decimal input.
        if (m_edit->isShownText(input))
            return Acceptable;
        return NumberEdit::parse(input, m_edit->integerOnly(), m_edit->largest(), m_edit->decimals()) ? Acceptable
                                                                                                      : Intermediate;
    }

private:
    const NumberEdit *m_edit;
};

}  // namespace

NumberEdit::NumberEdit(QWidget *parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValidator(new NumberCharacters(this));
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        // Text set from the value is already in m_value; reading it back could round it through
        // the display format.
        if (!m_showing)
            read(text);
    });
    showValue();
}

std::optional<double> NumberEdit::parse(const QString &text, bool integerOnly, double largest, int decimals)
{
    QString plain;
    for (const QChar c : text) {
        if (!c.isSpace() && !isCurrencySign(c))
            plain += c;
    }
    // Only spaces or a currency sign read as 0.
    if (plain.isEmpty())
        return 0.0;
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+|\\d{1,3}(,\\d{3})+)?(\\.\\d*)?$"));
    // The pattern also matches "-", "." or "+." alone, so at least one digit is required.
    if (!number.match(plain).hasMatch() || !plain.contains(QRegularExpression(QStringLiteral("\\d"))))
        return std::nullopt;
    if (integerOnly && plain.contains(QLatin1Char('.')))
        return std::nullopt;
    if (decimals != kAnyDecimals && plain.contains(QLatin1Char('.'))) {
        // Trailing zeros add no decimal to the value.
        qsizetype end = plain.size();
        // The text has a point here, so the loop always stops at it: with 2 decimals allowed,
        // "1.2500" trims to "1.25" and passes.
        while (plain.at(end - 1) == QLatin1Char('0'))
            --end;
        if (end - plain.indexOf(QLatin1Char('.')) - 1 > decimals)
            return std::nullopt;
    }
    bool ok = false;
    // Commas are removed only after the pattern has checked their grouping: "1,500.25" becomes
    // 1500.25, while "1,5" was refused above.
    const double value = plain.remove(QLatin1Char(',')).toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > largest)
        return std::nullopt;
    return value;
}

bool NumberEdit::tooLarge(const QString &text, double largest)
{
    // Every comma is removed whatever its place, so an oversized number is reported as too large
    // even with misplaced separators.
    QString digits = text;
    digits.remove(QLatin1Char(','));
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits.at(i).isSpace() || isCurrencySign(digits.at(i)))
            digits.remove(i, 1);
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok && std::fabs(value) > largest;
}

QString NumberEdit::wholeText(double value)
{
    // 0.1 gives "0.1" and 1500 gives "1500", with no exponent and no padding zeros.
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

void NumberEdit::setDisplayFormat(const QString &format)
{
    m_format = format;
    // Text that does not read as a number stays as typed; the new format shows on the next
    // showValue().
    if (m_problem.isEmpty())
        showValue();
}

void NumberEdit::setIntegerOnly(bool integerOnly)
{
    m_integerOnly = integerOnly;
}

void NumberEdit::setLargest(double largest)
{
    m_largest = largest;
}

void NumberEdit::setDecimals(int decimals)
{
    m_decimals = decimals;
}

void NumberEdit::setValue(double value)
{
    const bool changed = value != m_value;
    m_value = value;
    // A value given from outside replaces any problem the typed text had.
    m_problem.clear();
    markProblem();
    showValue();
    if (changed)
        emit valueChanged(m_value);
}

void NumberEdit::setBlank()
{
    const bool changed = m_value != 0.0;
    m_value = 0.0;
    m_problem.clear();
    markProblem();
    // An empty m_shown makes isShownText("") true, so the empty text reads back as the held 0
    // without parsing.
    setShownText(QStringLiteral(""));
    if (changed)
        emit valueChanged(m_value);
}

void NumberEdit::read(const QString &text)
{
    // The shown text maps back to m_shownValue exactly, so a formatted "￥1,500.00" is never parsed
    // or rounded.
    const std::optional<double> typed =
        isShownText(text) ? m_shownValue : parse(text, m_integerOnly, m_largest, m_decimals);
    if (!typed) {
        const QString shown = text.trimmed();
        // The cases are tried in order from most to least specific. For example, "1,5" is not too
        // large and not an integer problem, but it reads as 15 without its commas, so the message
        // is about separator placement. Text that reads as a number only without the decimals
        // limit gets the too-many-decimals message.
        if (tooLarge(text, m_largest))
            m_problem = QStringLiteral("“") + shown.left(20) + (shown.size() > 20 ? QStringLiteral("…") : QString())
                        + QStringLiteral("”太大，请输入不超过%1的数字！").arg(QString::number(m_largest, 'f', 0));
        else if (m_integerOnly && parse(text))
            m_problem = QStringLiteral("“") + shown + QStringLiteral("”不是整数，请输入整数！");
        else if (shown.contains(QLatin1Char(',')) && parse(QString(text).remove(QLatin1Char(','))))
            m_problem = QStringLiteral("“") + shown + QStringLiteral("”的千位分隔符位置不对，请重新输入！");
        else if (parse(text, m_integerOnly, m_largest))
            m_problem = QStringLiteral("“") + shown + QStringLiteral("”的小数位数太多，最多%1位小数！").arg(m_decimals);
        else
            m_problem = QStringLiteral("“") + shown + QStringLiteral("”不是正确的数字，请重新输入！");
        // m_value keeps the last readable value; only the colour and tooltip change.
        markProblem();
        return;
    }
    const bool changed = *typed != m_value;
    m_value = *typed;
    m_problem.clear();
    markProblem();
    if (changed)
        emit valueChanged(m_value);
}

void NumberEdit::showValue()
{
    if (hasFocus())
        setShownText(wholeText(m_value));
    else
        setShownText(m_format.isEmpty() ? wholeText(m_value) : formatNumber(m_value, m_format));
}

void NumberEdit::setShownText(const QString &text)
{
    m_shown = text;
    // m_value must already hold the new value, since m_shownValue is taken from it here.
    m_shownValue = m_value;
    // The same text again would drop the selection a view made for typing over it.
    if (text == this->text())
        return;
    m_showing = true;
    setText(text);
    m_showing = false;
}

void NumberEdit::markProblem()
{
    setToolTip(m_problem);
    QPalette p = palette();
    // Red text with the reason as tooltip marks an unreadable entry; otherwise the application's
    // normal text colour returns.
    p.setColor(QPalette::Text, m_problem.isEmpty() ? QApplication::palette(this).color(QPalette::Text) : QColor(Qt::red));
    setPalette(p);
}

void NumberEdit::focusInEvent(QFocusEvent *event)
{
    // The whole value to edit; typed text that is not a number stays as typed.
    if (m_problem.isEmpty() && event->reason() != Qt::PopupFocusReason && !text().trimmed().isEmpty())
        setShownText(wholeText(m_value));
    QLineEdit::focusInEvent(event);
}

void NumberEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The widget no longer has the focus here, so showValue() applies the display format.
    if (m_problem.isEmpty() && event->reason() != Qt::PopupFocusReason && !text().trimmed().isEmpty())
        showValue();
}
