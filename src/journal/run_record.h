#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "listing/listed_file.h"
#include "plan/requests.h"

// A batch run as its journal records it.
namespace netdisk {

enum class Operation { Rename, Delete };

/// What a run was: recorded in the journal's first line.
struct RunHeader {
  std::string id;       // the journal's file name without ".jsonl"; sorts by start time
  std::string started;  // ISO 8601, UTC
  Text account;         // the user name of the session
  Operation operation = Operation::Rename;
  std::string kind;  // replace, affix, insert, delete; undo and retry for those runs
  RenameRequest rename;
  DeleteRequest remove;
  Text keyword;        // the search that listed the rows
  std::string source;  // the run an undo or a retry works on
};

/// One row of a recorded run and how far it got.
struct RecordedRow {
  Text name;
  Text path;
  Text newName;
  bool isDir = false;
  Check check = Check::Ok;
  bool sent = false;  // its request went out
  std::optional<RowStatus> status;
  std::optional<int> errorNumber;
  RowNote note = RowNote::None;

  /// Planned, never sent, no outcome: a resume sends it.
  bool notSent() const;
  /// Sent, or ended unknown, and no final outcome: a resume settles it first.
  bool outcomeUnknown() const;
};

struct RecordedRun {
  RunHeader header;
  std::vector<RecordedRow> rows;
  /// The closing line's word (finished, stopped, login-expired, verification, interrupted);
  /// empty when the run has none.
  std::string end;
  std::string file;

  /// A run is ended when it finished; any other is interrupted and may be resumed.
  bool ended() const { return end == "finished"; }
  /// Rows per final status (rows that never got one count as skipped).
  std::size_t count(RowStatus status) const;
};

const char* operationWord(Operation operation);

/// A recorded row as a listing row with its recorded outcome (a row that never got one is
/// unknown when it was sent, else skipped).
ListedFile listedFileOf(const RecordedRow& row);

}  // namespace netdisk
