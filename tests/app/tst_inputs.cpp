/*
 * Drives the field inputs that FieldWidgetFactory builds, inside small shown windows. It checks
 * how numbers are read and displayed, how long a text may be, and how date, time and month pickers
 * hand values back. Most tests build a Form: its window holds the input plus a second line edit.
 * Form::type focuses the input, sends keys, then moves focus to that line edit, so the input sees
 * the operator leave it. Each data-driven slot pairs a _data method, which adds QTest columns,
 * with a body that fetches them by the same names. Display decimals are set on the TdmData member
 * before a number form is built, and the expected texts follow those decimals.
 */
#include "app/datamodule.h"
#include "app/recordmanager/fieldwidgetfactory.h"
#include "app/recordmanager/inputs/comboinput.h"
#include "app/recordmanager/inputs/datetimeinput.h"
#include "app/recordmanager/inputs/fieldinput.h"
#include "app/recordmanager/inputs/textlimit.h"
#include "app/recordmanager/numberedit.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QtTest>

#include <limits>
#include <memory>

namespace {

// Fills a FieldDef with the given column, widget name and editor kind and a fixed caption. Tests
// that need a QString column or a maxLength change the returned copy before passing it to the
// factory.
FieldDef fieldOf(const char *column, Editor editor, const char *widget = "input")
{
    FieldDef f;
    f.column = QString::fromLatin1(column);
    f.caption = QStringLiteral("输入：");
    f.widgetName = QString::fromLatin1(widget);
    f.editor = editor;
    return f;
}

// A window holding one input and a line edit to move the focus to, as the
// operator tabs out of an input.
struct Form {
    // Declared first, so it is built before the constructor parents the input and the other line
    // edit to it. Those pointers point into its child tree and are never deleted on their own.
    QWidget window;
    QLineEdit *other;
    FieldInput *input;

    // Shows the window and waits for it to become active, so focus changes reach the input as real
    // focus-in and focus-out events. A window that never activates only logs a warning, and the
    // test carries on.
    Form(const FieldDef &field, const QString &table = QStringLiteral("T_FCinfo"))
    {
        auto *layout = new QVBoxLayout(&window);
        input = FieldWidgetFactory::create(field, table, &window);
        other = new QLineEdit(&window);
        layout->addWidget(input->widget());
        layout->addWidget(other);
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("the test window did not become active");
        // Focus starts away from the input, so the first type() or setFocus on the input is a
        // genuine focus-in.
        other->setFocus(Qt::OtherFocusReason);
    }
    // Null when the factory built something other than a NumberEdit, so only the number tests call
    // it.
    NumberEdit *number() const { return qobject_cast<NumberEdit *>(input->widget()); }
    // Types text into the input as the operator does and leaves it.
    void type(const QString &text)
    {
        QWidget *w = input->widget();
        // Only a QLineEdit gets selectAll, so typed keys replace its whole text. Date and time
        // editors receive the keys at their current section instead.
        w->setFocus(Qt::TabFocusReason);
        if (auto *line = qobject_cast<QLineEdit *>(w))
            line->selectAll();
        QTest::keyClicks(w, text);
        // Leaving the input is what makes it read and reformat the text, so checks after type()
        // see the text as it stands after the operator left.
        other->setFocus(Qt::TabFocusReason);
    }
};

// Chinese text, to load.
QString longText(int length)
{
    // Cycles through 500 consecutive code points from U+4E00, all inside the BMP, so length 300
    // yields 300 characters and 300 QChars.
    QString text;
    for (int i = 0; i < length; ++i)
        text += QChar(0x4E00 + i % 500);
    return text;
}

// Latin text, to type (QTest::keyClicks types Latin-1 only).
QString typedText(int length)
{
    // Cycles a to z, so typedText(27) ends in 'a' again. Each character is one key for keyClicks
    // and one QChar when lengths are compared.
    QString text;
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(char('a' + i % 26));
    return text;
}

}  // namespace

