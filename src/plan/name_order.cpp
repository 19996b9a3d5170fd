#include "plan/name_order.h"

#include <algorithm>
#include <numeric>
#include <string>

#include "plan/row_parts.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }

// A key whose byte order is the natural order: ASCII letters folded, each run of digits as "0",
// the count of its digits without leading zeros, and those digits (so that a longer number
// sorts later); then a NUL and the name itself, which breaks ties.
std::string naturalKey(std::string_view name) {
  std::string key;
  key.reserve(name.size() * 2 + 2);
  for (std::size_t i = 0; i < name.size();) {
    if (codepage::characterSize(name, i) == 2) {
      key.append(name.substr(i, 2));
      i += 2;
      continue;
    }
    if (name[i] < '0' || name[i] > '9') {
      key += folded(name[i++]);
      continue;
    }
    std::size_t end = i;
    while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
    std::size_t first = i;
    while (first < end && name[first] == '0') ++first;
    const std::size_t digits = std::min<std::size_t>(end - first, 250);
    key += '0';
    key += static_cast<char>(1 + digits);
    key.append(name.substr(first, end - first));
    i = end;
  }
  key += '\0';
  key.append(name);
  return key;
}

std::string foldedKey(std::string_view name) {
  std::string key(name);
  for (std::size_t i = 0; i < key.size(); i += codepage::characterSize(key, i))
    key[i] = folded(key[i]);
  key += '\0';
  key.append(name);
  return key;
}

// Sorts `rows` by a key made once per row, ties by path.
template <typename Key>
void sortByKey(const Listing& listing, std::vector<std::size_t>& rows, Key key) {
  using Value = decltype(key(listing.row(0)));
  std::vector<Value> keys(listing.size());
  inRowParts(listing.size(), [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) keys[i] = key(listing.row(i));
  });
  const auto before = [&](std::size_t a, std::size_t b) {
    if (keys[a] < keys[b]) return true;
    if (keys[b] < keys[a]) return false;
    return listing.row(a).path < listing.row(b).path;
  };
  // Each part sorted side by side, then the parts merged in turn.
  const auto at = [&](std::size_t row) { return rows.begin() + static_cast<std::ptrdiff_t>(row); };
  inRowParts(rows.size(),
             [&](std::size_t begin, std::size_t end) { std::sort(at(begin), at(end), before); });
  const std::size_t parts = rowPartCount(rows.size());
  for (std::size_t part = 1; part < parts; ++part)
    std::inplace_merge(at(0), at(rows.size() * part / parts), at(rows.size() * (part + 1) / parts),
                       before);
}

}  // namespace

std::string naturalSortKey(std::string_view name) { return naturalKey(name); }

int naturalCompare(std::string_view a, std::string_view b) {
  return naturalKey(a).compare(naturalKey(b));
}

std::vector<std::size_t> rowsInOrder(const Listing& listing, NameOrder order, bool descending) {
  std::vector<std::size_t> rows(listing.size());
  std::iota(rows.begin(), rows.end(), std::size_t{0});
  switch (order) {
    case NameOrder::Name:
      sortByKey(listing, rows, [](const ListedFile& row) { return foldedKey(row.name); });
      break;
    case NameOrder::Natural:
      sortByKey(listing, rows, [](const ListedFile& row) { return naturalKey(row.name); });
      break;
    case NameOrder::Mtime:
      sortByKey(listing, rows, [](const ListedFile& row) { return row.meta.mtime; });
      break;
    case NameOrder::Size:
      // A folder has no size: folders come first.
      sortByKey(listing, rows, [](const ListedFile& row) {
        return row.isDir ? FileMeta::kUnknown : row.meta.size;
      });
      break;
    case NameOrder::Path:
      sortByKey(listing, rows, [](const ListedFile&) { return 0; });
      break;
    case NameOrder::List:
    case NameOrder::Shown:
      break;
  }
  if (descending) std::reverse(rows.begin(), rows.end());
  return rows;
}

}  // namespace netdisk
