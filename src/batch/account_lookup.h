#pragma once

#include <optional>
#include <string_view>

#include "batch/batch_settings.h"
#include "ports/command_context.h"

// Finds out what a task whose answer was lost did, by looking at the account's files through
// the search interface.
namespace netdisk {

/// Whether a file with exactly this path exists; none when no complete answer came back.
std::optional<bool> fileExists(CommandContext& ctx, std::string_view path);

/// Whether `path` was renamed to `newName`: the new path exists and the old one does not.
/// Tries `settings.lookupAttempts` times; none when no attempt got complete answers.
std::optional<bool> wasRenamed(CommandContext& ctx, std::string_view path, std::string_view newName,
                               const BatchSettings& settings);

}  // namespace netdisk
