#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "listing/listing.h"
#include "plan/requests.h"

// The order in which a counter numbers a listing's rows.
namespace netdisk {

/// Compares two GBK names as people count: runs of digits by their value (so 2 before 10, and
/// 007 beside 7), the rest by byte with ASCII case ignored (GBK's order: pinyin for the common
/// characters); names equal so are ordered as written. <0, 0 or >0.
int naturalCompare(std::string_view a, std::string_view b);

/// A key whose byte order is naturalCompare's order (for a view that sorts by name).
std::string naturalSortKey(std::string_view name);

/// The listing's rows in `order`, rows of equal keys by path; `descending` reverses the whole
/// order. List order is the listing's own.
std::vector<std::size_t> rowsInOrder(const Listing& listing, NameOrder order, bool descending);

}  // namespace netdisk
