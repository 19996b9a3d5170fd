#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

#include "cli/subcommands.h"

namespace netdisk::cli {

/// The arguments of a subcommand: at most one word (a keyword, a run), options with a value
/// and flags. Options may come before or after the word.
struct CommandArgs {
  std::optional<Text> word;
  std::map<std::string, Text> values;
  std::set<std::string> flags;

  bool has(const std::string& flag) const { return flags.count(flag) > 0; }
  /// The value of an option, or `fallback` when it was not given.
  Text value(const std::string& option, const Text& fallback = {}) const;
};

/// What a subcommand accepts.
struct ArgsShape {
  std::set<std::string> valueOptions;
  std::set<std::string> flags;
  bool wordRequired = true;
  const char* wordName = "keyword";
};

/// Parses `cli.args`; prints why (a usage error) and gives none when they do not fit.
std::optional<CommandArgs> parseCommandArgs(CliContext& cli, std::string_view command,
                                            const ArgsShape& shape);
/// Prints a usage error of `command` and gives kExitUsage.
int usageError(CliContext& cli, std::string_view command, const std::string& why);
/// A whole number from `low` to `high` given as `option`; none (usage error printed) if not.
std::optional<int> wholeNumber(CliContext& cli, std::string_view command, const std::string& option,
                               const Text& text, int low, int high);

}  // namespace netdisk::cli
