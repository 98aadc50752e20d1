#pragma once

#include <QIcon>

// The suite's icon, the same pictures the desktop menu shows, for the title
// bars of the client's and the setup program's windows. PNGs, so that no
// SVG plugin has to be installed.
QIcon programIcon();
