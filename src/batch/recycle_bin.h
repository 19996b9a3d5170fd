#pragma once

#include <cstdint>
#include <optional>
#include <unordered_set>

#include "session/command_context.h"

namespace netdisk {

/// The ids of the entries in the recycle bin, read a page of 100 at a time (at most 100
/// pages); none when a page could not be read.
std::optional<std::unordered_set<std::uint64_t>> recycledIds(CommandContext& ctx);

}  // namespace netdisk