// The inputs of the edit forms, one kind at a time: numbers hold every digit
// whatever their display format shows, texts are neither cut on loading nor
// held to a width their column does not have, and dates, times and months
// write back what they were given until the operator changes them.
class TestInputs : public QObject {
    Q_OBJECT

private slots:
    void numberReading_data();
    void numberReading();
    void numberShowsItsFormatAndHoldsEveryDigit_data();
    void numberShowsItsFormatAndHoldsEveryDigit();
    void misplacedThousandsSeparatorIsReported();
    void hugeNumberIsReportedAsTooLarge();
    void wholeNumberColumnStopsAt32Bits();
    void infiniteValueCannotBeSaved();
    void integerRefusesTheDecimalPoint();

    void textInputsTakeTheirColumnsWidth_data();
    void textInputsTakeTheirColumnsWidth();
    void longStoredTextIsShownAndGivenBackWhole();

    void datesGiveBackWhatTheyCannotShow_data();
    void datesGiveBackWhatTheyCannotShow();
    void choosingADateLeavesTheBlank();
    void newRecordDatesStartToday();
    void timeInput_data();
    void timeInput();
    void monthInput_data();
    void monthInput();
    void daysAndTimesAreTypedWithSeparators_data();
    void daysAndTimesAreTypedWithSeparators();

    void readOnly();

private:
    // QTest keeps one TestInputs object for every slot and row, so this member lives through the
    // whole run.
    TdmData m_data;
};

// parse is called with NumberEdit::kLargest as the limit. Grouping commas must come in threes and
// only left of the point. A decimals value of 4 refuses a fifth nonzero decimal but accepts
// trailing zeros: 2.345600 reads as 2.3456.
void TestInputs::numberReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("integerOnly");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "1500.25" << false << -1 << true << 1500.25;
    QTest::newRow("grouped") << "1,500.25" << false << -1 << true << 1500.25;
    QTest::newRow("grouped millions") << "-12,345,678.5" << false << -1 << true << -12345678.5;
    QTest::newRow("currency sign") << "￥1,234.50" << false << -1 << true << 1234.5;
    QTest::newRow("negative money") << "-￥3.5" << false << -1 << true << -3.5;
    QTest::newRow("empty is zero") << "" << false << -1 << true << 0.0;
    QTest::newRow("leading point") << ".5" << false << -1 << true << 0.5;
    QTest::newRow("four decimals") << "0.0001" << false << -1 << true << 0.0001;
    // Each comma row breaks the threes rule: 1,5 and 1,50 have short groups, 1234,567 has four
    // digits before the comma, and 1.500,25 puts a comma after the point.
    QTest::newRow("misplaced separator") << "1,5" << false << -1 << false << 0.0;
    QTest::newRow("separator after four digits") << "1234,567" << false << -1 << false << 0.0;
    QTest::newRow("short group") << "1,50" << false << -1 << false << 0.0;
    QTest::newRow("separator among decimals") << "1.500,25" << false << -1 << false << 0.0;
    QTest::newRow("two points") << "1.2.3" << false << -1 << false << 0.0;
    QTest::newRow("sign alone") << "-" << false << -1 << false << 0.0;
    QTest::newRow("whole number") << "1,000" << true << -1 << true << 1000.0;
    QTest::newRow("fraction in a whole number") << "1.6" << true << -1 << false << 0.0;
    // These rows bracket kLargest. Eleven nines with four decimals is read, while 100000000000
    // (1e11) is refused.
    QTest::newRow("largest amount") << "99,999,999,999.9999" << false << -1 << true << 99999999999.9999;
    QTest::newRow("larger than any amount") << "100000000000" << false << -1 << false << 0.0;
    // 1 followed by 308 zeros is still a finite double, yet it must be refused like any amount
    // above the limit.
    QTest::newRow("1e308 in digits") << QString(QStringLiteral("1") + QString(308, QLatin1Char('0'))) << false << -1
                                     << false << 0.0;
    QTest::newRow("four decimals of four") << "2.3456" << false << 4 << true << 2.3456;
    QTest::newRow("five decimals of four") << "2.34567" << false << 4 << false << 0.0;
    QTest::newRow("trailing zeros within the limit") << "2.345600" << false << 4 << true << 2.3456;
    QTest::newRow("point of a whole number") << "7." << false << 0 << true << 7.0;
    QTest::newRow("whole number with a decimal limit") << "1,500" << false << 4 << true << 1500.0;
}

