#pragma once

#include <chrono>

namespace netdisk {

/// Bounds and pauses of the batch commands; tests shorten them.
struct BatchSettings {
  /// A rename task not ended after this much polling counts as failed.
  std::chrono::milliseconds renamePollBound = std::chrono::seconds(120);
  /// A delete task not ended after this much polling counts as failed.
  std::chrono::milliseconds deletePollBound = std::chrono::minutes(10);
  /// Pause before each further query of a delete task.
  int deleteQueryPauseMs = 6000;
  /// Polling gives up after this many answers in a row that hold no status word (the service
  /// is unreachable or keeps failing), and pauses after each such answer.
  int silentAnswerLimit = 5;
  int silentAnswerPauseMs = 500;
  /// Random pause after each row that sent a request.
  int rowPauseLowMs = 1000;
  int rowPauseHighMs = 3000;
  /// How often an unknown outcome (a rename) or a search page (a delete's re-listing) is asked
  /// for before the row counts as failed.
  int lookupAttempts = 6;
  /// Pause between two lookups of the same outcome.
  int lookupPauseMs = 1000;
  /// Pause before each further request when a delete lists its keyword's search again, as the
  /// search pauses between its pages.
  int relistPauseMs = 5000;
};

}  // namespace netdisk
