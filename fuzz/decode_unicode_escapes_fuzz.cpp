/*
 * Fuzz entry that feeds any bytes to decodeUnicodeEscapes; only a crash or sanitizer report fails.
 */
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "text/unicode_escape.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  netdisk::decodeUnicodeEscapes(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