void TestInputs::numberReading()
{
    QFETCH(QString, text);
    QFETCH(bool, integerOnly);
    QFETCH(int, decimals);
    QFETCH(bool, readable);
    QFETCH(double, value);
    // A refused text gives an empty optional, so the value is only compared when readable is true;
    // the 0.0 in refused rows is never looked at.
    const std::optional<double> read = NumberEdit::parse(text, integerOnly, NumberEdit::kLargest, decimals);
    QCOMPARE(read.has_value(), readable);
    if (readable)
        QCOMPARE(*read, value);
}

// Each row gives a stored value with its rounded display, then typed text with the full value it
// must keep and its rounded display. For example, Money at 0 decimals shows 1234.5678 as ￥1,235,
// yet value() still returns 1234.5678. Amount at 2 decimals shows 0.0049 as 0, and Number shows
// every digit.
void TestInputs::numberShowsItsFormatAndHoldsEveryDigit_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("typedValue");
    QTest::addColumn<QString>("typedShown");
    QTest::newRow("money, 2 decimals") << int(Editor::Money) << 2 << 1.2345 << "￥1.23" << "3.4567" << 3.4567
                                       << "￥3.46";
    QTest::newRow("money, 0 decimals") << int(Editor::Money) << 0 << 1234.5678 << "￥1,235" << "1,234.5678"
                                       << 1234.5678 << "￥1,235";
    QTest::newRow("price, 1 decimal") << int(Editor::Price) << 1 << 0.125 << "￥0.1" << "2.0001" << 2.0001 << "￥2.0";
    QTest::newRow("amount, 2 decimals") << int(Editor::Amount) << 2 << 88.8888 << "88.89" << "0.0049" << 0.0049
                                        << "0";
    QTest::newRow("amount, 0 decimals") << int(Editor::Amount) << 0 << 12.5 << "13" << "-7.1234" << -7.1234 << "-7";
    QTest::newRow("plain number") << int(Editor::Number) << 2 << 3.14159265 << "3.14159265" << "2.71828" << 2.71828
                                  << "2.71828";
}

void TestInputs::numberShowsItsFormatAndHoldsEveryDigit()
{
    QFETCH(int, editor);
    QFETCH(int, decimals);
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(double, typedValue);
    QFETCH(QString, typedShown);
    // All three counts get the row's decimals, so the row applies whichever count the editor kind
    // formats with.
    m_data.SetDisplayDecimals(decimals, decimals, decimals);
    Form form(fieldOf("F_HTprice", Editor(editor)));

    // Shown rounded, held whole, given back whole without being touched.
    form.input->setValue(stored);
    QCOMPARE(form.number()->text(), shown);
    QCOMPARE(form.input->value().toDouble(), stored);
    // Passing through the input changes nothing.
    form.number()->setFocus(Qt::TabFocusReason);
    // On focus-in the rounded text is swapped for NumberEdit::wholeText of the held value, so the
    // operator edits every digit. On focus-out the rounded display comes back, and the value
    // itself is unchanged.
    QCOMPARE(form.number()->text(), NumberEdit::wholeText(stored));
    form.other->setFocus(Qt::TabFocusReason);
    QCOMPARE(form.number()->text(), shown);
    QCOMPARE(form.input->value().toDouble(), stored);

    // Typed decimals stay when the input is left.
    form.type(typed);
    // Only the display rounds the typed number; value() keeps it whole, e.g. 3.4567 shows as
    // ￥3.46.
    QCOMPARE(form.number()->text(), typedShown);
    QCOMPARE(form.input->value().toDouble(), typedValue);
    QVERIFY(form.input->problem().isEmpty());
}

