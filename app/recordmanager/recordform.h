#pragma once

#include "app/recordmanager/windowdefs.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

#include <functional>

class FieldInput;
class QGridLayout;

// The inputs of one record, built from the field descriptions of an edit
// window: a label and an input per field, in tab order, with the window's
// hints beside them. It remembers the values of the record it last showed,
// so that a save can compare old and new (renames). A value the user did not
// change is saved as it was loaded (see FieldInput).
class RecordForm : public QWidget {
    Q_OBJECT
public:
    RecordForm(const EditWindowDef &definition, QWidget *parent = nullptr);

    const QList<FieldDef> &fields() const { return m_fields; }
    // The table the form's columns belong to.
    const QString &table() const { return m_table; }
    const FieldDef *field(const QString &column) const;
    // The widget of a column's input.
    QWidget *input(const QString &column) const;
    FieldInput *fieldInput(const QString &column) const;
    // The code field's column, or empty when the record has no code.
    QString codeColumn() const;

    QVariant value(const QString &column) const;
    QString text(const QString &column) const { return value(column).toString(); }
    void setValue(const QString &column, const QVariant &value);

    // Shows a record; valueOf gives the stored value of a column.
    void loadRecord(const std::function<QVariant(const QString &column)> &valueOf);
    // Empties every input, except those kept for the next new record when keepMarked.
    void clearInputs(bool keepMarked);
    // The value of the record last shown, null after clearInputs().
    QVariant loadedValue(const QString &column) const { return m_loaded.value(column.toLower()); }

    // Edit mode makes the ReadOnlyOnEdit inputs read-only.
    void setEditing(bool editing);
    void setReadOnly(const QString &column, bool readOnly);

    // The column of the first input that cannot be saved as it stands (a
    // number that does not read as one); empty when every input can.
    QString firstUnreadable() const;
    // Refuses inputs that cannot be saved as they stand: shows why, focuses
    // the first of them and returns false.
    bool checkReadable();

    // The columns and values written by a save, in field order.
    QList<QPair<QString, QVariant>> savedValues() const;

    // Places a widget of the window's own (a search button) after a column's
    // input, in the same cell; it takes no place in the tab order.
    void addBeside(const QString &column, QWidget *widget);

    QWidget *firstInput() const;
    // The first input after the code, where typing starts on a new record.
    QWidget *firstInputAfterCode() const;

private slots:
    void sourceChanged();

private:
    void placeBeside(QGridLayout *grid, QWidget *placed, QWidget *input);
    // Computed inputs follow the inputs they are computed from.
    void followComputedSources();
    void recompute(const QString &changedColumn);

    QList<FieldDef> m_fields;
    QString m_table;
    QGridLayout *m_grid;
    QHash<QWidget *, QString> m_sourceColumns;
    bool m_loading = false;
    QHash<QString, FieldInput *> m_inputs;    // by lower-cased column
    QHash<QString, QVariant> m_loaded;
};
