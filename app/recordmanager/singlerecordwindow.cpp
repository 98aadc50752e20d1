/*
 * Shows a record list with an edit form placed below the grid, and switches between browsing,
 * where the record and navigation buttons work and the form is hidden, and editing, where only
 * save and cancel work. SetBrowsing flips that state and ShowValues fills the form from the cursor
 * row or clears it. newRecord and editRecord enter editing. saveRecord hands the form to FormSave,
 * reads the list again and puts the cursor on the saved id. m_changing tells the save whether it
 * updates the current row's F_ID or writes a new record.
 */
#include "app/recordmanager/singlerecordwindow.h"

#include "app/datamodule.h"
#include "app/grid/gridconfig.h"
#include "app/grid/gridview.h"
#include "app/rules/messages.h"
#include "app/recordmanager/recordform.h"
#include "app/recordmanager/recordlistwindow.h"
#include "app/recordmanager/windowtoolbar.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QToolButton>

SingleRecordWindow::SingleRecordWindow(const RecordWindowDef &list, const EditWindowDef &form, QWidget *parent)
    : RecordWindow(list, parent), m_formDef(form), m_form(new RecordForm(form, this))
{
    WindowToolBar *bar = toolBar();
    // Toolbar order: record buttons, navigation, save and cancel, the report settings button with
    // no export name, exit, then the description's extra buttons placed by their anchors.
    addRecordButtons([this] { newRecord(); }, [this] { editRecord(); }, [this] { deleteRecord(); });
    bar->addSeparator();
    addNavigationButtons();
    bar->addSeparator();
    connect(bar->addButton(QStringLiteral("tbSave"), QStringLiteral("保存")), &QToolButton::clicked, this,
            &SingleRecordWindow::saveRecord);
    connect(bar->addButton(QStringLiteral("tbCancel"), QStringLiteral("取消")), &QToolButton::clicked, this,
            &SingleRecordWindow::cancelEdit);
    bar->addSeparator();
    addReportButtons(QStringLiteral("tbset"), QString());
    bar->addSeparator();
    addExitButton();
    addExtraButtons();

    // Under the list the memos keep to a few lines, so that the list stays in view.
    for (QPlainTextEdit *memo : m_form->findChildren<QPlainTextEdit *>())
        memo->setMaximumHeight(memo->fontMetrics().lineSpacing() * 4 + 12);
    addBelowGrid(m_form);
    // The window starts out browsing, so the form stays hidden until new or edit is pressed.
    SetBrowsing(true);
}

SingleRecordWindow::~SingleRecordWindow() = default;

// The table statement (with the area condition when described), then the described order-by after
// a space.
BoundStatement SingleRecordWindow::listStatement() const
{
    BoundStatement s = tableStatement();
    s.append(QLatin1Char(' ') + windowDefinition().orderBy);
    return s;
}

void SingleRecordWindow::openWindow()
{
    // Cleared first, so that a save after opening never counts as an update of the current row.
    m_changing = false;
    // The list is opened before the stored column settings and formats are applied; the form then
    // shows the first row, where openTable leaves the cursor.
    openTable(listStatement());
    const RecordWindowDef &def = windowDefinition();
    if (!def.gridKey.isEmpty())
        LoadGridConfig(grid(), def.gridKey);
    applyDisplayFormats();
    ShowValues(true);
}

void SingleRecordWindow::SetBrowsing(bool browse)
{
    // Each button in the list is enabled exactly while browsing, and save and cancel only while
    // editing. The grid is locked while editing, so the cursor, and with it the row being changed,
    // cannot move.
    m_browsing = browse;
    for (const char *name : {"tbNew", "tbEdit", "tbDel", "tbFirst", "tbPrior", "tbNext", "tbLast", "tbExit",
                             "tbPrint", "tbset"})
        toolBar()->setButtonEnabled(QString::fromLatin1(name), browse);
    toolBar()->setButtonEnabled(QStringLiteral("tbSave"), !browse);
    toolBar()->setButtonEnabled(QStringLiteral("tbCancel"), !browse);
    grid()->setEnabled(browse);
    m_form->setVisible(!browse);
    m_form->setEnabled(!browse);
}

