#include "app/rules/programversion.h"

#include <cstdio>
#include <cstring>

// CMakeLists.txt defines VELMORA_VERSION for this file alone, so that a new
// version recompiles nothing else.
QString programVersion()
{
    return QStringLiteral(VELMORA_VERSION);
}

bool printVersionIfAsked(const char *program, int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, VELMORA_VERSION);
            return true;
        }
    }
    return false;
}
