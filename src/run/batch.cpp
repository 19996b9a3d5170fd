/*
 * Derives what views and commands read from a batch: a row's facts and new path, counts from
 * totals, the starting run, where each row's file ended up, and the listing after the run. rowMove
 * follows a first step to its second step, and placesOf wraps rowMove for RunPlaces. listingAfter
 * reads those places with unsettled rows taken as stayed. Totals change only through the pointer
 * tallyOf gives for a status.
 */
#include "run/batch.h"

#include <string>

#include "text/codepage.h"

namespace netdisk {

RowFacts Batch::facts(std::size_t row) const {
  const PlannedRow& planned = plan.rows[row];
  // A row beyond the run's rows gets a default RowOutcome.
  return {planned.check, listing.row(row).problem, planned.problem, planned.carrier != kNoRow,
          row < run.rows.size() ? run.rows[row] : RowOutcome{}};
}

Text Batch::newPath(std::size_t row) const {
  const PlannedRow& planned = plan.rows[row];
  // With a destination, the new path is the new name inside that folder. Without one, the name
  // replaces the last part: "/a/b.txt" with "c.txt" gives "/a/c.txt". A path with no '/' gives
  // npos + 1 = 0, so just the new name.
  if (!planned.dest.empty()) return childOf(planned.dest, planned.newName);
  const Text& path = listing.row(row).path;
  return path.substr(0, path.rfind('/') + 1) + planned.newName;
}

RunCounts countsOf(const RunTotals& totals, std::size_t rows) {
  RunCounts counts;
  counts.total = rows;
  counts.succeeded = totals.succeeded;
  counts.failed = totals.failed;
  counts.unknown = totals.unknown;
  counts.skipped = totals.skipped;
  // Unknown rows count as neither done nor waiting. Example: 10 rows with 3 succeeded, 1 failed, 2
  // skipped and 1 unknown give done 6 and waiting 3. The counts are unsigned, so `rows` must be at
  // least done plus unknown.
  counts.done = totals.succeeded + totals.failed + totals.skipped;
  counts.waiting = rows - counts.done - totals.unknown;
  return counts;
}

RunCounts countsOf(const Run& run) { return countsOf(run.totals, run.rows.size()); }

// The caller increments through the pointer; Waiting has no tally and gives null, which the caller
// must check.
std::size_t* tallyOf(RunTotals& totals, RowStatus status) {
  switch (status) {
    case RowStatus::Success:
      return &totals.succeeded;
    case RowStatus::Failed:
      return &totals.failed;
    case RowStatus::Unknown:
      return &totals.unknown;
    case RowStatus::Skipped:
      return &totals.skipped;
    case RowStatus::Waiting:
      break;
  }
  return nullptr;
}

Run plannedRun(const Plan& plan) {
  Run run;
  run.rows.resize(plan.rows.size());
  for (std::size_t i = 0; i < plan.rows.size(); ++i) {
    // Only rows whose check is Ok will be sent; every other row starts skipped and is counted once
    // here.
    if (plan.rows[i].check == Check::Ok) continue;
    run.rows[i].status = RowStatus::Skipped;
    ++run.totals.skipped;
  }
  return run;
}

namespace {

Fate fateOf(const Batch& batch, std::size_t row, Fate unsettledAs) {
  const RowStatus status =
      row < batch.run.rows.size() ? batch.run.rows[row].status : RowStatus::Waiting;
  // Success maps to Done, Unknown and Waiting map to `unsettledAs`, and Failed and Skipped map to
  // Stayed.
  return status == RowStatus::Success                                   ? Fate::Done
         : status == RowStatus::Unknown || status == RowStatus::Waiting ? unsettledAs
                                                                        : Fate::Stayed;
}

}  // namespace

RowMove rowMove(const Batch& batch, std::size_t row, Fate unsettledAs) {
  const ListedFile& file = batch.listing.row(row);
  const PlannedRow& planned = batch.plan.rows[row];
  const Fate fate = fateOf(batch, row, unsettledAs);
  // A first step whose file went on: where its second step took it.
  if (planned.secondStep != kNoRow && fate == Fate::Done) {
    const PlannedRow& second = batch.plan.rows[planned.secondStep];
    const Fate then = fateOf(batch, planned.secondStep, unsettledAs);
    // If the second step also succeeded, the file is under the second step's name and folder. If
    // the second step is unsettled, the first step's place is given as unsettled. A failed or
    // skipped second step falls to the final return, with the first step's place and Done.
    if (then == Fate::Done) return {file.path, second.newName, file.isDir, then, second.dest};
    if (then == Fate::Unsettled)
      return {file.path, planned.newName, file.isDir, then, planned.dest};
  }
  return {file.path, planned.newName, file.isDir, fate, planned.dest};
}

RunPlaces placesOf(const Batch& batch, Fate unsettledAs) {
  // The lambdas hold the batch by reference, hence the rule that the batch must outlive the
  // places.
  return RunPlaces(
      batch.plan.operation,
      [&batch, unsettledAs](std::size_t i) { return rowMove(batch, i, unsettledAs); },
      [&batch](std::string_view path) { return batch.listing.find(path); });
}

Listing listingAfter(const Batch& batch) {
  // Stayed for unsettled rows keeps rows with an unknown outcome where they were listed.
  const RunPlaces places = placesOf(batch, Fate::Stayed);
  Listing after(batch.listing.keyword());
  for (std::size_t i = 0; i < batch.listing.size(); ++i) {
    // A second step's row is its first step's file: listed once, at the first step's row.
    if (batch.plan.rows[i].firstStep != kNoRow) continue;
    ListedFile row = batch.listing.row(i);
    // Restore rows keep their listed path and are not looked up in places.
    if (batch.plan.operation != Operation::Restore) {
      const std::optional<Text> place = places.after(i);
      if (!place) continue;  // gone
      if (*place != row.path) {
        row.path = *place;
        // The name is the last part of the new path.
        row.name = place->substr(place->rfind('/') + 1);
      }
    }
    // Rows with a LostCharacter problem are appended as not exact.
    const bool exact = row.problem != PathProblem::LostCharacter;
    after.append(std::move(row), exact);
  }
  return after;
}

Text totalsText(const RunTotals& totals) {
  std::string text =
      "成功 " + groupedNumber(totals.succeeded) + "，失败 " + groupedNumber(totals.failed);
  // Unknown and skipped appear only when nonzero; the text is built in UTF-8 and turned into GBK
  // at the end.
  if (totals.unknown > 0) text += "，未知 " + groupedNumber(totals.unknown);
  if (totals.skipped > 0) text += "，跳过 " + groupedNumber(totals.skipped);
  return codepage::utf8ToGbk(text);
}

}  // namespace netdisk
