#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listing/row_state.h"
#include "plan/requests.h"

// A batch run as its journal records it.
namespace netdisk {

/// What a run was: recorded in the journal's first line.
struct RunHeader {
  std::string id;       // the journal's file name without ".jsonl"; sorts by start time
  std::string started;  // ISO 8601, UTC
  Text account;         // the user name of the session
  std::string host;     // the service's web origin
  Operation operation = Operation::Rename;
  std::string kind;  // replace, affix, insert, delete, restore; undo and retry for those runs
  RenameRequest rename;
  DeleteRequest remove;
  Text keyword;        // the search that listed the rows
  std::string source;  // the run an undo or a retry works on
};

/// One row of a recorded run and how far it got.
struct RecordedRow {
  Text name;
  Text path;  // empty for a row whose line was lost
  /// Name and path as the record holds them (UTF-8): whole even where GBK lacks a character.
  std::string recordedName;
  std::string recordedPath;
  Text newName;
  bool isDir = false;
  std::uint64_t fsId = 0;
  Check check = Check::Ok;
  bool carried = false;                 // went with a folder sent in its place
  bool sent = false;                    // its request went out
  std::optional<std::uint64_t> taskId;  // the task of its last request, once known
  std::optional<RowOutcome> outcome;    // its final outcome, once recorded

  /// Planned, never sent, no outcome: a resume sends it.
  bool notSent() const;
  /// Sent, and no final outcome (none recorded, or unknown): a resume settles it first.
  bool outcomeUnknown() const;
  /// The outcome as a view shows it: a row that never got one is unknown when it was sent,
  /// else skipped.
  RowOutcome shownOutcome() const;
};

struct RecordedRun {
  RunHeader header;
  std::vector<RecordedRow> rows;
  /// How the run ended, from its closing line; none when it has none (it was cut short).
  std::optional<RunEnd> end;
  std::string file;
  /// Lines that could not be read (cut by a crash or by hand); their rows are unknown.
  std::size_t damagedLines = 0;
  /// The header's id did not match the file's name: the run is listed under its file's name and
  /// is never acted on.
  bool foreignId = false;
  /// The task of the last request, once its answer came.
  std::optional<std::uint64_t> lastTaskId;

  /// A run is ended when it finished; any other is interrupted and may be resumed.
  bool ended() const { return end == RunEnd::Finished; }
  /// Rows per shown status.
  std::size_t count(RowStatus status) const;
  /// Some of the record could not be read.
  bool damaged() const { return damagedLines > 0 || foreignId; }
};

}  // namespace netdisk
