#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "listing/listing.h"
#include "listing/row_texts.h"
#include "plan/plan.h"
#include "run/places_after.h"
#include "run/run_counts.h"

// A batch as views read it: the listing it works on, its plan, and the outcome of each row. The
// listing and the plan are made before the run and never change; the run book is the only
// writer of the outcomes.
namespace netdisk {

struct RunTotals {
  std::size_t succeeded = 0;
  std::size_t failed = 0;
  std::size_t unknown = 0;
  std::size_t skipped = 0;
};

struct Run {
  std::vector<RowOutcome> rows;  // one per listed row
  RunTotals totals;
  RunEnd end = RunEnd::NotStarted;
  std::string recordId;  // the run's journal id; empty when not recorded
};

struct Batch {
  Listing listing;
  Plan plan;
  Run run;

  /// What the row's reason is made of.
  RowFacts facts(std::size_t row) const;
  /// The row's new path: its folder and its planned new name.
  Text newPath(std::size_t row) const;
};

/// What a batch command gives back: how its run ended, the counts, and the batch (null when
/// nothing was planned).
struct RunResult {
  RunEnd end = RunEnd::NotStarted;
  RunTotals totals;
  std::shared_ptr<const Batch> batch;
  std::string recordError;  // RecordFailed: why the record could not be written
};

/// The counts of `rows` rows with these totals (the rows without an outcome waiting, none in
/// flight); of a run as it stands.
RunCounts countsOf(const RunTotals& totals, std::size_t rows);
RunCounts countsOf(const Run& run);

/// The count of `totals` a row of `status` adds to; none for a waiting row.
std::size_t* tallyOf(RunTotals& totals, RowStatus status);

/// The run before anything is sent: rows to send waiting, the others skipped.
Run plannedRun(const Plan& plan);

/// How the batch's run moved row `row` (views into the batch): a row whose outcome is unknown,
/// or that still waits, counts as `unsettledAs`.
RowMove rowMove(const Batch& batch, std::size_t row, Fate unsettledAs = Fate::Unsettled);
/// The places of the batch's rows as its run stands (the batch must outlive them).
RunPlaces placesOf(const Batch& batch, Fate unsettledAs = Fate::Unsettled);

/// The listing as the account holds it after the batch: renamed rows under their new names
/// (and what a renamed folder holds under its new path), deleted rows gone, the rest (rows
/// whose outcome is unknown too) as they were, the selection kept.
Listing listingAfter(const Batch& batch);

/// "成功 n，失败 m[，未知 u][，跳过 s]" (GBK)
Text totalsText(const RunTotals& totals);

}  // namespace netdisk
