#pragma once

#include <QString>

// The version of the suite, "0.2.0": the CMake project version, the one place
// it is set. Every program's --version, the about box and the package name
// show it.
QString programVersion();

// When the arguments hold --version, prints "<program> <version>" on standard
// output and returns true. Called before any application object exists, so
// that the client answers without a display.
bool printVersionIfAsked(const char *program, int argc, char **argv);
