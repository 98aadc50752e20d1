/*
 * Sends every message box through one MessagePresenter pointer, g_presenter, which tests can swap;
 * a presenter writing to the error stream is the fallback and the starting default. ShowMess,
 * AskOkCancel, AskWarningYesNo and ShowErrorBox each build one MessageRequest and call present
 * once.
 */
#include "app/rules/messages.h"

#include "app/rules/programtitle.h"

#include <cstdio>

namespace {

// Without a window system the messages go to the error stream; a question
// there is answered "no", so nothing is done that was not confirmed.
class ConsolePresenter : public MessagePresenter {
public:
    int present(const MessageRequest &request) override
    {
        const QString caption = request.caption.isEmpty() ? ProgramTitle::kText : request.caption;
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(request.text));
        // Any request with explicit buttons counts as a question, so AskOkCancel and
        // AskWarningYesNo return false here.
        const bool asks = request.kind == MessQuestion || request.buttons != MessageRequest::Buttons::ByKind;
        return asks ? AnswerNo : AnswerYes;
    }
};

ConsolePresenter g_consolePresenter;
MessagePresenter *g_default = &g_consolePresenter;
MessagePresenter *g_presenter = &g_consolePresenter;

}  // namespace

void setDefaultMessagePresenter(MessagePresenter *presenter)
{
    MessagePresenter *next = presenter ? presenter : &g_consolePresenter;
    // A presenter set through setMessagePresenter stays in place; only one that is the old default
    // follows the new default.
    if (g_presenter == g_default)
        g_presenter = next;
    g_default = next;
}

MessagePresenter *setMessagePresenter(MessagePresenter *presenter)
{
    MessagePresenter *previous = g_presenter;
    g_presenter = presenter ? presenter : g_default;
    return previous;
}

int ShowMess(const QString &text, int kind)
{
    MessageRequest request;
    request.text = text;
    request.kind = kind;
    const int answer = g_presenter->present(request);
    if (kind != MessQuestion)
        return answer;
    // For questions any answer other than AnswerYes becomes AnswerNo; other kinds pass the
    // presenter's answer through.
    return answer == AnswerYes ? AnswerYes : AnswerNo;
}

namespace {

bool ask(const QString &caption, const QString &text, int kind, MessageRequest::Buttons buttons)
{
    MessageRequest request;
    request.text = text;
    request.kind = kind;
    request.caption = caption;
    request.buttons = buttons;
    return g_presenter->present(request) == AnswerYes;
}

}  // namespace

bool AskOkCancel(const QString &caption, const QString &text)
{
    return ask(caption, text, MessQuestion, MessageRequest::Buttons::OkCancel);
}

bool AskWarningYesNo(const QString &caption, const QString &text)
{
    return ask(caption, text, MessWarning, MessageRequest::Buttons::WarningYesNo);
}

void ShowErrorBox(const QString &caption, const QString &text)
{
    MessageRequest request;
    request.text = text;
    request.kind = MessError;
    request.caption = caption;
    g_presenter->present(request);
}
