#pragma once

#include "access/rules/areascope.h"
#include "app/rules/pendingbatch.h"
#include "app/rules/ruleoutcome.h"
#include "app/rules/workbook.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// Copies the rows of a workbook sheet into one table: the mapping of the
// table's columns onto the sheet's columns (cfg_import), the result rows built
// from a sheet for the operator to correct, and their writing in one
// transaction, every value converted to its column's type first. A value that
// does not fit, or a row of an area the operator may not use, stops the
// import before anything is written.
class TableImport {
public:
    // One column of the target table taking part in the import.
    struct Entry {
        QString field;         // S_Field: the column of the table
        QString caption;       // F_FieldName: its caption in the system
        QString sheetColumn;   // F_Field: the workbook column mapped onto it; empty = not imported
    };

    // What a write ended with; on refusal the result row and field concerned.
    struct Outcome {
        RuleOutcome outcome;
        int row = -1;
        QString field;
        int written = 0;
        bool isDone() const { return outcome.isDone(); }
    };

    // Called while writing: rows written so far, rows in all.
    using Progress = std::function<void(int done, int total)>;

    // The field of a result row holding its row number in the sheet.
    static const QString kSheetRow;
    // Rows written between two calls of the progress.
    static constexpr int kChunk = 500;

    // scope: the areas whose rows the operator may write (the table's area
    // column F_XQname); rows without an area are anyone's.
    TableImport(QSqlDatabase db, const QString &table, const AreaScope &scope);

    QString table() const { return m_table; }

    // Reads the mapping of the table: the cfg_import rows taking part, in the
    // order they were stored. Entries naming no column of the table are left out.
    bool loadMapping(QString *error = nullptr);
    const QList<Entry> &mapping() const { return m_mapping; }
    // The operator's choices; they last as long as this object.
    void setMapping(const QList<Entry> &mapping) { m_mapping = mapping; }

    // Replaces the result by one row per sheet row, the mapped values as text,
    // as soon as one mapping entry names a column the sheet has (a column
    // the sheet lacks counts as not mapped); otherwise the result stays
    // empty. The result's fields: kSheetRow, then the mapped fields in order.
    // progress: rows built so far and in all, every kChunk rows.
    void buildResult(const sheets::Sheet &sheet, PendingBatch *result, const Progress &progress = {}) const;

    // Converts every value of the result to its column's type and, when all
    // fit and every row's area is one of the operator's, inserts the rows in
    // one transaction: all of them or none.
    Outcome write(const PendingBatch &result, const Progress &progress = {}) const;

private:
    QSqlDatabase m_db;
    QString m_table;
    AreaScope m_scope;
    QList<Entry> m_mapping;
};
