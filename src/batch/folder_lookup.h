#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "session/command_context.h"

// What a folder of the account holds, read through the service's folder listing: how a row
// whose outcome no answer told is looked up.
namespace netdisk {

struct FolderEntry {
  std::uint64_t fsId = 0;
  bool isDir = false;
};

struct FolderContent {
  /// Every page was read: what is not in `entries` is not in the folder.
  bool complete = false;
  /// The service says there is no such folder.
  bool missing = false;
  std::unordered_map<Text, FolderEntry> entries;  // name (GBK) -> entry
};

/// Lists `folder` (GBK; "" is the root) page by page, 1000 entries a page; a page shorter than
/// that is the last. `requests` counts the requests it sent; a page whose answer is lost is sent
/// up to `tries` times.
FolderContent listFolder(CommandContext& ctx, std::string_view folder, int& requests,
                         int tries = 1);

}  // namespace netdisk
