#pragma once

#include <algorithm>
#include <cerrno>
#include <optional>

#include "journal/record_disk.h"

namespace netdisk::testing {

/// A disk for runs' records that fills up: writes fail once `left` more bytes are written (the
/// write that does not fit is cut, as on a real disk); none: never full.
class FillingDisk : public RecordDisk {
 public:
  long long write(int file, const char* data, std::size_t size) override {
    if (left) {
      if (*left == 0) {
        errno = ENOSPC;
        return -1;
      }
      size = std::min(size, *left);
      *left -= size;
    }
    return systemDisk().write(file, data, size);
  }
  bool sync(int file) override { return systemDisk().sync(file); }

  std::optional<std::size_t> left;
};

}  // namespace netdisk::testing
