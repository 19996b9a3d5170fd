#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cli/cli_options.h"
#include "cli/console_ports.h"
#include "cli/row_output.h"
#include "session/command_context.h"

namespace netdisk::cli {

/// Exit codes of netdisk-batch-cli.
enum ExitCode {
  kExitOk = 0,      // every selected row succeeded or was skipped by a check
  kExitFailed = 1,  // a row failed or is unknown, the service refused, or a stop
  kExitUsage = 2,
  kExitLoginExpired = 3,
  kExitVerification = 4,
  kExitRecord = 5,  // the run's record could not be written
};

/// What a subcommand works with. A subcommand checks its arguments first and only then opens
/// the session, so that a usage error sends nothing.
struct CliContext {
  const CliOptions& options;
  CommandContext& command;  // state, ports, http, hosts
  ConsolePrompts& prompts;
  ConsoleProgress& progress;
  RowOutput& output;
  std::vector<Text> args;     // the subcommand's arguments, converted to GBK
  std::string journalFolder;  // where runs are recorded
  std::ostream& out;          // results, UTF-8
  std::ostream& err;          // notes and errors, UTF-8
  /// Runs the short bootstrap; gives kExitOk once `command.state` holds bdstoken and appId,
  /// else the exit code to end with (the reason is printed).
  std::function<int()> openSession;

  /// A GBK text as the terminal shows it (UTF-8).
  static std::string terminal(std::string_view gbk);
};

/// One line of the subcommand table.
struct Subcommand {
  std::string_view name;
  std::string_view usage;       // arguments after the name, for --help
  std::string_view summary;     // one line for --help
  int (*run)(CliContext& cli);  // gives an ExitCode
};

/// Every subcommand, in the order --help lists them.
const std::vector<Subcommand>& subcommandTable();
/// The subcommand called `name`, or null.
const Subcommand* findSubcommand(std::string_view name);

}  // namespace netdisk::cli
