#include "app/programicon.h"

// The pictures are compiled into the static library velcore; its resources
// must be registered by hand before the first read.
static void registerIconResources()
{
    Q_INIT_RESOURCE(programicon);
}

QIcon programIcon()
{
    registerIconResources();
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/velmora-%1.png").arg(size), QSize(size, size));
    return icon;
}
