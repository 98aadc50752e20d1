/*
 * Routes ShowMess, AskOkCancel and ShowErrorBox through one replaceable presenter, which by
 * default shows a QMessageBox. Each function fills a MessageRequest with text, kind, caption and
 * buttons, passes it to the current presenter and interprets the answer. setMessagePresenter swaps
 * the presenter, for example for a test that records requests, and hands back the one it replaced.
 */
#include "app/messages.h"

#include "app/programtitle.h"

#include <QApplication>
#include <QAbstractButton>
#include <QMessageBox>

namespace {

// Shows the request in a QMessageBox; Escape or the close box count as "no".
class DialogPresenter : public MessagePresenter {
public:
    int present(const MessageRequest &request) override
    {
        // The active window, if any, parents the box, so it opens over the window that asked.
        QMessageBox box(QApplication::activeWindow());
        box.setText(request.text);
        box.setWindowTitle(request.caption.isEmpty() ? ProgramTitle::kText : request.caption);
        // OK/Cancel requests are checked before the kind; Escape counts as Cancel, which gives
        // AnswerNo.
        if (request.buttons == MessageRequest::Buttons::OkCancel) {
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            box.setEscapeButton(QMessageBox::Cancel);
            return box.exec() == QMessageBox::Ok ? AnswerYes : AnswerNo;
        }
        // Only a question gets Yes/No. Escape or the close box gives AnswerNo.
        switch (request.kind) {
        case MessQuestion:
            box.setIcon(QMessageBox::Question);
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
            box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
            box.setEscapeButton(QMessageBox::No);
            return box.exec() == QMessageBox::Yes ? AnswerYes : AnswerNo;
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
        box.setStandardButtons(QMessageBox::Ok);
        box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
        box.exec();
        return AnswerYes;
    }
};

// Defined before g_presenter in the same file, so the dialog presenter is constructed first and
// the pointer can take its address at static initialisation.
DialogPresenter g_dialogPresenter;
MessagePresenter *g_presenter = &g_dialogPresenter;

}  // namespace

// Null restores the built-in dialog presenter. The previous one is returned so a caller can put it
// back, e.g. setMessagePresenter(old) after a test.
MessagePresenter *setMessagePresenter(MessagePresenter *presenter)
{
    MessagePresenter *previous = g_presenter;
    g_presenter = presenter ? presenter : &g_dialogPresenter;
    return previous;
}

int ShowMess(const QString &text, int kind)
{
    MessageRequest request;
    request.text = text;
    request.kind = kind;
    const int answer = g_presenter->present(request);
    // For other kinds the presenter's answer passes through unchanged. For a question it is folded
    // to two values: a presenter returning anything but AnswerYes yields AnswerNo.
    if (kind != MessQuestion)
        return answer;
    return answer == AnswerYes ? AnswerYes : AnswerNo;
}

bool AskOkCancel(const QString &caption, const QString &text)
{
    MessageRequest request;
    request.text = text;
    request.kind = MessQuestion;
    request.caption = caption;
    request.buttons = MessageRequest::Buttons::OkCancel;
    // True only when the presenter answers AnswerYes; Cancel, Escape and the close box all give
    // false.
    return g_presenter->present(request) == AnswerYes;
}

void ShowErrorBox(const QString &caption, const QString &text)
{
    MessageRequest request;
    request.text = text;
    request.kind = MessError;
    request.caption = caption;
    // The answer is ignored; an error box offers no choice.
    g_presenter->present(request);
}
