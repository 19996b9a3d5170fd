#pragma once

#include <cstddef>
#include <optional>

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

/// The bookkeeping of one batch run: marks rows in the listing, counts them and tells the
/// front end. Rows the plan does not send are skipped from the start.
class RunBook {
 public:
  explicit RunBook(CommandContext& ctx);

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
  std::size_t m_planned;
  RunTotals m_totals;
};

/// "成功 n，失败 m[，未知 u][，跳过 s]" (GBK)
Text totalsText(const RunTotals& totals);

}  // namespace netdisk
