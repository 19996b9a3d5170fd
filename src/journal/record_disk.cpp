#include "journal/record_disk.h"

#include "platform/platform.h"

namespace netdisk {
namespace {

class SystemDisk : public RecordDisk {
 public:
  long long write(int file, const char* data, std::size_t size) override {
    return platform::writeSome(file, data, size);
  }
  bool sync(int file) override { return platform::syncFile(file); }
};

}  // namespace

RecordDisk& systemDisk() {
  static SystemDisk disk;  // holds nothing: every record shares it
  return disk;
}

}  // namespace netdisk
