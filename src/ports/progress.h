#pragma once

#include <cstddef>

#include "text/text.h"

namespace netdisk {

/// How far a search or a batch has come.
struct RunCounts {
  std::size_t done = 0;   // rows listed (a search), rows decided (a batch)
  std::size_t total = 0;  // rows to decide; 0 while a search does not know
  std::size_t failed = 0;
  std::size_t succeeded = 0;
};

/// What the front end learns while a command runs; the listing itself is read from AppState.
class Progress {
 public:
  virtual ~Progress() = default;

  /// Every row is gone (a new search begins).
  virtual void listingCleared() = 0;
  /// Rows first .. first + count - 1 were appended.
  virtual void rowsAdded(std::size_t first, std::size_t count) = 0;
  /// Rows first .. last (both included) changed.
  virtual void rowsChanged(std::size_t first, std::size_t last) = 0;
  virtual void counts(const RunCounts& counts) = 0;
  /// The status text (GBK).
  virtual void status(const Text& text) = 0;
  /// The session values changed (a login, a bootstrap).
  virtual void sessionChanged() = 0;
};

}  // namespace netdisk
