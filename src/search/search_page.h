#pragma once

#include <string_view>
#include <vector>

#include "web/service_answer.h"

namespace netdisk {

/// The files one search answer body lists, in answer order, read as JSON: every path and name
/// exactly as the account holds it (in GBK); none when the body is no whole answer.
std::vector<ListedEntry> readSearchPage(std::string_view body);

}  // namespace netdisk
