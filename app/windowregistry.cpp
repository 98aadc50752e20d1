/*
 * Maps the main window's action names either to a factory that builds a function window or to a
 * handler that does the work itself, and opens them on request. The one registry is built on first
 * use and filled by registerFunctionWindows. open() calls a handler directly; otherwise it builds
 * the window, places it, shows it modally and blocks until the window is hidden or destroyed, then
 * deletes it. While a window is showing, m_open holds it under its action name, which stops a
 * second open of the same action and lets openWindow find it.
 */
#include "app/windowregistry.h"

#include "app/formplacement.h"
#include "app/rules/messages.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>

const QString WindowRegistry::kNotAvailable = QStringLiteral("此功能尚未提供。");

namespace {

// Ends a local event loop when the watched window is hidden or destroyed.
class CloseWatcher : public QObject {
public:
    // Either a Hide event or the window's destruction ends the loop, so closing and deleting the
    // window both release the waiting caller.
    CloseWatcher(QWidget *window, QEventLoop *loop) : m_loop(loop)
    {
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, loop, &QEventLoop::quit);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Hide)
            m_loop->quit();
        // Hands the event on unchanged, so the watcher only observes and never swallows it.
        return QObject::eventFilter(watched, event);
    }

private:
    QEventLoop *m_loop;
};

}  // namespace

WindowRegistry &WindowRegistry::instance()
{
    // A function-local static is initialised once, on the first call. The registry is never
    // deleted.
    static WindowRegistry *registry = [] {
        auto *r = new WindowRegistry;
        registerFunctionWindows(*r);
        return r;
    }();
    return *registry;
}

void WindowRegistry::registerWindow(const QString &actionName, Factory factory, int placementMode)
{
    // operator[] creates a missing entry. Registering again replaces the factory and clears any
    // handler, so an entry holds at most one of the two.
    Entry &entry = m_entries[actionName];
    entry.factory = std::move(factory);
    entry.handler = nullptr;
    entry.placementMode = placementMode;
    // Keeps the order of first registration. Registering the same action again neither moves it
    // nor adds it twice.
    if (!m_windowOrder.contains(actionName))
        m_windowOrder.append(actionName);
}

void WindowRegistry::registerHandler(const QString &actionName, Handler handler)
{
    Entry &entry = m_entries[actionName];
    entry.handler = std::move(handler);
    entry.factory = nullptr;
    // A handler opens no window, so its action leaves the list that windowActions returns.
    m_windowOrder.removeAll(actionName);
}

bool WindowRegistry::isAvailable(const QString &actionName) const
{
    const auto it = m_entries.constFind(actionName);
    return it != m_entries.cend() && (it->factory || it->handler);
}

QStringList WindowRegistry::windowActions() const
{
    return m_windowOrder;
}

int WindowRegistry::placementMode(const QString &actionName) const
{
    // An unknown action yields the placement mode of a default-constructed Entry.
    return m_entries.value(actionName).placementMode;
}

QWidget *WindowRegistry::createWindow(const QString &actionName, QWidget *owner) const
{
    const auto it = m_entries.constFind(actionName);
    if (it == m_entries.cend() || !it->factory)
        return nullptr;
    return it->factory(owner);
}

void WindowRegistry::open(const QString &actionName, QWidget *owner)
{
    const auto it = m_entries.constFind(actionName);
    if (it == m_entries.cend() || (!it->factory && !it->handler)) {
        ShowMess(kNotAvailable, MessInformation);
        return;
    }
    if (it->handler) {
        // The handler is copied before the call, so it stays valid even if it registers this
        // action anew and replaces the entry's function.
        const Handler handler = it->handler;
        handler(owner);
        return;
    }
    // One function at a time: the window of this action is already open.
    if (m_open.value(actionName))
        return;
    const int mode = it->placementMode;
    QWidget *window = it->factory(owner);
    if (!window)
        return;
    // The QPointer turns null if the window is destroyed while it shows, so the final delete then
    // deletes nullptr and does nothing.
    QPointer<QWidget> guard(window);
    // Closing then only hides the window, which ends the wait in showModal; the registry itself
    // deletes the window afterwards.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    m_open.insert(actionName, guard);
    DispFormPos(window, mode);
    showModal(window);
    // The name leaves m_open before the delete, so openWindow never hands out a window that is
    // being destroyed.
    m_open.remove(actionName);
    delete guard.data();
}

QWidget *WindowRegistry::openWindow(const QString &actionName) const
{
    return m_open.value(actionName).data();
}

void WindowRegistry::showModal(QWidget *window)
{
    if (auto *dialog = qobject_cast<QDialog *>(window)) {
        dialog->exec();
        return;
    }
    // A child widget needs the Window flag to appear on its own and take application modality.
    if (!window->isWindow())
        window->setWindowFlag(Qt::Window, true);
    window->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    CloseWatcher watcher(window, &loop);
    window->show();
    // A window that hid itself during show() has already sent its Hide event, and entering the
    // loop then would wait for an event that never comes.
    if (window->isVisible())
        loop.exec(QEventLoop::DialogExec);
}
