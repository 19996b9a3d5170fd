#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "run/run_counts.h"
#include "text/text.h"

namespace netdisk {

struct Batch;

/// What the front end learns while a command runs.
class Progress {
 public:
  virtual ~Progress() = default;

  /// The search's listing (AppState) was emptied: a new search begins.
  virtual void listingCleared() = 0;
  /// Rows first .. first + count - 1 were appended to the search's listing.
  virtual void rowsAdded(std::size_t first, std::size_t count) = 0;
  /// A batch begins: from now on rowsChanged speaks of its rows. The front end may keep
  /// showing it after the run.
  virtual void batchStarted(std::shared_ptr<const Batch> batch) = 0;
  /// Rows first .. last (both included) of the running batch changed.
  virtual void rowsChanged(std::size_t first, std::size_t last) = 0;
  virtual void counts(const RunCounts& counts) = 0;
  /// The status text (GBK).
  virtual void status(const Text& text) = 0;
  /// A status text with a wait in it (GBK): `before`, the whole seconds until the next step,
  /// `after`. A front end that can may count the seconds down; by default it is said once.
  virtual void countdown(const Text& before, int seconds, const Text& after) {
    status(before + std::to_string(seconds) + after);
  }
  /// The session values changed (a login, a bootstrap).
  virtual void sessionChanged() = 0;
};

}  // namespace netdisk
