// Any bytes as a service answer: read without a crash; a parsed answer's entries never hold a NUL
// unless marked inexact.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "web/service_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const netdisk::ServiceAnswer answer =
      netdisk::readServiceAnswer(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!answer.parsed && (!answer.files.empty() || !answer.failed.empty())) std::abort();
  for (const netdisk::ListedEntry& entry : answer.files) {
    const bool nul =
        entry.name.find('\0') != std::string::npos || entry.path.find('\0') != std::string::npos;
    if (nul && entry.exact) std::abort();
  }
  return 0;
}
