#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text/unicode_escape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t pumps = 0;
  netdisk::percentUnescapeFallback(std::string_view(reinterpret_cast<const char*>(data), size),
                                   [&pumps] { ++pumps; });
  // The pump runs once per position examined: never more often than there are bytes.
  if (pumps > size) std::abort();
  return 0;
}
