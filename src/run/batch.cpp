#include "run/batch.h"

#include <string>

#include "text/codepage.h"

namespace netdisk {

RowFacts Batch::facts(std::size_t row) const {
  const PlannedRow& planned = plan.rows[row];
  return {planned.check, listing.row(row).problem, planned.problem, planned.carrier != kNoRow,
          row < run.rows.size() ? run.rows[row] : RowOutcome{}};
}

Text Batch::newPath(std::size_t row) const {
  const Text& path = listing.row(row).path;
  return path.substr(0, path.rfind('/') + 1) + plan.rows[row].newName;
}

Run plannedRun(const Plan& plan) {
  Run run;
  run.rows.resize(plan.rows.size());
  for (std::size_t i = 0; i < plan.rows.size(); ++i) {
    if (plan.rows[i].check == Check::Ok) continue;
    run.rows[i].status = RowStatus::Skipped;
    ++run.totals.skipped;
  }
  return run;
}

Listing listingAfter(const Batch& batch) {
  const Listing& before = batch.listing;
  const auto done = [&](std::size_t row) {
    return row < batch.run.rows.size() && batch.run.rows[row].status == RowStatus::Success;
  };
  Listing after(before.keyword());
  if (batch.plan.operation == Operation::Delete) {
    for (std::size_t i = 0; i < before.size(); ++i)
      if (!done(i)) after.append(before.row(i));
    return after;
  }
  // Renames: every path moves with the renamed folders above it, in the order they were sent
  // (a folder goes after what is inside it).
  std::vector<ListedFile> rows = before.rows();
  if (batch.plan.operation == Operation::Rename) {
    for (const std::size_t i : batch.plan.order) {
      if (!done(i)) continue;
      const Text from = rows[i].path;
      const Text to = from.substr(0, from.rfind('/') + 1) + batch.plan.rows[i].newName;
      rows[i].name = batch.plan.rows[i].newName;
      if (!rows[i].isDir) {
        rows[i].path = to;
        continue;
      }
      const Text inside = from + "/";
      for (ListedFile& row : rows) {
        if (row.path == from) {
          row.path = to;
        } else if (row.path.starts_with(inside)) {
          row.path = to + row.path.substr(from.size());
        }
      }
    }
  }
  for (ListedFile& row : rows) after.append(std::move(row));
  return after;
}

Text totalsText(const RunTotals& totals) {
  std::string text =
      "成功 " + groupedNumber(totals.succeeded) + "，失败 " + groupedNumber(totals.failed);
  if (totals.unknown > 0) text += "，未知 " + groupedNumber(totals.unknown);
  if (totals.skipped > 0) text += "，跳过 " + groupedNumber(totals.skipped);
  return codepage::utf8ToGbk(text);
}

}  // namespace netdisk
