#pragma once

#include <optional>
#include <string>
#include <vector>

#include "journal/run_record.h"

namespace netdisk {

/// Reads a run's journal; a line cut off by a crash (or otherwise unreadable) is passed over.
/// None when the file holds no run header.
std::optional<RecordedRun> readRun(const std::string& file);

/// Every run of the folder (only its *.jsonl files), newest first.
std::vector<RecordedRun> listRuns(const std::string& folder);

}  // namespace netdisk
