#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command_args.h"
#include "plan/requests.h"

// The options that say which rows a batch acts on and by which rules a rename names them.
namespace netdisk::cli {

/// The whole of a file given to an option: a regular file of at most `limit` bytes, else a
/// usage error (printed) and none.
std::optional<std::string> readOptionFile(CliContext& cli, std::string_view command,
                                          std::string_view option, const std::string& file,
                                          std::size_t limit);

/// The filter of `--only files|folders` and `--ext LIST`; none after a usage error.
std::optional<Filter> filterOption(CliContext& cli, std::string_view command,
                                   const CommandArgs& args);

/// The chain of `rename`'s options, in this order: --mapping FILE, the rules of --rules FILE,
/// --regex PATTERN --to TEMPLATE [--ignore-case] [--scope S], --case lower|upper|title. None
/// after a usage error, which names the problem (the rule, the member, where a pattern fails).
std::optional<std::vector<Rule>> renameRules(CliContext& cli, const CommandArgs& args,
                                             std::string_view command = "rename",
                                             bool required = true);

/// The rows of a rename table whose paths the listing does not hold: counted on the error
/// stream, never sent.
void reportUnlistedMappings(CliContext& cli, const std::vector<Rule>& rules);

}  // namespace netdisk::cli
