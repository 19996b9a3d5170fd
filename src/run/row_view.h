#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "listing/changed_parts.h"
#include "listing/listing.h"
#include "listing/row_texts.h"
#include "plan/plan.h"

// What every front end shows of one row, decided once: which name and path, the status, the new
// name, the reason with what its check names, and the changed parts of the new name.
namespace netdisk {

/// One row as shown (texts in UTF-8).
struct RowView {
  std::string name;     // as listed; as the service sent it when GBK could not hold it
  std::string path;     // where the row is: a row the run renamed is at its new path
  std::string status;   // 等待, 处理中, 成功, 失败, 未知, 跳过
  std::string newName;  // the planned new name; the row's own name when it gets none
  std::string reason;   // why it stands so, and what its check names
  std::string size;     // in human units; empty for a folder and when the service did not say
  std::string mtime;    // local "YYYY-MM-DD HH:MM"; empty when the service did not say
  std::string dest;     // a move's or copy's destination folder; empty otherwise
  std::string group;    // a duplicate sweep's group of the row, from 1; empty otherwise
  /// The parts of `newName` that are not in `name` (UTF-16 positions); only when asked for.
  std::vector<ChangedPart> changed;
  RowFacts facts;
  bool planned = false;  // a plan speaks of the row
};

/// Whether a row kept back by `check` has a new name the user has to mend (else it is simply
/// left out).
bool toMend(Check check);

/// Row `row` of `listing` under `plan` (null: none yet), with its outcome when it has one (null:
/// before a run). `withChanges` also finds the changed parts of the new name.
RowView rowView(const Listing& listing, const Plan* plan, const RowOutcome* outcome,
                std::size_t row, bool withChanges);

}  // namespace netdisk
