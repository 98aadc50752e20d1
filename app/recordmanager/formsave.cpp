/*
 * Saves a record form through RecordSaver. run() first checks the inputs outside the transaction:
 * an empty code, readability, the described required and unique fields, then the window's own
 * checks. It then sends the request built by request(), whose callbacks reach the window's
 * FormSaveRules from inside the save. Each status that comes back becomes a message and a focused
 * input; a changed code is written back into the form. uniqueRefusal() is used twice: before the
 * save on the main connection, and again under the save's lock through the request's check.
 */
#include "app/recordmanager/formsave.h"

#include "access/rules/session.h"
#include "app/datamodule.h"
#include "app/rules/messages.h"
#include "app/recordmanager/recordform.h"
#include "app/rules/writerefusals.h"
#include "db/conflict.h"

#include <QLineEdit>
#include <QLoggingCategory>

// Save failures are logged under this category with the table and the database error; the user
// sees only the short message.
Q_LOGGING_CATEGORY(lcSave, "velmora.save")

const QString FormSave::kSaveFailed = QStringLiteral("保存失败，请检测数据库连接！");

// Does nothing when the form has no input for the column, for example an empty column name.
void FormSave::focusInput(RecordForm *form, const QString &column)
{
    QWidget *input = form->input(column);
    if (!input)
        return;
    input->setFocus(Qt::OtherFocusReason);
    // Only line edits get their text selected; other inputs just take the focus.
    if (auto *edit = qobject_cast<QLineEdit *>(input))
        edit->selectAll();
}

// The callbacks keep references to rules and definition and a pointer to form, so the request must
// be sent while all three still live, as run() does at once.
RecordSaver::Request FormSave::request(const EditWindowDef &definition, const RecordForm *form, const QVariant &id,
                                       FormSaveRules &rules)
{
    RecordSaver::Request r;
    r.table = definition.table;
    r.id = id;
    r.codeColumn = form->codeColumn();
    // A form without a code column sends no code, and the code is trimmed, so " A01 " is checked
    // and stored as "A01".
    if (!r.codeColumn.isEmpty())
        r.code = form->text(r.codeColumn).trimmed();
    r.codeWidth = definition.codeWidth;
    r.codePolicy = definition.codeTaken;
    r.values = form->savedValues();
    // Unique values are checked again under the save's lock: a name saved by
    // another workstation since the first check is refused, not failed.
    r.check = [&rules, &definition, form](QSqlDatabase db, const QVariant &rowId) {
        // The unique fields are checked before the window's own row check, so a taken unique value
        // is the refusal shown even when checkRow would also refuse.
        if (std::optional<RecordSaver::Refusal> taken = uniqueRefusal(definition, form, db, rowId))
            return taken;
        return rules.checkRow(db, rowId);
    };
    r.dependents = [&rules](QSqlDatabase db, const QVariant &rowId, QString *error) {
        return rules.writeDependents(db, rowId, error);
    };
    r.carryOver = [&rules](QSqlDatabase db, const QSqlRecord &stored, QString *error) {
        return rules.carryOver(db, stored, error);
    };
    // Only the first saved Area input bounds the save by the operator's areas; the loop stops
    // there, and any later Area field is ignored.
    for (const FieldDef &field : definition.fields) {
        if (field.editor == Editor::Area && !field.flags.testFlag(NotSaved)) {
            r.areaColumn = field.column;
            r.areaScope = Session::current().areaScope();
            break;
        }
    }
    return r;
}

bool FormSave::checkDescribed(const EditWindowDef &definition, RecordForm *form, const QVariant &id)
{
    for (const FieldDef &field : definition.fields) {
        // Required fields are tested in description order on their trimmed text, so the first
        // empty one is reported and only that one is focused.
        if (!field.requiredMessage.isEmpty() && form->text(field.column).trimmed().isEmpty()) {
            ShowMess(field.requiredMessage, MessError);
            focusInput(form, field.column);
            return false;
        }
    }
    // This check runs on the main connection before the transaction; a value taken after it is
    // caught again by the request's check.
    if (const std::optional<RecordSaver::Refusal> taken = uniqueRefusal(definition, form, dmData().ADOcnn(), id)) {
        // A refusal with no message still refuses and moves the focus.
        if (!taken->message.isEmpty())
            ShowMess(taken->message, taken->kind);
        focusInput(form, taken->column);
        return false;
    }
    return true;
}

