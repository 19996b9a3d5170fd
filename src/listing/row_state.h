#pragma once

#include <optional>

// The words a batch speaks of its rows and runs. Each enum has one word table (words.h) that
// the journal, the command line and the windows share.
namespace netdisk {

/// What a batch does to its rows. A move puts each row into its destination folder under its
/// new name; a copy puts a copy there and leaves the row.
enum class Operation { Rename, Delete, Restore, Move, Copy };

/// Whether the operation gives its rows new names (and, for a move or a copy, new folders).
inline bool givesNames(Operation operation) {
  return operation == Operation::Rename || operation == Operation::Move ||
         operation == Operation::Copy;
}
/// Whether the operation takes its rows to a destination folder.
inline bool placesRows(Operation operation) {
  return operation == Operation::Move || operation == Operation::Copy;
}

/// What a run was, as the user asked for it: a described function, a chain of rules, a delete,
/// or a replay of another run (an undo, a retry of its failed rows).
enum class RunKind {
  Replace,
  Affix,
  Insert,
  Rules,
  Delete,
  Restore,
  Undo,
  Retry,
  Move,
  Copy,
  Dupes
};

/// Where a row stands in a batch.
enum class RowStatus { Waiting, Success, Failed, Unknown, Skipped };

/// What the plan found for a row; only `Ok` rows are sent (or go with a folder that is sent).
enum class Check {
  Ok,
  Unchanged,    // the new name equals the name: nothing to send
  Excluded,     // the name holds the exclusion text
  NotMatching,  // the name does not hold the keyword (the service's search is fuzzy)
  InvalidName,  // the new name is one the service refuses
  Duplicate,    // two rows of one folder would get the same name
  Exists,       // the new name is taken in the folder
  Unsendable,   // the row could name another file than the one shown
  NotSelected,  // left out by the user's selection
  Folder,       // a folder left out of a delete
  Filtered,     // left out by the batch's filter (files or folders only, extensions)
  InvalidDest,  // a move's or copy's destination folder cannot be used (see the row's problem)
  Kept,         // the file a duplicate sweep keeps of its group
  Unique,       // a duplicate sweep found no other file like it
};

/// Why a row ended as it did, beyond its check and its error number.
enum class RowNote {
  None,
  Refused,       // failed: the service refused it (see the error number)
  NoAnswer,      // unknown: no answer settled it, and no lookup could yet
  Stopped,       // skipped: the run stopped before it was sent
  LoginExpired,  // skipped: the login expired before it was sent
  Verification,  // skipped: a security verification was asked for before it was sent
  NotDone,       // failed: the task ended and a lookup found the row not carried out
  Confirmed,     // success: no answer said so, a lookup of the account did
  WithFolder,    // the row went (or stayed) with a folder that was sent in its place
  NoRecord,      // skipped: the run's record could not be written, so it was not sent
  NotInBin,      // failed: a restore found the entry gone from the recycle bin
  SeenNotDone,   // unknown: no answer settled it, and the last lookup found it not carried out
  InFlight,      // waiting: sent, and its task has not answered yet (never recorded)
};

/// How a run ended.
enum class RunEnd {
  Finished,      // every planned row was sent
  Stopped,       // the user stopped it
  LoginExpired,  // the login expired and no new one came
  Verification,  // the service asked for a security verification
  RecordFailed,  // the run's record could not be written: stopped before the next request
  NotStarted,    // no session, nothing to do, not confirmed, or no record: nothing was sent
};

/// Where a recorded run stands, as every front end names it.
enum class RunState {
  Ended,        // every planned row was sent and the run finished
  Interrupted,  // it sent something and did not finish: it may be resumed
  Unsent,       // it never sent anything: nothing to resume, undo or retry
  GivenUp,      // interrupted, and the user declined to resume it (resume by its id still works)
  Damaged,      // its record lost rows, or rows a damaged line spoke of are not settled
};

/// The outcome of one row of a run.
struct RowOutcome {
  RowStatus status = RowStatus::Waiting;
  std::optional<int> errorNumber;
  RowNote note = RowNote::None;
};

}  // namespace netdisk
