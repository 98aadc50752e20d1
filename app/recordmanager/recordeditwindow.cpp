/*
 * Runs a modal add-or-change dialog over a RecordForm. OpenInMode() asks mayOpen(), applies the
 * mode, loads the fields, sets the focus and only then calls exec(). save() writes through
 * writeRecord(), refreshes the list with showSavedRow(), then either closes the dialog or loads a
 * fresh new row. The frame's navigator reloads the form from the list's current row.
 */
#include "app/recordmanager/recordeditwindow.h"

#include "app/datamodule.h"
#include "app/rules/messages.h"
#include "app/recordmanager/editwindowframe.h"
#include "app/recordmanager/fieldwidgetfactory.h"
#include "app/recordmanager/recordform.h"
#include "app/recordmanager/recordlistwindow.h"

#include <QPushButton>

RecordEditWindow::RecordEditWindow(const EditWindowDef &definition, RecordListWindow *list)
    : QDialog(list), m_def(definition), m_list(list), m_form(new RecordForm(definition, this)),
      m_frame(new EditWindowFrame(this, definition.title, list))
{
    setObjectName(m_def.className);
    setWindowTitle(m_def.title);
    m_frame->addBody(m_form, 1);
    connect(m_frame->okButton(), &QPushButton::clicked, this, &RecordEditWindow::save);
    // Navigating always loads from the list's current row.
    connect(m_frame, &EditWindowFrame::navigated, this, [this] { LoadFields(true); });
}

RecordEditWindow::~RecordEditWindow() = default;

void RecordEditWindow::ApplyMode(int mode)
{
    // Any mode other than EditMode is taken as NewMode.
    m_mode = mode == EditMode ? EditMode : NewMode;
    setWindowTitle(m_def.title + (m_mode == NewMode ? QStringLiteral(" - 新增") : QStringLiteral(" - 修改")));
    m_frame->showRowParts(m_mode == NewMode, m_mode == EditMode);
}

int RecordEditWindow::OpenInMode(int mode)
{
    // mayOpen() runs first, so a refused window is left unchanged and never shown.
    if (!mayOpen(mode == EditMode ? EditMode : NewMode))
        return QDialog::Rejected;
    ApplyMode(mode);
    m_form->setEditing(m_mode == EditMode);
    // The code of an existing row is never changed here.
    const QString code = m_form->codeColumn();
    // The code input becomes read-only in edit mode only.
    if (!code.isEmpty() && m_mode == EditMode)
        FieldWidgetFactory::setReadOnly(m_form->input(code), *m_form->field(code), true);
    // LoadFields() fails only in new mode, when no code can be proposed; the dialog is then
    // rejected without being shown.
    if (!LoadFields(m_mode == EditMode))
        return QDialog::Rejected;
    QWidget *first = m_def.focusOnOpen.isEmpty() ? nullptr : m_form->input(m_def.focusOnOpen);
    if (!first)
        first = m_form->firstInputAfterCode();
    if (first)
        first->setFocus(Qt::OtherFocusReason);
    return exec();
}

bool RecordEditWindow::LoadFields(bool fromRecord)
{
    if (fromRecord) {
        m_form->loadRecord([this](const QString &column) { return m_list->currentValue(column); });
    } else {
        m_form->clearInputs(true);
        const QString code = m_form->codeColumn();
        if (!code.isEmpty()) {
            // The proposal depends on the table, the configured code width and the code column; on
            // failure the error text is shown to the operator.
            const CodeProposal next = dmData().NextCode(m_def.table, m_def.codeWidth, code);
            if (!next) {
                ShowMess(QStringLiteral("无法生成新编号：") + next.error, MessError);
                return false;
            }
            m_form->setValue(code, next.code);
        }
    }
    fieldsLoaded(fromRecord);
    return true;
}

bool RecordEditWindow::save()
{
    // A new row passes a null id, which writeRecord() treats as an insert.
    const QVariant id = m_mode == EditMode ? m_list->currentValue(QStringLiteral("F_ID")) : QVariant();
    const std::optional<QVariant> saved = writeRecord(id);
    if (!saved)
        return false;
    showSavedRow(*saved);
    if (!m_frame->keepsAdding()) {
        accept();
        return true;
    }
    // The row is already saved, so save() returns true even when no next code can be proposed.
    if (LoadFields(false)) {
        QWidget *next = m_def.focusAfterAdd.isEmpty() ? nullptr : m_form->input(m_def.focusAfterAdd);
        if (!next)
            next = m_form->firstInputAfterCode();
        if (next)
            next->setFocus(Qt::OtherFocusReason);
    }
    return true;
}

std::optional<QVariant> RecordEditWindow::writeRecord(const QVariant &id)
{
    return FormSave::run(m_def, m_form, id, *this);
}

void RecordEditWindow::showSavedRow(const QVariant &id)
{
    // The table is reopened first so that the saved row can be located and counted.
    m_list->reopenTable();
    m_list->locateId(id);
    m_list->showRecordCount();
}
