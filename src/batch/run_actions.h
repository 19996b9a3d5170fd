#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "journal/run_record.h"
#include "text/text.h"

// What may be done with a recorded run, decided once for the window, the page and the command
// line: which runs may be undone, retried or resumed, how many rows each would act on, which
// run `undo` takes when none is named, and which run is offered after a login.
namespace netdisk {

struct RunActions {
  std::size_t undoRows = 0;    // rows an undo takes back (carried out, or not known)
  std::size_t retryRows = 0;   // rows a retry sends again or looks up (failed, or not known)
  std::size_t resumeRows = 0;  // rows a resume looks up or sends (never sent, or not known)
  bool undoDeletes = false;    // its undo deletes (it restored files): asked like a delete
  std::string undoneBy;        // the undo that took it back: it is not undone again
  bool usable = true;          // its record names its own file
  bool resumable = false;      // it sent something and did not finish

  bool canUndo() const { return usable && undoneBy.empty() && undoRows > 0; }
  bool canRetry() const { return usable && retryRows > 0; }
  bool canResume() const { return usable && resumable; }
};

/// What may be done with `run`; `runs` are every run of its folder (for the undo of it).
RunActions actionsFor(const RecordedRun& run, const std::vector<RecordedRun>& runs);
/// The undo that took `run` back (it sent something), or null.
const RecordedRun* undoOf(const RecordedRun& run, const std::vector<RecordedRun>& runs);
/// The run `undo` takes without a name: the newest (of `runs`, newest first) that has something
/// to take back, has not been undone, and is not itself an undo (an undo is redone only by
/// its name). Null when there is none.
const RecordedRun* runToUndo(const std::vector<RecordedRun>& runs);
/// The run offered after a login: the newest interrupted run of `account` with the service
/// `host`, unless the user declined it. Null when there is none.
const RecordedRun* runToOffer(const std::vector<RecordedRun>& runs, const Text& account,
                              const std::string& host);

}  // namespace netdisk
