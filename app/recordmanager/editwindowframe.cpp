/*
 * Builds the frame around an edit dialog's inputs: an enlarged bold heading at the top, the body
 * widgets the window inserts, and a button row at the bottom. Given a list window, it also adds
 * the continuous-add tick box and four navigator buttons. Each of these calls one of the list's
 * move methods and then emits navigated. A KeyPreview on the dialog routes keys through handleKey,
 * which turns Ctrl+S and Esc into clicks of the two buttons and passes other keys to
 * enterMovesFocus.
 */
#include "app/recordmanager/editwindowframe.h"

#include "app/recordmanager/keypreview.h"
#include "app/recordmanager/recordwindow.h"
#include "app/rules/messages.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

EditWindowFrame::EditWindowFrame(QDialog *window, const QString &heading, RecordWindow *list)
    : QObject(window), m_window(window), m_heading(new QLabel(heading, window))
{
    m_heading->setObjectName(QStringLiteral("Panel1"));
    QFont headingFont = m_heading->font();
    // The heading is 1.4 times the current point size; for example, 9 pt becomes 12.6 pt.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.4);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    m_heading->setAlignment(Qt::AlignCenter);
    m_heading->setMinimumHeight(36);

    auto *buttons = new QHBoxLayout;
    // Created in this order so that the tab order runs from the window's
    // inputs (made before the frame) to "确定" and "取消".
    if (list) {
        m_continuous = new QCheckBox(QStringLiteral("连续新增"), window);
        m_continuous->setObjectName(QStringLiteral("CheckBox1"));
        m_continuous->setChecked(true);
        // Click focus keeps the tick box out of the tab chain between the inputs and the buttons.
        m_continuous->setFocusPolicy(Qt::ClickFocus);
        // Continuous add is offered by default; showRowParts can withdraw it.
        m_offersContinuous = true;

        m_navigator = new QWidget(window);
        m_navigator->setObjectName(QStringLiteral("DBNavigator1"));
        auto *nav = new QHBoxLayout(m_navigator);
        nav->setContentsMargins(0, 0, 0, 0);
        // Each entry pairs an objectName and caption with the RecordWindow member that moves the
        // list's cursor.
        const struct {
            const char *name;
            const char *text;
            void (RecordWindow::*move)();
        } steps[] = {{"nbFirst", "|<", &RecordWindow::moveFirst},
                     {"nbPrior", "<", &RecordWindow::movePrior},
                     {"nbNext", ">", &RecordWindow::moveNext},
                     {"nbLast", ">|", &RecordWindow::moveLast}};
        for (const auto &s : steps) {
            auto *b = new QToolButton(m_navigator);
            b->setObjectName(QString::fromLatin1(s.name));
            b->setText(QString::fromLatin1(s.text));
            // With no focus, a navigator click leaves the keyboard focus where it was.
            b->setFocusPolicy(Qt::NoFocus);
            // The member pointer is copied out of s so that the lambda captures it by value.
            const auto move = s.move;
            connect(b, &QToolButton::clicked, this, [this, list, move] {
                (list->*move)();
                emit navigated();
            });
            nav->addWidget(b);
        }
        buttons->addWidget(m_continuous);
        buttons->addWidget(m_navigator);
    }
    m_ok = new QPushButton(QStringLiteral("确定"), window);
    m_cancel = new QPushButton(QStringLiteral("取消"), window);
    m_ok->setObjectName(QStringLiteral("Button1"));
    m_cancel->setObjectName(QStringLiteral("Button2"));
    // Neither button becomes the dialog's default, so Enter in an input does not press "确定".
    m_ok->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);

    // Here the layout holds only the heading and the button row. addBody inserts before the last
    // item, so bodies land between the two, in call order.
    m_layout = new QVBoxLayout(window);
    m_layout->addWidget(m_heading);
    m_layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, window, &QDialog::reject);
    new KeyPreview(window, [this](QKeyEvent *event) { return handleKey(event); });
}

void EditWindowFrame::addBody(QWidget *body, int stretch)
{
    m_layout->insertWidget(m_layout->count() - 1, body, stretch);
}

void EditWindowFrame::addBody(QLayout *body)
{
    m_layout->insertLayout(m_layout->count() - 1, body);
}

void EditWindowFrame::showRowParts(bool continuousAdd, bool navigator)
{
    // Continuous add is offered only when it is asked for and the tick box exists. A frame made
    // without a list keeps it off whatever the argument.
    m_offersContinuous = continuousAdd && m_continuous;
    if (m_continuous)
        m_continuous->setVisible(continuousAdd);
    if (m_navigator)
        m_navigator->setVisible(navigator);
}

bool EditWindowFrame::keepsAdding() const
{
    // m_offersContinuous can be true only when m_continuous exists, so the pointer is never null
    // here.
    return m_offersContinuous && m_continuous->isChecked();
}

bool EditWindowFrame::typingInACell() const
{
    const QWidget *focus = m_window->focusWidget();
    // Walks up from the focus widget's parent to the dialog. The focus counts as being in a cell
    // editor when some ancestor is the viewport of an item view.
    for (const QWidget *w = focus ? focus->parentWidget() : nullptr; w && w != m_window; w = w->parentWidget())
        if (const auto *view = qobject_cast<const QAbstractItemView *>(w->parentWidget()); view && w == view->viewport())
            return true;
    return false;
}

bool EditWindowFrame::handleKey(QKeyEvent *event)
{
    // Ctrl+S is consumed even when "确定" is disabled, so it never reaches the focused input.
    if (event->key() == Qt::Key_S && event->modifiers() == Qt::ControlModifier) {
        if (m_ok->isEnabled())
            m_ok->click();
        return true;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Esc in a grid cell being typed into drops the typing, not the window.
        if (typingInACell())
            return false;
        // With askBeforeLeaving set, any answer but yes keeps the window open and swallows the
        // Esc.
        if (m_askBeforeLeaving
            && ShowMess(QStringLiteral("真的要退 \"") + m_window->windowTitle() + QStringLiteral("\" 操作界面吗？"),
                        MessQuestion)
                   != AnswerYes)
            return true;
        if (m_cancel->isEnabled())
            m_cancel->click();
        return true;
    }
    // Every other key goes to enterMovesFocus, whose result decides whether the key is consumed.
    return KeyPreview::enterMovesFocus(m_window, event);
}
