// What both systems do the same way, over the calls each gives.
#include "platform/platform.h"

namespace netdisk::platform {

// Writes a sibling "<path>.new" file, syncs it and renames it over `path`, so a reader sees either
// the whole old file or the whole new one. On any failure the temporary is removed and `why` says
// what went wrong.
bool writeOwnerFile(const std::string& path, std::string_view text, std::string& why) {
  const std::size_t slash = path.find_last_of("/\\");
  // slash > 0 skips a file directly under the root, such as "/x", whose folder needs no making.
  if (slash != std::string::npos && slash > 0 && !makeOwnerFolder(path.substr(0, slash), why))
    return false;
  const std::string temporary = path + ".new";
  // A temporary left by an earlier attempt would make the exclusive create below fail.
  removeFile(temporary);
  const int file = openAppend(temporary, true);
  if (file < 0) {
    why = "cannot create " + temporary;
    return false;
  }
  const bool written =
      writeSome(file, text.data(), text.size()) == static_cast<long long>(text.size()) &&
      syncFile(file);
  closeFile(file);
  if (!written || !replaceFile(temporary, path)) {
    removeFile(temporary);
    why = "cannot write " + path;
    return false;
  }
  return true;
}

}  // namespace netdisk::platform