void TestInputs::misplacedThousandsSeparatorIsReported()
{
    Form form(fieldOf("F_HTprice", Editor::Money));
    // Starting from 2.5 means that a misreading of 1,5 as 15 would show up in value().
    form.input->setValue(2.5);
    form.type(QStringLiteral("1,5"));
    // Kept as typed and reported, never read as 15.
    QCOMPARE(form.number()->text(), QStringLiteral("1,5"));
    QVERIFY(form.input->value().toDouble() != 15.0);
    // The problem text must mention the thousands separator; QVERIFY2 prints the actual problem
    // when it does not.
    QVERIFY2(form.input->problem().contains(QStringLiteral("千位分隔符")), qPrintable(form.input->problem()));

    // A correctly grouped entry clears the earlier problem and is read as its value.
    form.type(QStringLiteral("1,500.25"));
    QVERIFY(form.input->problem().isEmpty());
    QCOMPARE(form.input->value().toDouble(), 1500.25);
}

void TestInputs::hugeNumberIsReportedAsTooLarge()
{
    Form form(fieldOf("F_HTprice", Editor::Money));
    form.input->setValue(2.5);
    // setText puts the 309-digit text straight into the editor, without keys or focus changes.
    form.number()->setText(QStringLiteral("1") + QString(308, QLatin1Char('0')));
    // Never read as a value whose total would be infinite.
    QVERIFY(form.input->value().toDouble() < 1e16);
    QVERIFY2(form.input->problem().contains(QStringLiteral("太大")), qPrintable(form.input->problem()));
}

void TestInputs::wholeNumberColumnStopsAt32Bits()
{
    // 2147483647, the largest signed 32-bit value, is accepted and handed back as a qint64
    // QVariant.
    Form form(fieldOf("F_DYamount", Editor::Integer), QStringLiteral("T_XQinfo"));
    form.type(QStringLiteral("2147483647"));
    QVERIFY(form.input->problem().isEmpty());
    QCOMPARE(form.input->value(), QVariant(qint64(2147483647)));
    // Either engine refuses more in the column: the input says so first.
    form.type(QStringLiteral("3000000000"));
    // 3000000000 exceeds 32 bits, and the problem must quote the limit 2147483647.
    QVERIFY2(form.input->problem().contains(QStringLiteral("2147483647")), qPrintable(form.input->problem()));
}

void TestInputs::infiniteValueCannotBeSaved()
{
    Form form(fieldOf("F_HTprice", Editor::Money));
    // A total worked out from two huge amounts.
    form.input->setValue(std::numeric_limits<double>::infinity());
    QVERIFY(!form.input->problem().isEmpty());
    form.input->setValue(12.5);
    QVERIFY(form.input->problem().isEmpty());
}

void TestInputs::integerRefusesTheDecimalPoint()
{
    Form form(fieldOf("F_DYamount", Editor::Integer), QStringLiteral("T_XQinfo"));
    // The editor drops the typed point key, so the keys 1, ., 6 leave 16.
    form.type(QStringLiteral("1.6"));
    // The point is not taken: what was typed is 16, not 1.6 turned into 2.
    QCOMPARE(form.number()->text(), QStringLiteral("16"));
    QCOMPARE(form.input->value(), QVariant(qint64(16)));

    // Pasted text with a fraction is refused with a reason, not rounded.
    form.number()->setText(QStringLiteral("1.6"));
    QVERIFY2(form.input->problem().contains(QStringLiteral("整数")), qPrintable(form.input->problem()));
    QVERIFY(form.input->value() != QVariant(qint64(2)));

    // A stored fraction goes back as it came.
    form.input->setValue(1.6);
    // A fraction arriving through setValue is handed back unrounded, even by an Integer editor.
    QCOMPARE(form.input->value().toDouble(), 1.6);
}

