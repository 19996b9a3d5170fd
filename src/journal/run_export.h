#pragma once

#include <string>

#include "journal/run_record.h"

namespace netdisk {

/// The rows of a run as CSV in UTF-8 with a byte order mark (so that spreadsheet programs read
/// the Chinese names): name, new name, path, status, errno, reason.
std::string exportCsv(const RecordedRun& run);

}  // namespace netdisk
