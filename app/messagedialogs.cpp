/*
 * Installs a QMessageBox-based presenter as the program's default way of showing messages. The
 * presenter chooses the buttons from the request first (OK/Cancel, then a Yes/No warning) and
 * otherwise from the message kind. It reduces each dialog to AnswerYes or AnswerNo, and
 * useMessageDialogs hands setDefaultMessagePresenter one long-lived instance.
 */
#include "app/messagedialogs.h"

#include "app/rules/messages.h"
#include "app/rules/programtitle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

// Shows the request in a QMessageBox; Escape or the close box count as "no".
class DialogPresenter : public MessagePresenter {
    // Sets Yes and No with their own captions and makes Escape mean No. Only a click on Yes
    // returns AnswerYes, so Escape or the close box gives AnswerNo.
    static int askYesNo(QMessageBox &box, QMessageBox::StandardButton preselected)
    {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
        box.setDefaultButton(preselected);
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes ? AnswerYes : AnswerNo;
    }

public:
    int present(const MessageRequest &request) override
    {
        QMessageBox box(QApplication::activeWindow());
        box.setText(request.text);
        // An empty caption falls back to the program title.
        box.setWindowTitle(request.caption.isEmpty() ? ProgramTitle::kText : request.caption);
        if (request.buttons == MessageRequest::Buttons::OkCancel) {
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            return box.exec() == QMessageBox::Ok ? AnswerYes : AnswerNo;
        }
        // The warning form preselects No, so pressing Enter answers no; plain questions below
        // preselect Yes.
        if (request.buttons == MessageRequest::Buttons::WarningYesNo) {
            box.setIcon(QMessageBox::Warning);
            return askYesNo(box, QMessageBox::No);
        }
        // Without special buttons, the kind picks the icon, and only a question gets two buttons.
        switch (request.kind) {
        case MessQuestion:
            box.setIcon(QMessageBox::Question);
            return askYesNo(box, QMessageBox::Yes);
        case MessWarning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessError:
            box.setIcon(QMessageBox::Critical);
            break;
        default:
            box.setIcon(QMessageBox::Information);
            break;
        }
        // Warnings, errors and information show a single OK button.
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
        // Returns AnswerYes however the box was closed, since there is nothing to refuse.
        return AnswerYes;
    }
};

}  // namespace

void useMessageDialogs()
{
    // The function-local static lives until the program ends, so the pointer passed on stays
    // valid; calling again reinstalls the same object.
    static DialogPresenter presenter;
    setDefaultMessagePresenter(&presenter);
}
