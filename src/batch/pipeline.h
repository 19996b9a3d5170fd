#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "journal/run_record.h"
#include "run/batch.h"
#include "session/command_context.h"

// The one way every batch runs — rename, delete, undo, retry, resume, restore: confirm, open
// the record, find out what an earlier run left unsettled, send in tasks, settle what no answer
// told, end.
namespace netdisk {

/// The task a resumed run sent last: asked about before anything else is sent.
struct LastTask {
  std::uint64_t taskId = 0;
  std::vector<std::size_t> rows;  // its rows in the batch
};

/// What the user is told along the way (GBK).
struct JobTexts {
  Text busy;         // while it runs: "替换中……"
  Text finished;     // before the counts at the end: "已重命名结束："
  Text nothingToDo;  // no row to send: "没有可删除的文件"
  Text cancelled;    // the user said no: "已取消删除"
};

struct BatchJob {
  std::shared_ptr<Batch> batch;  // the listing and the plan; the run is made here
  Question question;             // asked before anything is sent; an empty message is not asked
  std::size_t perTask = 100;     // rows a task (renames; deletes go 100 a task)
  JobTexts texts;
  /// A new record in `journalFolder` with `header` (no folder: not recorded) ...
  std::string journalFolder;
  RunHeader header;
  /// ... or the recorded run it continues (`recordedRows[i]`: the recorded row of batch row i).
  const RecordedRun* continues = nullptr;
  std::vector<std::size_t> recordedRows;
  /// Rows an earlier run sent without learning their outcome: found out before anything is
  /// sent; those not carried out are sent again.
  std::vector<std::size_t> settleFirst;
  std::optional<LastTask> lastTask;
  /// A move's or copy's destination folders that do not exist yet: made (parents first) once
  /// the run is confirmed and recorded, before its first task.
  std::vector<Text> makeFolders;
};

/// Runs the job. Nothing is sent when there is nothing to send, a stop came first, the user
/// says no, or the record cannot be made (RunEnd::RecordFailed, with the reason).
RunResult runBatch(CommandContext& ctx, BatchJob job);

}  // namespace netdisk
