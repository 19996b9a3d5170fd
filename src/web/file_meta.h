#pragma once

#include <cstdint>
#include <string>

namespace netdisk {

/// What the service tells of a file besides its name: sizes and times as it gives them (times in
/// seconds since the epoch), each kUnknown when the answer did not give it.
struct FileMeta {
  static constexpr std::int64_t kUnknown = -1;
  std::int64_t size = kUnknown;
  std::int64_t mtime = kUnknown;  // server_mtime
  std::int64_t ctime = kUnknown;  // server_ctime
  std::int64_t localMtime = kUnknown;
  std::int64_t localCtime = kUnknown;
  std::string md5;  // as the service gives it (hex); empty for a folder or when not given
};

}  // namespace netdisk
