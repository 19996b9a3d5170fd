#pragma once

#include <functional>

#include "batch/batch_settings.h"
#include "text/text.h"

namespace netdisk {

/// What a batch command did with one row of the result list.
struct RowOutcome {
  int row = 0;   // 0-based result row
  Text name;     // the listed name
  Text newName;  // the new name (rename), the listed name (delete)
  Text path;     // the listed path
  Text status;   // the status written into the row: "成功" or "失败"
  Text answer;   // the service's latest answer for the row's task, empty when none was sent
};

/// Sees every row outcome in row order, once the row's status is final.
using RowListener = std::function<void(const RowOutcome&)>;

/// Settings and the outcome listener of one batch run.
struct BatchOptions {
  BatchSettings settings;
  RowListener onRow;
};

}  // namespace netdisk
