#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "batch/run_book.h"
#include "batch/task_runner.h"

// Rows whose outcome no answer told are looked up in the account: the account, not the
// answer, decides.
namespace netdisk {

/// A row to look up, and whether its task is known to have ended.
struct PendingRow {
  std::size_t row = 0;
  bool taskEnded = false;
  /// The service said it was carried out (a restore is looked up even so): no note is needed.
  bool saidDone = false;
  /// The service refused it with this error, which an earlier run's task carrying it out would
  /// also explain: it fails with the error only if the lookup finds it not carried out.
  std::optional<int> refusal = std::nullopt;
  /// The last lookup found it not carried out (its task not known to have ended).
  bool seenNotDone = false;
};

/// How a lookup's findings are used: in a run, a row found not carried out is failed once its
/// task has ended; before a resume sends anything, it is left waiting to be sent again.
enum class SettleUse { Run, BeforeSending };

/// The time rows are looked up for: two minutes (scaled by the pace, at least 20 rounds).
PollPolicy settleBound();

/// Looks the rows up by listing their folders, one listing per folder a round, until each is
/// settled or the time of `bound` has passed (at least 20 rounds); the status counts them
/// ("正在确认 12/25……"). Success when the account shows the row carried out. A row not
/// carried out whose task has ended is failed (SettleUse::Run) or left waiting
/// (SettleUse::BeforeSending). The rest, and every row when the run is stopped or the login
/// is gone, are unknown. Gives the lookup requests it sent.
int settleRows(CommandContext& ctx, RunBook& book, std::vector<PendingRow> pending,
               const PollPolicy& bound, SettleUse use);

}  // namespace netdisk
