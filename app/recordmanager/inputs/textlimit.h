#pragma once

#include <QString>

class QLineEdit;

// How many characters a one-line text input takes: the width its column
// declares in the table descriptions. Typing and pasting are never cut to
// the width, since a pasted text cut short goes unnoticed; a text longer than
// the width is refused when the record is saved, naming the input (see
// problem()). A stored text longer than the width is shown whole.
class TextLimit {
public:
    // The width of a long text column: no limit.
    static constexpr int kUnbounded = 32767;

    // The declared width of a short text column of a table; kUnbounded for a
    // long text, the default width of short texts (50) for a column the
    // descriptions do not know.
    static int forColumn(const QString &table, const QString &column);

    // Lets edit take any text that is typed or pasted into it, however long.
    static void apply(QLineEdit *edit, int limit);
    // Shows text whole.
    static void show(QLineEdit *edit, const QString &text, int limit);

    // Characters as the operator counts them: an emoji or a rare CJK
    // character outside the BMP is one, not two.
    static int length(const QString &text);
    // Why text does not fit a width of limit characters; empty when it does.
    static QString problem(const QString &text, int limit);
};
