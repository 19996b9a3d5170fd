// Files made of awkward name pieces, picked by the input, written as the service (or a raw UTF-8
// writer) writes its search answers: the listed row is the file byte for byte, or it is marked
// inexact and the batch commands refuse it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "awkward_paths.h"
#include "listing/listed_file.h"
#include "search/search_page.h"
#include "text/codepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t used = 0;
  const auto next = [&](size_t n) { return used < size ? data[used++] % n : 0; };
  bool exact = false;
  const netdisk::testing::AccountFile file = netdisk::testing::awkwardFile(next, exact);
  const bool raw = size > 0 && (data[0] & 0x80) != 0;
  const std::vector<netdisk::ListedEntry> found =
      netdisk::readSearchPage(netdisk::testing::searchAnswer({file}, raw));
  if (found.size() != 1) std::abort();
  const netdisk::ListedEntry& row = found[0];
  if (row.exact != exact) std::abort();
  // An exact row is the file itself; its path is at most not canonical (a "." folder).
  const netdisk::PathProblem problem = netdisk::pathProblemOf(row.name, row.path, row.exact);
  if (exact &&
      (row.path != netdisk::codepage::utf8ToGbk(file.path) ||
       row.name != netdisk::codepage::utf8ToGbk(file.name) ||
       (problem != netdisk::PathProblem::None && problem != netdisk::PathProblem::NotCanonical)))
    std::abort();
  return 0;
}
