#pragma once

#include <string>

#include "journal/run_record.h"

namespace netdisk {

/// The rows of a run as CSV in UTF-8 with a byte order mark (so that spreadsheet programs read
/// the Chinese names): 文件名, 新文件名, 路径, 状态, 错误号, 原因; cells a spreadsheet would
/// take for formulas begin with an apostrophe.
std::string exportCsv(const RecordedRun& run);

}  // namespace netdisk
