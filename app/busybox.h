#pragma once

#include <QPointer>
#include <QString>

class QProgressDialog;

// A box without buttons that tells the user long work is under way, shown
// for the life of the object while a window system is there to show it. The
// work keeps the event loop running, so the box paints; the hourglass shows
// over every window meanwhile.
class BusyBox {
public:
    BusyBox(const QString &text, const QString &objectName);
    ~BusyBox();
    BusyBox(const BusyBox &) = delete;
    BusyBox &operator=(const BusyBox &) = delete;

private:
    QPointer<QProgressDialog> m_box;
    bool m_cursorSet = false;
};
