#pragma once

#include <QString>

#include <functional>

class QWidget;

// Runs long work (a restore, a compaction) in a worker thread while a box
// with the given text shows and the event loop keeps running, so the
// windows repaint and never freeze. The work must use connections of its
// own; it must not touch widgets. The text may be changed from the worker
// through the setter it is given.
class BackgroundWork {
public:
    using SetText = std::function<void(const QString &text)>;

    static void run(const QString &text, const std::function<void(const SetText &setText)> &work,
                    QWidget *parent = nullptr);
};
