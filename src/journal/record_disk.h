#pragma once

#include <cstddef>

// Where a run's record is written: the disk itself, or (in tests) a disk that fills up.
namespace netdisk {

class RecordDisk {
 public:
  virtual ~RecordDisk() = default;
  /// Writes some of `data` to the open file `file`: the bytes written, or -1 with errno set.
  virtual long long write(int file, const char* data, std::size_t size) = 0;
  /// Puts what was written to `file` on the disk; false with errno set.
  virtual bool sync(int file) = 0;
};

/// The disk, through the platform's calls.
RecordDisk& systemDisk();

}  // namespace netdisk
