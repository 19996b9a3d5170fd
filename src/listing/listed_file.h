#pragma once

#include <cstdint>
#include <optional>

#include "text/text.h"

namespace netdisk {

/// Where a row stands in the current batch.
enum class RowStatus { Waiting, Success, Failed, Unknown, Skipped };

/// What the plan found for a row; only `Ok` rows are sent.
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
};

/// Why a row that was not a plain success ended as it did, beyond its check and errno.
enum class RowNote {
  None,
  Refused,       // the service refused it: see the error number
  NoAnswer,      // no answer settled the outcome
  Stopped,       // the run stopped before the row was sent
  LoginExpired,  // the login expired before the row was sent
  Verification,  // the service asked for a security verification before it was sent
};

/// One row of the listing: a file as the search listed it, its plan and its outcome.
struct ListedFile {
  Text name;  // GBK, as listed
  Text path;
  std::uint64_t fsId = 0;
  bool isDir = false;
  /// Name and path are exactly the account's (no character lost in GBK).
  bool exact = true;

  Text newName;  // the planned new name (the name itself when nothing changes)
  Check check = Check::Ok;
  bool selected = true;

  RowStatus status = RowStatus::Waiting;
  std::optional<int> errorNumber;
  RowNote note = RowNote::None;
};

/// The outcome back to "waiting": nothing sent yet.
inline void clearOutcome(ListedFile& row) {
  row.status = RowStatus::Waiting;
  row.errorNumber.reset();
  row.note = RowNote::None;
}

}  // namespace netdisk