void SingleRecordWindow::ShowValues(bool fromRow)
{
    // true reads each form column through currentValue of the cursor row; false empties the inputs
    // for a new record.
    if (fromRow)
        m_form->loadRecord([this](const QString &column) { return currentValue(column); });
    else
        m_form->clearInputs(false);
}

void SingleRecordWindow::currentRecordChanged(int row)
{
    // The hidden panel follows the cursor while browsing.
    if (row >= 0 && m_browsing)
        ShowValues(true);
}

QList<QWidget *> SingleRecordWindow::snapshotCompanions()
{
    // Saving is no part of a picture, so the plain pattern window shows the
    // editing state as well as the function's own class would.
    auto *editing = new SingleRecordWindow(windowDefinition(), m_formDef, parentWidget());
    editing->setObjectName(objectName() + QStringLiteral("_editing"));
    editing->resize(size());
    editing->show();
    editing->newRecord();
    return {editing};
}

// When the form has a code column, the data module proposes the next code for the described table
// and width. If it cannot, the error is shown and the window goes back to browsing, showing the
// current row, or an empty form when the list has no rows. Focus goes to the first input after the
// code.
void SingleRecordWindow::newRecord()
{
    SetBrowsing(false);
    ShowValues(false);
    m_form->setEditing(false);
    const QString code = m_form->codeColumn();
    if (!code.isEmpty()) {
        const CodeProposal next = dmData().NextCode(m_formDef.table, m_formDef.codeWidth, code);
        if (!next) {
            ShowMess(QStringLiteral("无法生成新编号：") + next.error, MessError);
            SetBrowsing(true);
            ShowValues(hasRows());
            return;
        }
        m_form->setValue(code, next.code);
    }
    if (QWidget *first = m_form->firstInputAfterCode())
        first->setFocus(Qt::OtherFocusReason);
}

void SingleRecordWindow::editRecord()
{
    // Refused on an empty list. Otherwise the current row is loaded and m_changing is set, so that
    // saveRecord updates that row.
    if (!hasRows()) {
        ShowMess(RecordListWindow::kEmptyTable, MessError);
        return;
    }
    SetBrowsing(false);
    ShowValues(true);
    m_form->setEditing(true);
    m_changing = true;
    if (QWidget *first = m_form->firstInputAfterCode())
        first->setFocus(Qt::OtherFocusReason);
}

void SingleRecordWindow::cancelEdit()
{
    // Drops the edit without writing and shows the current row again, or an empty form when there
    // are no rows.
    SetBrowsing(true);
    ShowValues(hasRows());
    m_changing = false;
}

bool SingleRecordWindow::saveRecord()
{
    // An edit passes the current row's F_ID and a new record passes an empty id. A failed or
    // refused save returns nothing and leaves the form editing. Otherwise the list is read again
    // and the cursor moves to the returned id; locateId falls back to the last row when that id is
    // not found.
    const QVariant id = m_changing ? currentValue(QStringLiteral("F_ID")) : QVariant();
    const std::optional<QVariant> saved = FormSave::run(m_formDef, m_form, id, *this);
    if (!saved)
        return false;
    m_changing = false;
    SetBrowsing(true);
    reopenTable();
    locateId(*saved);
    ShowValues(hasRows());
    showRecordCount();
    return true;
}

bool SingleRecordWindow::confirmDelete()
{
    return askDelete(windowDefinition().deleteQuestion);
}

void SingleRecordWindow::deleteRecord()
{
    // Nothing happens on an empty list or when the question is answered no.
    if (!hasRows() || !confirmDelete())
        return;
    // The list is read again only when deleteCurrentRow says so, which includes a row that another
    // client had already deleted.
    if (deleteCurrentRow()) {
        reopenTable();
        ShowValues(hasRows());
    }
}

bool SingleRecordWindow::handleKey(QKeyEvent *event)
{
    // The record keys come first; any other key goes to the base window's navigation keys.
    if (const std::optional<bool> pressed = pressRecordKey(event))
        return *pressed;
    return RecordWindow::handleKey(event);
}