// expected is the length the input accepts: 255 or 50 from the column's width,
// TextLimit::kUnbounded for a column with no width, and 50 for a column the table lacks. A nonzero
// maxLength in the field overrides the column, as the two F_CLmem rows show.
void TestInputs::textInputsTakeTheirColumnsWidth_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("editor");
    QTest::addColumn<int>("maxLength");
    QTest::addColumn<int>("expected");
    QTest::newRow("owner address") << "T_FCinfo" << "F_FZaddress" << int(Editor::Line) << 0 << 255;
    QTest::newRow("property right") << "T_FCinfo" << "F_chanquan" << int(Editor::CodeList) << 0 << 255;
    QTest::newRow("trade") << "T_FCinfo" << "F_ZHwork" << int(Editor::Line) << 0 << 255;
    QTest::newRow("use") << "T_FCinfo" << "F_useStatus" << int(Editor::Line) << 0 << 255;
    QTest::newRow("owner") << "T_FCinfo" << "F_FZname" << int(Editor::Line) << 0 << 50;
    QTest::newRow("area name") << "T_XQinfo" << "F_name" << int(Editor::Line) << 0 << 255;
    QTest::newRow("area address") << "T_XQinfo" << "F_address" << int(Editor::Line) << 0 << 255;
    QTest::newRow("area of a cleaning row") << "T_BJinfo" << "F_XQname" << int(Editor::Area) << 0 << 255;
    QTest::newRow("long text on one line") << "T_XLinfo" << "F_CLmem" << int(Editor::Line) << 0
                                           << int(TextLimit::kUnbounded);
    QTest::newRow("the description overrides") << "T_XLinfo" << "F_CLmem" << int(Editor::Line) << 255 << 255;
    QTest::newRow("column unknown to the table") << "T_FCinfo" << "F_nothing" << int(Editor::Line) << 0 << 50;
}

// A text as long as the column holds is taken; a longer one is neither cut
// (a paste cut short goes unnoticed) nor saved: the input says why.
void TestInputs::textInputsTakeTheirColumnsWidth()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, editor);
    QFETCH(int, maxLength);
    QFETCH(int, expected);
    // The row's column is a QString while fieldOf takes a char pointer, so the column is set on
    // the copy afterwards.
    FieldDef f = fieldOf("", Editor(editor));
    f.column = column;
    f.maxLength = maxLength;
    QWidget parent;
    FieldInput *input = FieldWidgetFactory::create(f, table, &parent);
    // A CodeList builds a QComboBox whose line edit takes the keys. QVERIFY(line) fails the row
    // when neither kind of line edit exists.
    auto *line = qobject_cast<QLineEdit *>(input->widget());
    if (auto *combo = qobject_cast<QComboBox *>(input->widget()))
        line = combo->lineEdit();
    QVERIFY(line);
    input->clear();
    // Caps the keystrokes at 300, so an unbounded row types 300 letters while a 255 row types 255.
    const int shown = qMin(expected, 300);
    QTest::keyClicks(line, typedText(shown));
    QCOMPARE(input->value().toString(), typedText(shown));
    QVERIFY(input->problem().isEmpty());
    // An unbounded input has no width to exceed, so its row ends here.
    if (expected >= int(TextLimit::kUnbounded))
        return;
    // Characters outside the BMP count once each.
    line->selectAll();
    // expected−1 copies of a BMP character plus one character outside the BMP. That is expected+1
    // QChars but exactly expected characters, so no problem may be raised.
    line->insert(QString(expected, QChar(0x957F)).left(expected - 1) + QStringLiteral("𠮷"));
    QVERIFY2(input->problem().isEmpty(), qPrintable(input->problem()));
    line->selectAll();
    // expected+1 letters inserted at once, as a paste would be. value() keeps every one, uncut,
    // and the problem must quote the width.
    const QString pasted = typedText(expected + 1);
    line->insert(pasted);
    QCOMPARE(input->value().toString(), pasted);
    QVERIFY2(input->problem().contains(QString::number(expected)), qPrintable(input->problem()));
}

