#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "cli/subcommands.h"
#include "plan/presets.h"

// Saved chains of rules (方案), shared with the window and the page: list, show, save, delete,
// and the one a rename names.
namespace netdisk::cli {

/// presets list | show NAME | save NAME --rules FILE [--only …] [--ext …] | delete NAME
int runPresets(CliContext& cli);

/// The preset called `name` (UTF-8); none, with the reason printed and `code` set, when the
/// file cannot be read or holds no such preset. (It may be one that cannot be used: its
/// `error` says why.)
std::optional<Preset> namedPreset(CliContext& cli, std::string_view command,
                                  const std::string& name, int& code);

}  // namespace netdisk::cli
