/*
 * Keeps the outcomes of one batch run in its shared Batch, passing each change to the journal
 * (when there is one) and to the front end's progress. The constructor starts the run from the
 * plan and groups the rows carried inside each folder a delete sends. sending marks rows in flight
 * before a request goes out; decide, through set, replaces outcomes while keeping the status
 * tallies and the in-flight count in step; finish skips what is left and writes the end. finish
 * comes last, after which no row should change.
 */
#include "batch/run_book.h"

#include <algorithm>

#include "journal/run_journal.h"
#include "text/codepage.h"

namespace netdisk {
RunBook::RunBook(CommandContext& ctx, std::shared_ptr<Batch> batch, RunJournal* journal,
                 bool recordSkips)
    : m_ctx(ctx), m_batch(std::move(batch)), m_journal(journal) {
  Batch& b = *m_batch;
  b.run = plannedRun(b.plan);
  if (journal) b.run.recordId = journal->id();
  // The loop indexes plan.rows and run.rows by listing position, so the three must have the same
  // length.
  for (std::size_t i = 0; i < b.listing.size(); ++i) {
    const PlannedRow& planned = b.plan.rows[i];
    if (planned.check != Check::Ok) {
      if (journal && recordSkips) journal->decided(i, b.run.rows[i]);
    } else {
      // Grouping the carried rows under their folder's row lets sending and decide reach them
      // whenever that folder's row is touched.
      if (planned.carrier != kNoRow) m_carried[planned.carrier].push_back(i);
    }
  }
  m_ctx.progress.batchStarted(m_batch);
  // The empty check keeps size() - 1 from wrapping round to the largest size_t.
  if (!b.listing.empty()) m_ctx.progress.rowsChanged(0, b.listing.size() - 1);
  counts();
}

void RunBook::sending(const std::vector<std::size_t>& rows) {
  if (m_journal) m_journal->sending(rows);
  // first starts past the last row and last at 0, so first <= last holds only once some row was
  // marked; an empty request repaints nothing.
  std::size_t first = m_batch->run.rows.size(), last = 0;
  const auto markSent = [&](std::size_t row) {
    RowOutcome& outcome = m_batch->run.rows[row];
    first = std::min(first, row);
    last = std::max(last, row);
    // Only a waiting row not already in flight raises the count, so sending a row twice, or
    // sending a decided row, leaves m_inFlight unchanged.
    if (outcome.status != RowStatus::Waiting || outcome.note == RowNote::InFlight) return;
    outcome.note = RowNote::InFlight;  // shown as 处理中 until its outcome comes
    ++m_inFlight;
  };
  for (const std::size_t row : rows) {
    markSent(row);
    if (const auto it = m_carried.find(row); it != m_carried.end())
      for (const std::size_t inside : it->second) markSent(inside);
  }
  if (first <= last) m_ctx.progress.rowsChanged(first, last);
  counts();
}

void RunBook::madeFolder(const Text& path) {
  if (m_journal) m_journal->madeFolder(path);
}

void RunBook::taskKnown(std::uint64_t taskId) {
  if (m_journal) m_journal->task(taskId);
}

void RunBook::set(std::size_t row, const RowOutcome& outcome) {
  RowOutcome& current = m_batch->run.rows[row];
  // A row leaving the in-flight state lowers the count before its outcome is replaced.
  if (current.status == RowStatus::Waiting && current.note == RowNote::InFlight) --m_inFlight;
  // The row's old status is taken off its tally and the new one added, so a row decided twice
  // (unknown, then settled) is counted once; a null tally means that status is not counted.
  if (std::size_t* before = tallyOf(m_batch->run.totals, current.status)) --*before;
  current = outcome;
  if (std::size_t* now = tallyOf(m_batch->run.totals, outcome.status)) ++*now;
  if (m_journal) m_journal->decided(row, outcome);
}

void RunBook::decide(std::size_t row, const RowOutcome& outcome) {
  set(row, outcome);
  std::size_t last = row;
  std::size_t first = row;
  if (const auto it = m_carried.find(row); it != m_carried.end()) {
    // What a delete sent in their place decides the rows inside it.
    for (const std::size_t inside : it->second) {
      set(inside, {outcome.status, outcome.errorNumber, RowNote::WithFolder});
      first = std::min(first, inside);
      last = std::max(last, inside);
    }
  }
  m_ctx.progress.rowsChanged(first, last);
  counts();
}

void RunBook::skipRest(RowNote note, std::optional<int> errorNumber) {
  Run& run = m_batch->run;
  bool any = false;
  for (std::size_t i = 0; i < run.rows.size(); ++i) {
    if (run.rows[i].status != RowStatus::Waiting) continue;
    set(i, {RowStatus::Skipped, errorNumber, note});
    any = true;
  }
  // Skipped rows may be spread anywhere, so the whole range is repainted.
  if (any) m_ctx.progress.rowsChanged(0, run.rows.size() - 1);
  counts();
}

bool RunBook::recordFailed() const { return m_journal && m_journal->failed(); }

std::string RunBook::recordError() const { return m_journal ? m_journal->error() : std::string(); }

void RunBook::counts() {
  RunCounts counts = countsOf(m_batch->run);
  counts.inFlight = m_inFlight;
  m_ctx.progress.counts(counts);
}

RunResult RunBook::finish(RunEnd end, const Text& finishedText) {
  // Even a run that ends normally has any waiting rows skipped here, noted Stopped; a failed
  // record notes them NoRecord.
  skipRest(end == RunEnd::RecordFailed ? RowNote::NoRecord : RowNote::Stopped);
  static const Text stopped = codepage::utf8ToGbk("已停止：");
  static const Text expired = codepage::utf8ToGbk("登录已失效，已停止：");
  static const Text verification = codepage::utf8ToGbk("需要安全验证，已停止：");
  static const Text noRecord = codepage::utf8ToGbk("操作记录无法写入，已停止：");
  // Stopped, LoginExpired, Verification and RecordFailed get fixed heads; every other end uses the
  // caller's finishedText. The totals follow the head.
  const Text head = end == RunEnd::Stopped        ? stopped
                    : end == RunEnd::LoginExpired ? expired
                    : end == RunEnd::Verification ? verification
                    : end == RunEnd::RecordFailed ? noRecord
                                                  : finishedText;
  Run& run = m_batch->run;
  run.end = end;
  m_ctx.progress.status(head + totalsText(run.totals));
  if (m_journal) m_journal->end(end);
  // The result carries the totals and the shared batch, so the views can still read the rows.
  return {end, run.totals, m_batch, {}};
}

}  // namespace netdisk
