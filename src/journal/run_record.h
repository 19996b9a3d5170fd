#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listing/row_state.h"
#include "plan/requests.h"
#include "run/batch.h"

// A batch run as its journal records it.
namespace netdisk {

/// What a run was: recorded in the journal's first line.
struct RunHeader {
  std::string id;       // the journal's file name without ".jsonl"; sorts by start time
  std::string started;  // ISO 8601, UTC
  Text account;         // the user name of the session
  std::string host;     // the service's web origin
  Operation operation = Operation::Rename;
  RunKind kind = RunKind::Rules;
  RenameRequest rename;
  DeleteRequest remove;
  Text keyword;        // the search that listed the rows
  std::string source;  // the run an undo or a retry works on
  Text dest;           // a move or a copy: the destination as the user wrote it
};

/// One row of a recorded run and how far it got.
struct RecordedRow {
  Text name;
  Text path;  // empty for a row whose line was lost
  /// Name and path as the record holds them (UTF-8): whole even where GBK lacks a character.
  std::string recordedName;
  std::string recordedPath;
  Text newName;
  Text dest;  // a move or a copy: the folder it goes into
  /// The second step of a row in a ring of names: the recorded row of its first step, which
  /// gave the file the temporary name this row starts from.
  std::optional<std::size_t> firstStep;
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
  /// Lines that could not be read (cut or changed by hand, or lost by the disk), other than a
  /// write a crash interrupted; the rows they may have spoken of are looked up.
  std::size_t damagedLines = 0;
  /// A write a crash interrupted: the last line cut short (no newline), or a line cut short
  /// that a resume then followed. Nothing was sent on the strength of it.
  bool tornLine = false;
  /// The rows the header says the plan has; none in records made before it said so.
  std::optional<std::size_t> plannedRows;
  /// A request of the run went out (a line said so, or a lost line may have).
  bool sentAny = false;
  /// The user declined to resume it (until a resume goes on with it).
  bool givenUp = false;
  /// The header's id did not match the file's name: the run is listed under its file's name and
  /// is never acted on.
  bool foreignId = false;
  /// The task of the last request, once its answer came.
  std::optional<std::uint64_t> lastTaskId;
  /// Folders the run made for its rows (a move's or copy's destinations), in order.
  std::vector<Text> madeFolders;

  /// A run is ended when it finished; any other that sent something is interrupted and may be
  /// resumed.
  bool ended() const { return end == RunEnd::Finished; }
  /// Nothing of the run was ever sent: there is nothing to resume, undo or retry.
  bool neverSent() const { return !sentAny; }
  /// Where the run stands.
  RunState state() const;
  /// The counts of every row of the run by its shown status (they add up to its rows).
  RunTotals totals() const;
  /// Rows of the plan that the record lost: their lines could not be read, or fewer were read
  /// than the header counts.
  std::size_t missingRows() const;
  /// Rows sent whose outcome is not known.
  std::size_t unsettledRows() const;
  /// The record cannot be trusted whole: it is not this file's, rows are missing from it, or a
  /// damaged line leaves rows unsettled.
  bool damaged() const {
    return foreignId || missingRows() > 0 || (damagedLines > 0 && unsettledRows() > 0);
  }
};

}  // namespace netdisk