void TestInputs::longStoredTextIsShownAndGivenBackWhole()
{
    // The 300 characters are well beyond the 50 that F_FZname holds in the rows above. Both the
    // line and the code-list editors must accept them from storage.
    const QString stored = longText(300);
    QWidget parent;
    // Both inputs are parented to one widget, so they stay alive until the end of the test.
    for (Editor editor : {Editor::Line, Editor::CodeList}) {
        FieldDef f = fieldOf("F_FZname", editor);
        FieldInput *input = FieldWidgetFactory::create(f, QStringLiteral("T_FCinfo"), &parent);
        input->setValue(stored);
        QCOMPARE(input->value().toString(), stored);
        // Saved back as it came, although it is longer than the column's width.
        QVERIFY(input->problem().isEmpty());
        // Changed, it is held to the width again.
        auto *line = qobject_cast<QLineEdit *>(input->widget());
        if (auto *combo = qobject_cast<QComboBox *>(input->widget()))
            line = combo->lineEdit();
        // end(false) moves the cursor without selecting, so insert appends one letter and the text
        // becomes 301 characters, now checked against the width.
        line->end(false);
        line->insert(QStringLiteral("x"));
        QVERIFY(!input->problem().isEmpty());
        // clear() empties the text, and with it the width problem goes away.
        input->clear();
        QVERIFY(input->problem().isEmpty());
    }
}

// shownText is what the picker's line edit shows. It is empty for NULL and for empty text, and it
// is the stored text itself when that text is no valid date, such as a 30th of February.
void TestInputs::datesGiveBackWhatTheyCannotShow_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shownText");
    QTest::newRow("NULL") << QVariant() << QString();
    QTest::newRow("empty text") << QVariant(QString()) << QString();
    QTest::newRow("unreadable text") << QVariant(QStringLiteral("下月初")) << QStringLiteral("下月初");
    QTest::newRow("impossible day") << QVariant(QStringLiteral("2023-02-30")) << QStringLiteral("2023-02-30");
    QTest::newRow("a date") << QVariant(QDate(2024, 2, 29)) << QStringLiteral("2024-02-29");
    QTest::newRow("a date as text") << QVariant(QStringLiteral("2024-02-29")) << QStringLiteral("2024-02-29");
    QTest::newRow("the empty-date marker") << QVariant(QDate(1900, 8, 14)) << QStringLiteral("1900-08-14");
}

void TestInputs::datesGiveBackWhatTheyCannotShow()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shownText);
    Form form(fieldOf("F_HTdate", Editor::Date));
    form.input->setValue(stored);
    auto *picker = qobject_cast<QDateEdit *>(form.input->widget());
    QVERIFY(picker);
    // findChild reaches the QLineEdit inside the QDateEdit, whose text is what the operator sees.
    QCOMPARE(picker->findChild<QLineEdit *>()->text(), shownText);
    // Passing through the input invents nothing.
    picker->setFocus(Qt::TabFocusReason);
    form.other->setFocus(Qt::TabFocusReason);
    // After focus in and out, value() must still compare equal to the QVariant that was stored.
    QCOMPARE(form.input->value(), stored);
    QCOMPARE(picker->findChild<QLineEdit *>()->text(), shownText);
}

