#pragma once

#include <QString>

class QLineEdit;

// How many characters a one-line text input takes: the width its column
// declares in the table descriptions. A stored text longer than that is
// still shown and saved whole; only typing is held to the width.
class TextLimit {
public:
    // No limit on typing (a long text column).
    static constexpr int kUnbounded = 32767;

    // The declared width of a short text column of a table; kUnbounded for a
    // long text, the default width of short texts (50) for a column the
    // descriptions do not know.
    static int forColumn(const QString &table, const QString &column);

    // Holds typing in edit to limit characters.
    static void apply(QLineEdit *edit, int limit);
    // Shows text whole, even when it is longer than limit (QLineEdit::setText
    // would cut it): the limit then grows to the text until the next text.
    static void show(QLineEdit *edit, const QString &text, int limit);
};
