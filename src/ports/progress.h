#pragma once

#include <cstddef>
#include <memory>

#include "text/text.h"

namespace netdisk {

struct Batch;

/// How far a search or a batch has come.
struct RunCounts {
  std::size_t done = 0;   // rows listed (a search), rows decided (a batch)
  std::size_t total = 0;  // rows to decide; 0 while a search does not know
  std::size_t failed = 0;
  std::size_t succeeded = 0;
  std::size_t unknown = 0;
  std::size_t sent = 0;   // rows whose request has gone out (a batch)
  std::size_t pages = 0;  // pages answered (a search)
};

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
  /// The session values changed (a login, a bootstrap).
  virtual void sessionChanged() = 0;
};

}  // namespace netdisk
