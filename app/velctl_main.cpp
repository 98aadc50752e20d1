// velctl: the command line for scripts and cron jobs. It works on the
// database of a Config.ini (--config PATH, else the one beside the program)
// with the same rule classes as the windows, and needs no display. An
// operator logs in for every subcommand, and its permissions and areas apply
// as in the windows.
//
// Exit codes: 0 done, 1 refused by the rules (or problems found), 2 bad
// input, 3 the database failed, 4 not logged in or not allowed.

#include "app/cli/commandline.h"
#include "app/cli/commands.h"
#include "app/rules/programversion.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

// Who may run a subcommand.
enum class Login {
    Operator,   // an operator with the permission of the window that does the same work
    WhenGiven,  // anyone; an operator when named (demo: only into a database without data)
    InClient    // the client logs in and checks the window's own permission (export)
};

struct Command {
    const char *name;
    cli::OptionSet options;
    Login login;
    const char *actionCode;   // the permission code of the window that does the same work
    cli::Run run;
};

QStringList list(std::initializer_list<const char *> names)
{
    QStringList out;
    for (const char *name : names)
        out << QString::fromLatin1(name);
    return out;
}

// Every subcommand with its options and the function whose permission it needs.
const QList<Command> &commands()
{
    static const QList<Command> table{
        {"demo", {QStringLiteral("demo [--houses N] [--months M] [--json]"), list({"--houses", "--months"}), list({"--json"})},
         Login::WhenGiven, "", cli::demo},
        {"bill",
         {QStringLiteral("bill --area NAME --item NAME --date yyyy-MM-dd [--deadline yyyy-MM-dd] [--again] [--json]"),
          list({"--area", "--item", "--date", "--deadline"}), list({"--again", "--json"})},
         Login::Operator, "303", cli::bill},   // 生成物业费
        {"pay",
         {QStringLiteral("pay --house ID (--records ID,ID...|--all) [--method TEXT] [--tendered X [--short-payment]] "
                         "[--discount X] [--date yyyy-MM-dd] [--json]"),
          list({"--house", "--records", "--method", "--tendered", "--discount", "--date"}),
          list({"--all", "--short-payment", "--json"})},
         Login::Operator, "304", cli::pay},    // 收取物业费
        {"cancel", {QStringLiteral("cancel RECEIPT [--json]"), {}, list({"--json"})}, Login::Operator, "402",
         cli::cancel},                         // 交费收款单查询, whose "删除" cancels a receipt
        {"reconcile", {QStringLiteral("reconcile [--json]"), {}, list({"--json"})}, Login::Operator, "402",
         cli::reconcile},                      // the receipts and what they settled
        {"backup", {QStringLiteral("backup [--to FOLDER] [--json]"), list({"--to"}), list({"--json"})},
         Login::Operator, "104", cli::backup}, // 数据备份恢复
        {"restore",
         {QStringLiteral("restore FILE --access-code CODE --accept-data-loss [--end-sessions]"),
          list({"--access-code"}), list({"--accept-data-loss", "--end-sessions"})},
         Login::Operator, "104", cli::restore},
        {"export", {QStringLiteral("export WINDOW --out FILE.xlsx|FILE.pdf"), list({"--out"}), {}}, Login::InClient, "",
         cli::exportList},
    };
    return table;
}

int usage()
{
    std::fprintf(stderr, "usage: velctl COMMAND [options] [--config PATH]\n       velctl --version\n");
    for (const Command &c : commands())
        std::fprintf(stderr, "  velctl %s %s\n", qPrintable(c.options.synopsis),
                     c.login == Login::WhenGiven ? "[LOGIN]" : "LOGIN");
    std::fprintf(stderr, "LOGIN: %s\n", qPrintable(ScriptLogin::kUsage));
    return cli::BadInput;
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
    for (const Command &c : commands()) {
        if (arguments.at(1) != QLatin1String(c.name))
            continue;
        cli::OptionSet options = c.options;
        options.loginOptional = c.login == Login::WhenGiven;
        const cli::Arguments args(arguments, options);
        if (!args.error().isEmpty())
            return args.usage(args.error());
        db::DbSettings settings;
        if (c.login == Login::Operator) {
            if (const int refused = cli::logIn(args, QString::fromLatin1(c.actionCode), &settings))
                return refused;
        }
        return c.run(args, settings);
    }
    return usage();
}
