#pragma once

#include <string>

#include "journal/run_record.h"

namespace netdisk {

/// The rows of a run as CSV in UTF-8 with a byte order mark (so that spreadsheet programs read
/// the Chinese names): 文件名, 新文件名, 路径, 状态, 错误号, 原因; cells a spreadsheet would
/// take for formulas begin with an apostrophe.
std::string exportCsv(const RecordedRun& run);
/// One CSV field (UTF-8): quoted when it holds a comma, a quote or a line break; a cell a
/// spreadsheet would take for a formula (=, +, -, @, a tab or a CR first) begins with an
/// apostrophe.
std::string csvField(const std::string& utf8);

}  // namespace netdisk
