#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "listing/listed_file.h"
#include "ports/command_context.h"

namespace netdisk {

enum class RunEnd {
  Finished,      // every planned row was sent
  Stopped,       // the user stopped it
  LoginExpired,  // the login expired and no new one came
  Verification,  // the service asked for a security verification
  NotStarted,    // no session, nothing to do, or not confirmed: nothing was sent
};

struct RunTotals {
  std::size_t succeeded = 0;
  std::size_t failed = 0;
  std::size_t unknown = 0;
  std::size_t skipped = 0;
};

struct RunResult {
  RunEnd end = RunEnd::Finished;
  RunTotals totals;
};

class RunJournal;

/// The bookkeeping of one batch run: marks rows in the listing, counts them, tells the front
/// end and records it all in the run's journal (when there is one). Rows the plan does not
/// send are skipped from the start.
class RunBook {
 public:
  RunBook(CommandContext& ctx, RunJournal* journal);

  /// These rows go out in the next request (recorded before it is sent).
  void sending(const std::vector<std::size_t>& rows);
  void succeed(std::size_t row);
  void fail(std::size_t row, std::optional<int> errorNumber, RowNote note = RowNote::Refused);
  void unknown(std::size_t row);
  /// Every row still waiting is skipped, with why.
  void skipRest(RowNote note, std::optional<int> errorNumber = std::nullopt);
  /// Marks the end; the status text says how it ended and the counts.
  RunResult finish(RunEnd end, const Text& finishedText);

 private:
  void decided(std::size_t row, RowStatus status);

  CommandContext& m_ctx;
  RunJournal* m_journal;
  std::size_t m_planned;
  RunTotals m_totals;
};

/// How a run ended, as its journal's closing line says it.
const char* endWord(RunEnd end);
/// "成功 n，失败 m[，未知 u][，跳过 s]" (GBK)
Text totalsText(const RunTotals& totals);

}  // namespace netdisk
