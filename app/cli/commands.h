#pragma once

#include <QStringList>

// The subcommands of velctl; each takes the whole argument list and returns
// the program's exit code (cli::Exit).
namespace cli {

int reconcile(const QStringList &arguments);
int bill(const QStringList &arguments);
int pay(const QStringList &arguments);
int cancel(const QStringList &arguments);
int demo(const QStringList &arguments);
int exportList(const QStringList &arguments);

}  // namespace cli