void TestInputs::choosingADateLeavesTheBlank()
{
    Form form(fieldOf("F_HTdate", Editor::Date));
    auto *picker = qobject_cast<QDateEdit *>(form.input->widget());
    // The static_cast relies on the factory building a DateTimeInput for Editor::Date. keepsStored
    // is true after setValue and false once the picker takes a date.
    auto *dates = static_cast<DateTimeInput *>(form.input);

    form.input->setValue(QVariant());
    picker->setDate(QDate(2024, 5, 6));
    QVERIFY(!dates->keepsStored());
    QCOMPARE(form.input->value(), QVariant(QDate(2024, 5, 6)));

    // An arrow key starts from today.
    form.input->setValue(QStringLiteral("junk"));
    QVERIFY(dates->keepsStored());
    picker->setFocus(Qt::TabFocusReason);
    // With unreadable text stored, the first Up sets today rather than stepping a section of that
    // text.
    QTest::keyClick(picker, Qt::Key_Up);
    QVERIFY(!dates->keepsStored());
    QCOMPARE(form.input->value(), QVariant(QDate::currentDate()));
    QCOMPARE(picker->findChild<QLineEdit *>()->text(), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // From there the arrows step the year, as in any date picker.
    QTest::keyClick(picker, Qt::Key_Up);
    QCOMPARE(form.input->value(), QVariant(QDate::currentDate().addYears(1)));

    // A stored date the operator changes is written as the new date.
    form.input->setValue(QStringLiteral("2024-02-29"));
    // A stored date text the operator changes is handed back as a QDate, no longer as text.
    picker->setDate(QDate(2024, 3, 1));
    QCOMPARE(form.input->value(), QVariant(QDate(2024, 3, 1)));
}

void TestInputs::newRecordDatesStartToday()
{
    Form form(fieldOf("F_HTdate", Editor::Date));
    form.input->setValue(QStringLiteral("junk"));
    // clear() after an unreadable stored value sets today's date, as a new record would, rather
    // than keeping the junk.
    form.input->clear();
    QCOMPARE(form.input->value(), QVariant(QDate::currentDate()));
}

// untouched is what value() gives before the picker is touched: the stored QVariant exactly, even
// for a date-and-time text that the picker shows by its time part alone.
void TestInputs::timeInput_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QVariant>("untouched");
    QTest::newRow("a time") << QVariant(QTime(21, 15, 30)) << "21:15:30" << QVariant(QTime(21, 15, 30));
    QTest::newRow("time text") << QVariant(QStringLiteral("08:05:00")) << "08:05:00" << QVariant(QStringLiteral("08:05:00"));
    QTest::newRow("date and time text") << QVariant(QStringLiteral("1899-12-30 07:00:09")) << "07:00:09"
                                        << QVariant(QStringLiteral("1899-12-30 07:00:09"));
    QTest::newRow("midnight") << QVariant(QStringLiteral("00:00:00")) << "00:00:00" << QVariant(QStringLiteral("00:00:00"));
    QTest::newRow("NULL") << QVariant() << "" << QVariant();
    QTest::newRow("unreadable") << QVariant(QStringLiteral("晚上")) << "晚上" << QVariant(QStringLiteral("晚上"));
}

void TestInputs::timeInput()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, shownText);
    QFETCH(QVariant, untouched);
    Form form(fieldOf("F_time", Editor::Time), QStringLiteral("T_XLinfo"));
    auto *picker = qobject_cast<QTimeEdit *>(form.input->widget());
    QVERIFY(picker);
    form.input->setValue(stored);
    QCOMPARE(picker->findChild<QLineEdit *>()->text(), shownText);
    QCOMPARE(form.input->value(), untouched);
    picker->setTime(QTime(6, 7, 8));
    // Any time the picker takes is written as HH:mm:ss text, whatever type was stored.
    QCOMPARE(form.input->value(), QVariant(QStringLiteral("06:07:08")));
    form.input->clear();
    // After clear() the test only checks that the value parses as HH:mm:ss, not which time it
    // holds.
    QVERIFY(QTime::fromString(form.input->value().toString(), QStringLiteral("HH:mm:ss")).isValid());
}

// The column type decides what a chosen month writes. Choosing 20 May 2024 writes "2024-05" into a
// text column and QDate(2024, 5, 1) into a date column.
void TestInputs::monthInput_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("shownText");
    QTest::addColumn<QVariant>("chosen");
    // A text column takes yyyy-MM.
    QTest::newRow("month text") << "T_YJinfo" << "F_type" << QVariant(QStringLiteral("2024-03")) << "2024-03"
                                << QVariant(QStringLiteral("2024-05"));
    QTest::newRow("NULL into text") << "T_YJinfo" << "F_type" << QVariant() << "" << QVariant(QStringLiteral("2024-05"));
    // A date column takes the first day of the month.
    QTest::newRow("a date") << "tempFYrec" << "F_Month" << QVariant(QDate(2024, 3, 15)) << "2024-03"
                            << QVariant(QDate(2024, 5, 1));
    QTest::newRow("unreadable into a date") << "tempFYrec" << "F_Month" << QVariant(QStringLiteral("三月")) << "三月"
                                            << QVariant(QDate(2024, 5, 1));
}

