#include "batch/run_book.h"

#include "journal/run_journal.h"
#include "listing/row_texts.h"
#include "text/codepage.h"

namespace netdisk {

RunBook::RunBook(CommandContext& ctx, RunJournal* journal)
    : m_ctx(ctx), m_journal(journal), m_planned(0) {
  Listing& listing = ctx.state.listing;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    ListedFile& row = listing.row(i);
    clearOutcome(row);
    if (row.check == Check::Ok) {
      ++m_planned;
    } else {
      row.status = RowStatus::Skipped;
      ++m_totals.skipped;
    }
  }
  if (!listing.empty()) ctx.progress.rowsChanged(0, listing.size() - 1);
  ctx.progress.counts({0, m_planned, 0, 0});
}

void RunBook::sending(const std::vector<std::size_t>& rows) {
  if (m_journal) m_journal->sending(rows);
}

void RunBook::decided(std::size_t row, RowStatus status) {
  m_ctx.state.listing.row(row).status = status;
  if (m_journal) m_journal->decided(row, m_ctx.state.listing.row(row));
  m_ctx.progress.rowsChanged(row, row);
  const std::size_t done = m_totals.succeeded + m_totals.failed + m_totals.unknown;
  m_ctx.progress.counts({done, m_planned, m_totals.failed, m_totals.succeeded});
}

void RunBook::succeed(std::size_t row) {
  ++m_totals.succeeded;
  decided(row, RowStatus::Success);
}

void RunBook::fail(std::size_t row, std::optional<int> errorNumber, RowNote note) {
  ListedFile& file = m_ctx.state.listing.row(row);
  file.errorNumber = errorNumber;
  file.note = note;
  ++m_totals.failed;
  decided(row, RowStatus::Failed);
}

void RunBook::unknown(std::size_t row) {
  m_ctx.state.listing.row(row).note = RowNote::NoAnswer;
  ++m_totals.unknown;
  decided(row, RowStatus::Unknown);
}

void RunBook::skipRest(RowNote note, std::optional<int> errorNumber) {
  Listing& listing = m_ctx.state.listing;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    ListedFile& row = listing.row(i);
    if (row.status != RowStatus::Waiting) continue;
    row.status = RowStatus::Skipped;
    row.note = note;
    row.errorNumber = errorNumber;
    ++m_totals.skipped;
    if (m_journal) m_journal->decided(i, row);
    m_ctx.progress.rowsChanged(i, i);
  }
}

RunResult RunBook::finish(RunEnd end, const Text& finishedText) {
  skipRest(RowNote::Stopped);
  static const Text stopped = codepage::utf8ToGbk("已停止：");
  static const Text expired = codepage::utf8ToGbk("登录已失效，已停止：");
  static const Text verification = codepage::utf8ToGbk("需要安全验证，已停止：");
  const Text head = end == RunEnd::Stopped        ? stopped
                    : end == RunEnd::LoginExpired ? expired
                    : end == RunEnd::Verification ? verification
                                                  : finishedText;
  m_ctx.progress.status(head + totalsText(m_totals));
  if (m_journal) m_journal->end(endWord(end));
  return {end, m_totals};
}

const char* endWord(RunEnd end) {
  switch (end) {
    case RunEnd::Finished:
      return "finished";
    case RunEnd::Stopped:
      return "stopped";
    case RunEnd::LoginExpired:
      return "login-expired";
    case RunEnd::Verification:
      return "verification";
    case RunEnd::NotStarted:
      break;
  }
  return "not-started";
}

Text totalsText(const RunTotals& totals) {
  std::string text =
      "成功 " + groupedNumber(totals.succeeded) + "，失败 " + groupedNumber(totals.failed);
  if (totals.unknown > 0) text += "，未知 " + groupedNumber(totals.unknown);
  if (totals.skipped > 0) text += "，跳过 " + groupedNumber(totals.skipped);
  return codepage::utf8ToGbk(text);
}

}  // namespace netdisk
