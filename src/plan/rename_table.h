#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plan/requests.h"

namespace netdisk {

/// Reads a rename table: CSV in UTF-8 (a byte order mark allowed), two fields a line, the full
/// path and the new name; a first line whose path does not begin with "/" is a header. None and
/// `error` (UTF-8, naming the line) for a line of other than two fields, a path that is not
/// absolute, a path given twice, or a character GBK cannot hold.
std::optional<RenameTable> readRenameTable(std::string_view csv, std::string& error);

}  // namespace netdisk
