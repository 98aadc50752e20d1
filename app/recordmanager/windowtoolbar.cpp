/*
 * Builds a fixed, non-floating toolbar of named tool buttons that show their caption under an icon
 * picked from the current style by the button's name. The name given to addButton is the key later
 * used by button, clickIfEnabled and setButtonEnabled, which search the toolbar's direct children
 * by object name. addMenuButton adds a popup menu whose entries call run with their zero-based
 * index, while a plain click calls run(0). insertButton appends a button first and then moves its
 * action next to an anchor button's action.
 */
#include "app/recordmanager/windowtoolbar.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

namespace {

// Names are compared in lower case, so "tbNew" and "TBNEW" both get the file icon. SP_CustomBase
// marks "no match", and an unknown name yields an empty QIcon. "tbexport" and "tbexpert" share the
// save icon.
QIcon iconFor(const QString &name, const QStyle *style)
{
    const QString n = name.toLower();
    QStyle::StandardPixmap p = QStyle::SP_CustomBase;
    if (n == QLatin1String("tbnew"))
        p = QStyle::SP_FileIcon;
    else if (n == QLatin1String("tbedit"))
        p = QStyle::SP_FileDialogDetailedView;
    else if (n == QLatin1String("tbdel"))
        p = QStyle::SP_TrashIcon;
    else if (n == QLatin1String("tbfirst"))
        p = QStyle::SP_MediaSkipBackward;
    else if (n == QLatin1String("tbprior"))
        p = QStyle::SP_MediaSeekBackward;
    else if (n == QLatin1String("tbnext"))
        p = QStyle::SP_MediaSeekForward;
    else if (n == QLatin1String("tblast"))
        p = QStyle::SP_MediaSkipForward;
    else if (n == QLatin1String("tbsave"))
        p = QStyle::SP_DialogSaveButton;
    else if (n == QLatin1String("tbcancel"))
        p = QStyle::SP_DialogCancelButton;
    else if (n == QLatin1String("tbprint"))
        p = QStyle::SP_FileDialogContentsView;
    else if (n == QLatin1String("tbset"))
        p = QStyle::SP_FileDialogInfoView;
    else if (n == QLatin1String("tbexport") || n == QLatin1String("tbexpert"))
        p = QStyle::SP_DialogSaveButton;
    else if (n == QLatin1String("tbquery"))
        p = QStyle::SP_BrowserReload;
    else if (n == QLatin1String("tbexit"))
        p = QStyle::SP_DialogCloseButton;
    return p == QStyle::SP_CustomBase ? QIcon() : style->standardIcon(p);
}

}  // namespace

WindowToolBar::WindowToolBar(QWidget *parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ToolBar1"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setFocusPolicy(Qt::NoFocus);
}

QToolButton *WindowToolBar::addButton(const QString &name, const QString &caption)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(caption);
    button->setIcon(iconFor(name, style()));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    // addWidget appends an action for the button to actions(), and insertButton relies on that
    // action being the last one.
    addWidget(button);
    return button;
}

QToolButton *WindowToolBar::addMenuButton(const QString &name, const QString &caption, const QStringList &entries,
                                          const std::function<void(int entry)> &run)
{
    QToolButton *button = addButton(name, caption);
    // With zero or one entry no menu is built, and the button only calls run(0) when clicked.
    if (entries.size() > 1) {
        auto *menu = new QMenu(button);
        for (int i = 0; i < entries.size(); ++i) {
            QAction *a = menu->addAction(entries.at(i));
            a->setObjectName(name + QStringLiteral("Item") + QString::number(i + 1));
            // i is captured by value so each action reports its own index. For entries
            // {"A","B","C"} on button "tbPrint", the third action is named "tbPrintItem3" and
            // calls run(2).
            connect(a, &QAction::triggered, button, [run, i] { run(i); });
        }
        button->setMenu(menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // In MenuButtonPopup mode, clicking the main part of the button emits clicked and runs entry
    // 0, and the arrow part opens the menu.
    connect(button, &QToolButton::clicked, button, [run] { run(0); });
    return button;
}

QToolButton *WindowToolBar::button(const QString &name) const
{
    // Returns null when no direct child has this name, so both callers below do nothing for
    // unknown names.
    return findChild<QToolButton *>(name, Qt::FindDirectChildrenOnly);
}

bool WindowToolBar::clickIfEnabled(const QString &name)
{
    QToolButton *b = button(name);
    if (!b || !b->isEnabled())
        return false;
    b->click();
    return true;
}

void WindowToolBar::setButtonEnabled(const QString &name, bool enabled)
{
    if (QToolButton *b = button(name))
        b->setEnabled(enabled);
}

QToolButton *WindowToolBar::insertButton(const QString &name, const QString &caption, const QString &anchor,
                                         bool before, int icon)
{
    QToolButton *added = addButton(name, caption);
    // A negative icon keeps the name-based icon that addButton set.
    if (icon >= 0)
        added->setIcon(style()->standardIcon(static_cast<QStyle::StandardPixmap>(icon)));
    QAction *addedAction = actions().constLast();
    const QList<QAction *> all = actions();
    const QToolButton *anchorButton = anchor.isEmpty() ? nullptr : button(anchor);
    // With an empty or unknown anchor the loop body never runs, and the button stays at the end.
    for (int i = 0; anchorButton && i < all.size(); ++i) {
        if (widgetForAction(all.at(i)) != anchorButton || all.at(i) == addedAction)
            continue;
        // When inserting after the last action, value(i + 1) returns null, and
        // insertAction(nullptr, ...) appends. If the action that follows the anchor is already the
        // new one, it is in place and nothing moves.
        QAction *next = before ? all.at(i) : all.value(i + 1);
        if (next == addedAction)
            break;
        removeAction(addedAction);
        insertAction(next, addedAction);
        // The button is shown explicitly after its action has been removed and inserted again.
        added->show();
        break;
    }
    return added;
}