std::optional<RecordSaver::Refusal> FormSave::uniqueRefusal(const EditWindowDef &definition, const RecordForm *form,
                                                            QSqlDatabase db, const QVariant &id)
{
    for (const FieldDef &field : definition.fields) {
        if (!field.unique)
            continue;
        // Table and column come from the description; the values are bound.
        QSqlQuery holder(db);
        // A null id binds -1, so for a new row every stored row with that value counts, while an
        // existing row is not compared with itself.
        if (!DataServices::Execute(holder,
                                   QStringLiteral("select F_ID from ") + definition.table + QStringLiteral(" where ")
                                       + field.column + QStringLiteral(" = :value and F_ID <> :id"),
                                   {{QStringLiteral(":value"), form->value(field.column)},
                                    {QStringLiteral(":id"), id.isNull() ? qint64(-1) : id.toLongLong()}}))
            continue;   // the save itself reports a database that does not answer
        // No row found means the value is free; the loop goes on with the next unique field.
        if (!holder.next())
            continue;
        return RecordSaver::Refusal{field.uniqueMessage, field.uniqueMessageKind, field.column};
    }
    return std::nullopt;
}

std::optional<QVariant> FormSave::run(const EditWindowDef &definition, RecordForm *form, const QVariant &id,
                                      FormSaveRules &rules)
{
    // The empty-code message is shown only when the window describes one; without it an empty code
    // goes on to the save.
    const QString codeColumn = form->codeColumn();
    if (!codeColumn.isEmpty() && !definition.emptyCodeMessage.isEmpty() && form->text(codeColumn).trimmed().isEmpty()) {
        ShowMess(definition.emptyCodeMessage, MessInformation);
        focusInput(form, codeColumn);
        return std::nullopt;
    }
    // The checks short-circuit in this order, so a failing readability check keeps the described
    // and window checks from running.
    if (!form->checkReadable() || !checkDescribed(definition, form, id) || !rules.checkInputs())
        return std::nullopt;

    RecordSaver saver(dmData().ADOcnn());
    const RecordSaver::Result result = saver.save(request(definition, form, id, rules));
    switch (result.status) {
    case RecordSaver::Status::Saved:
        // The saver may have stored a different free code, for example A02 when A01 was taken
        // meanwhile, so the form is given the stored one.
        if (!codeColumn.isEmpty() && result.codeChanged)
            form->setValue(codeColumn, result.code);
        return result.id;
    case RecordSaver::Status::CodeTaken:
        ShowMess(definition.codeTakenMessage.isEmpty() ? WriteRefusals::codeTaken() : definition.codeTakenMessage,
                 MessInformation);
        focusInput(form, codeColumn);
        return std::nullopt;
    case RecordSaver::Status::Refused:
        if (!result.refusal.message.isEmpty())
            ShowMess(result.refusal.message, result.refusal.kind);
        focusInput(form, result.refusal.column);
        return std::nullopt;
    case RecordSaver::Status::Gone:
        ShowMess(WriteRefusals::goneOnSave(), MessWarning);
        return std::nullopt;
    // Failed, and any status not handled above, leave the switch and reach the log and error
    // message below.
    case RecordSaver::Status::Failed:
        break;
    }
    qCWarning(lcSave).noquote() << "saving into" << definition.table << "failed:" << result.error;
    // A write conflict gets its own message instead of the connection message.
    ShowMess(result.conflicted ? db::conflictMessage() : kSaveFailed, MessError);
    return std::nullopt;
}
