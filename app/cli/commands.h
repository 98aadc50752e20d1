#pragma once

#include "app/cli/commandline.h"

// The subcommands of velctl; each takes its arguments and the settings of
// the database the operator logged in to (empty when none logged in yet),
// and returns the program's exit code (cli::Exit).
namespace cli {

using Run = int (*)(const Arguments &arguments, const db::DbSettings &settings);

int reconcile(const Arguments &arguments, const db::DbSettings &settings);
int bill(const Arguments &arguments, const db::DbSettings &settings);
int pay(const Arguments &arguments, const db::DbSettings &settings);
int cancel(const Arguments &arguments, const db::DbSettings &settings);
int demo(const Arguments &arguments, const db::DbSettings &settings);
int exportList(const Arguments &arguments, const db::DbSettings &settings);
int backup(const Arguments &arguments, const db::DbSettings &settings);
int restore(const Arguments &arguments, const db::DbSettings &settings);

}  // namespace cli
