#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "plan/requests.h"

namespace netdisk {

/// Why a rename table cannot be used, and on which line.
enum class TableFault { OpenQuote, StrayQuote, NotTwoFields, NotAbsolute, GivenTwice, NotGbk };
struct TableError {
  std::size_t line = 0;
  TableFault fault = TableFault::NotTwoFields;
  std::string path;  // NotAbsolute, GivenTwice: the path (UTF-8)
};

/// Reads a rename table: CSV in UTF-8 (a byte order mark allowed), two fields a line, the full
/// path and the new name; a first line whose path does not begin with "/" is a header. None and
/// `error` for a line of other than two fields, a path that is not absolute, a path given
/// twice, or a character GBK cannot hold.
std::optional<RenameTable> readRenameTable(std::string_view csv, TableError& error);
/// In English, for the command line: "line 6: not two fields (path, new name)".
std::string tableErrorText(const TableError& error);
/// In Chinese (UTF-8), for the window: "第 6 行：不是两栏（路径,新名称）".
std::string tableErrorWords(const TableError& error);

}  // namespace netdisk
