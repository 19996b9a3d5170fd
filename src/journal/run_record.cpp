#include "journal/run_record.h"

namespace netdisk {

bool RecordedRow::notSent() const {
  if (check != Check::Ok || carried) return false;
  // The run said it never sent the row (it stopped before the request, even one it had
  // recorded as about to go out), or it recorded nothing of it.
  if (outcome)
    return outcome->status == RowStatus::Skipped &&
           (outcome->note == RowNote::Stopped || outcome->note == RowNote::LoginExpired ||
            outcome->note == RowNote::Verification || outcome->note == RowNote::NoRecord);
  return !sent;
}

bool RecordedRow::outcomeUnknown() const {
  if (!sent) return false;
  return !outcome || outcome->status == RowStatus::Unknown || outcome->status == RowStatus::Waiting;
}

RowOutcome RecordedRow::shownOutcome() const {
  if (outcome && outcome->status != RowStatus::Waiting) return *outcome;
  if (sent) return {RowStatus::Unknown, std::nullopt, RowNote::NoAnswer};
  if (check == Check::Ok && !carried) return {RowStatus::Skipped, std::nullopt, RowNote::Stopped};
  return {RowStatus::Skipped, std::nullopt, RowNote::None};
}

RunState RecordedRun::state() const {
  if (damaged()) return RunState::Damaged;
  if (ended()) return RunState::Ended;
  if (neverSent()) return RunState::Unsent;
  return givenUp ? RunState::GivenUp : RunState::Interrupted;
}

RunTotals RecordedRun::totals() const {
  RunTotals totals;
  // A row's shown outcome is never waiting.
  for (const RecordedRow& row : rows)
    if (std::size_t* n = tallyOf(totals, row.shownOutcome().status)) ++*n;
  return totals;
}

std::size_t RecordedRun::missingRows() const {
  std::size_t lost = 0;
  for (const RecordedRow& row : rows) lost += row.path.empty() ? 1 : 0;
  if (plannedRows && *plannedRows > rows.size()) lost += *plannedRows - rows.size();
  return lost;
}

std::size_t RecordedRun::unsettledRows() const {
  std::size_t n = 0;
  for (const RecordedRow& row : rows) n += row.outcomeUnknown() ? 1 : 0;
  return n;
}

}  // namespace netdisk
