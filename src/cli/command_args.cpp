/*
 * Parses a subcommand's own arguments against an ArgsShape and prints usage errors in one format.
 * Value options need their value as a separate token. Unlike the global options, "--name=value" is
 * not split here, so it fails as an unknown option.
 */
#include "cli/command_args.h"

#include <climits>

namespace netdisk::cli {

Text CommandArgs::value(const std::string& option, const Text& fallback) const {
  const auto it = values.find(option);
  return it == values.end() ? fallback : it->second;
}

int usageError(CliContext& cli, std::string_view command, const std::string& why) {
  cli.err << "netdisk-batch-cli: " << command << ": " << why
          << "\nTry 'netdisk-batch-cli --help'.\n";
  return kExitUsage;
}

std::optional<CommandArgs> parseCommandArgs(CliContext& cli, std::string_view command,
                                            const ArgsShape& shape) {
  CommandArgs parsed;
  for (size_t i = 0; i < cli.args.size(); ++i) {
    const Text& arg = cli.args[i];
    // The next token is the value whatever it looks like. A repeated option keeps its last value.
    if (shape.valueOptions.count(arg)) {
      if (i + 1 >= cli.args.size()) {
        usageError(cli, command, arg + " needs a value");
        return std::nullopt;
      }
      parsed.values[arg] = cli.args[++i];
    } else if (shape.flags.count(arg)) {
      parsed.flags.insert(arg);
    } else if (arg.size() > 1 && arg[0] == '-') {
      usageError(cli, command, "unknown option '" + CliContext::terminal(arg) + "'");
      return std::nullopt;
    } else if (!parsed.word) {
      parsed.word = arg;
    } else {
      usageError(cli, command,
                 "more than one " + std::string(shape.wordName) + " ('" +
                     CliContext::terminal(arg) + "')");
      return std::nullopt;
    }
  }
  if (shape.wordRequired && !parsed.word) {
    usageError(cli, command, std::string("no ") + shape.wordName + " given");
    return std::nullopt;
  }
  return parsed;
}

std::optional<int> wholeNumber(CliContext& cli, std::string_view command, const std::string& option,
                               const Text& text, int low, int high) {
  long long value = 0;
  // At most ten digits, so value stays far inside long long before the range test. Signs and
  // spaces fail, so "-1" is rejected. Accumulation stops at the first non-digit.
  bool digits = !text.empty() && text.size() <= 10;
  for (const char c : text) {
    if (c < '0' || c > '9') digits = false;
    if (digits) value = value * 10 + (c - '0');
  }
  if (!digits || value < low || value > high) {
    usageError(cli, command,
               option + ": '" + CliContext::terminal(text) + "' is not a whole number from " +
                   std::to_string(low) + " to " + std::to_string(high));
    return std::nullopt;
  }
  // The value lies within [low, high] here, so it fits in int.
  return static_cast<int>(value);
}

}  // namespace netdisk::cli
