#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "run/batch.h"
#include "session/command_context.h"

namespace netdisk {

class RunJournal;

/// The bookkeeping of one batch run and the only writer of its outcomes: marks rows, counts
/// them, tells the front end and records it all in the run's journal (when there is one). Rows
/// the plan does not send are skipped from the start; a row a delete sends a folder in place
/// of follows that folder.
class RunBook {
 public:
  /// `recordSkips`: the rows the plan skips are recorded too (a continued run, whose record
  /// holds the checks of its first plan).
  RunBook(CommandContext& ctx, std::shared_ptr<Batch> batch, RunJournal* journal,
          bool recordSkips = false);

  const Batch& batch() const { return *m_batch; }
  std::shared_ptr<const Batch> shared() const { return m_batch; }

  /// These rows go out in the next request (recorded, and synced, before it is sent).
  void sending(const std::vector<std::size_t>& rows);
  /// The run made this folder (GBK) for its rows (recorded).
  void madeFolder(const Text& path);
  /// The request just sent made this task.
  void taskKnown(std::uint64_t taskId);
  /// The row has its outcome (a row may be decided again: an unknown row once it is settled).
  void decide(std::size_t row, const RowOutcome& outcome);
  /// Every row still waiting is skipped, with why.
  void skipRest(RowNote note, std::optional<int> errorNumber = std::nullopt);
  /// A status text (GBK) for the front end.
  void status(const Text& text) { m_ctx.progress.status(text); }
  /// The record could not be written: the run must not send another request.
  bool recordFailed() const;
  /// Why the record could not be written.
  std::string recordError() const;
  /// Marks the end: waiting rows skipped, the status text says how it ended and the counts.
  RunResult finish(RunEnd end, const Text& finishedText);

 private:
  void set(std::size_t row, const RowOutcome& outcome);
  void counts();

  CommandContext& m_ctx;
  std::shared_ptr<Batch> m_batch;
  RunJournal* m_journal;
  std::unordered_map<std::size_t, std::vector<std::size_t>> m_carried;  // folder -> rows it takes
  std::size_t m_inFlight = 0;  // waiting rows sent, shown as 处理中
};

}  // namespace netdisk
