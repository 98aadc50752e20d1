#pragma once

#include <QString>

// The name the client shows of itself: on the splash picture, as the default
// caption of a message box and as the main window's caption until its first
// showing. It is kept here and not as Qt's application display name, which
// the window system would append to the title of every window.
class ProgramTitle {
public:
    static const QString kText;   // "Korrin物业管理软件(网络版)"

    // Names the running client; the program calls it before any window exists.
    static void applyToApplication();
};
