#pragma once

#include <string_view>
#include <vector>

#include "batch/task_runner.h"
#include "ports/command_context.h"

// Finds out what a task whose outcome is unknown did, by looking at the account's files
// through the search interface.
namespace netdisk {

enum class Presence { Present, Gone, Unknown };

/// Whether a file with exactly this path is listed; Unknown when the answer was incomplete, or
/// a full page left the question open.
Presence lookUpPath(CommandContext& ctx, std::string_view path);

/// A rename whose outcome is to be settled.
struct PendingRename {
  Text path;
  Text newName;
};

enum class Renamed { Yes, No, Unknown };

/// Settles each rename by listing: Yes once the new path is listed and the old one is not.
/// Asks again, paced (1 s doubling, at most 30 s), until every one is settled as renamed or
/// the time of `policy` has passed (at least 20 rounds); No for the renames whose last look
/// still showed the file under its old name, Unknown for the rest. A stop ends it.
std::vector<Renamed> settleRenames(CommandContext& ctx, const std::vector<PendingRename>& renames,
                                   const PollPolicy& policy);

}  // namespace netdisk
