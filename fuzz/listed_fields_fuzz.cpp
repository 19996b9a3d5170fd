// Files made of awkward name pieces, picked by the input, written as the service writes its
// search answers: the listed row is the file byte for byte, or the batch commands refuse it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "awkward_paths.h"
#include "batch/row_check.h"
#include "search/search_page.h"
#include "text/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t used = 0;
  const auto next = [&](size_t n) { return used < size ? data[used++] % n : 0; };
  bool exact = false;
  const netdisk::testing::AccountFile file = netdisk::testing::awkwardFile(next, exact);
  netdisk::RegexMatcher matcher;
  const std::vector<netdisk::FoundFile> found =
      netdisk::readSearchPage(matcher, netdisk::testing::searchAnswer({file}));
  if (found.size() != 1) std::abort();
  const netdisk::Text path = netdisk::codepage::utf8ToGbk(file.path);
  const bool sendable = netdisk::rowIsSendable(found[0].name, found[0].path);
  if (sendable && found[0].path != path) std::abort();
  if (exact && (!sendable || found[0].name != netdisk::codepage::utf8ToGbk(file.name)))
    std::abort();
  return 0;
}
