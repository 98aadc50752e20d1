// velctl: the command line for scripts and cron jobs. It works on the
// database of a Config.ini (--config PATH, else the one beside the program)
// with the same rule classes as the windows, and needs no display.
//
// Exit codes: 0 done, 1 refused by the rules (or problems found), 2 bad
// input, 3 the database failed.

#include "app/cli/commands.h"
#include "app/rules/programversion.h"

#include <QCoreApplication>

#include <cstdio>
#include <functional>

namespace {

struct Command {
    const char *name;
    const char *synopsis;
    std::function<int(const QStringList &)> run;
};

const Command kCommands[] = {
    {"demo", "demo [--houses N] [--months M] [--force]", cli::demo},
    {"bill", "bill --area NAME --item NAME --date yyyy-MM-dd [--deadline yyyy-MM-dd] [--again] [--json]", cli::bill},
    {"pay", "pay --house ID (--records ID,ID...|--all) [--method TEXT] [--tendered X] [--discount X] "
            "[--date yyyy-MM-dd] [--json]",
     cli::pay},
    {"cancel", "cancel RECEIPT [--json]", cli::cancel},
    {"reconcile", "reconcile [--json]", cli::reconcile},
    {"backup", "backup [--to FOLDER] [--json]", cli::backup},
    {"restore", "restore FILE [--end-sessions]", cli::restore},
    {"export", "export WINDOW --out FILE.xlsx|FILE.pdf", cli::exportList},
};

int usage()
{
    std::fprintf(stderr, "usage: velctl COMMAND [options] [--config PATH]\n       velctl --version\n");
    for (const Command &c : kCommands)
        std::fprintf(stderr, "  velctl %s\n", c.synopsis);
    return 2;
}

}  // namespace

int main(int argc, char **argv)
{
    if (printVersionIfAsked("velctl", argc, argv))
        return 0;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2)
        return usage();
    for (const Command &c : kCommands)
        if (arguments.at(1) == QLatin1String(c.name))
            return c.run(arguments);
    return usage();
}