void TestInputs::monthInput()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, shownText);
    QFETCH(QVariant, chosen);
    FieldDef f = fieldOf("", Editor::Month);
    f.column = column;
    Form form(f, table);
    auto *picker = qobject_cast<QDateEdit *>(form.input->widget());
    QVERIFY(picker);
    form.input->setValue(stored);
    QCOMPARE(picker->findChild<QLineEdit *>()->text(), shownText);
    // Untouched, even the day of a stored date stays.
    QCOMPARE(form.input->value(), stored);
    picker->setDate(QDate(2024, 5, 20));
    QCOMPARE(form.input->value(), chosen);
}

// Each day row starts from another stored day and must end on the same typed day, with parts split
// by dashes, slashes or points, or given as eight bare digits.
void TestInputs::daysAndTimesAreTypedWithSeparators_data()
{
    QTest::addColumn<int>("editor");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QVariant>("expected");
    const QVariant day(QDate(2026, 12, 13));
    const QVariant typedDay(QDate(2024, 1, 5));
    QTest::newRow("day with dashes") << int(Editor::Date) << "T_FCinfo" << "F_date" << day << "2024-01-05" << typedDay;
    QTest::newRow("day with short numbers") << int(Editor::Date) << "T_FCinfo" << "F_date" << day << "2024-1-5"
                                            << typedDay;
    QTest::newRow("day with slashes") << int(Editor::Date) << "T_FCinfo" << "F_date" << day << "2024/1/5" << typedDay;
    QTest::newRow("day with points") << int(Editor::Date) << "T_FCinfo" << "F_date" << day << "2024.1.5" << typedDay;
    QTest::newRow("day in digits") << int(Editor::Date) << "T_FCinfo" << "F_date" << day << "20240105" << typedDay;
    // A one-digit hour typed before its colon still lands in the hour section and is written
    // zero-padded, as 08:30:05.
    QTest::newRow("time with colons") << int(Editor::Time) << "T_XLinfo" << "F_time"
                                      << QVariant(QStringLiteral("06:07:08")) << "8:30:05"
                                      << QVariant(QStringLiteral("08:30:05"));
    QTest::newRow("month with a slash") << int(Editor::Month) << "T_YJinfo" << "F_type"
                                        << QVariant(QStringLiteral("2026-12")) << "2024/5"
                                        << QVariant(QStringLiteral("2024-05"));
}

// A separator typed after a section that moved on by itself does not skip
// the next one: "2024-01-05" is 5 January, not 1 December.
void TestInputs::daysAndTimesAreTypedWithSeparators()
{
    QFETCH(int, editor);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(QVariant, expected);
    // The temporary from qPrintable lives until the end of the full expression, which is after
    // fieldOf has copied it into the FieldDef.
    Form form(fieldOf(qPrintable(column), Editor(editor)), table);
    form.input->setValue(stored);
    form.type(typed);
    QCOMPARE(form.input->value(), expected);
}

// Each editor kind must be found again from its widget through FieldInput::of. Read-only is
// checked on the widget itself: a QLineEdit or QPlainTextEdit sets its read-only flag, and any
// other widget is disabled. After setReadOnly(false), every widget must be enabled again, line
// edits included.
void TestInputs::readOnly()
{
    QWidget parent;
    for (Editor editor : {Editor::Line, Editor::Memo, Editor::Money, Editor::Date, Editor::Time, Editor::Month,
                          Editor::CodeList, Editor::Check}) {
        FieldInput *input = FieldWidgetFactory::create(fieldOf("F_code", editor), QStringLiteral("T_FCinfo"), &parent);
        QCOMPARE(FieldInput::of(input->widget()), input);
        input->setReadOnly(true);
        QVERIFY(input->isReadOnly());
        QWidget *w = input->widget();
        if (auto *line = qobject_cast<QLineEdit *>(w))
            QVERIFY(line->isReadOnly());
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(w))
            QVERIFY(memo->isReadOnly());
        else
            QVERIFY(!w->isEnabled());
        input->setReadOnly(false);
        QVERIFY(w->isEnabled());
    }
}

// QTEST_MAIN creates the application object and runs every private slot, with each _data method
// feeding the slot of the same base name.
QTEST_MAIN(TestInputs)
#include "tst_inputs.moc"
