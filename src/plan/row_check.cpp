#include "plan/row_check.h"

namespace netdisk {

bool rowIsSendable(std::string_view name, std::string_view path) {
  // Trail bytes of GBK characters are 0x40 or above, so "/" and "?" are always whole characters.
  if (name.empty() || path.find('?') != std::string_view::npos) return false;
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return false;
  return path.substr(slash + 1) == name;
}

}  // namespace netdisk
