#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "web/file_meta.h"

namespace netdisk {

/// The state a task query reports.
enum class TaskStatus { None, Pending, Running, Success, Failed };

/// One file of a search answer, in GBK.
struct ListedEntry {
  Text name;
  Text path;
  std::uint64_t fsId = 0;
  bool isDir = false;
  /// Name and path came through the conversion to GBK unchanged; false when a character had to
  /// become "?" (or the answer held a NUL), so the entry could name another file.
  bool exact = true;
  /// When not exact: the path as the service sent it (UTF-8), to show and record it whole.
  std::string sentPath;
  FileMeta meta;
};

/// An item of a task that the service could not carry out (full paths, GBK).
struct FailedItem {
  Text from;
  Text to;
  int errorCode = 0;
  std::uint64_t fsId = 0;  // a restore names the entry by its id (0: not named)
};

/// A service answer read as JSON: every field the program uses, by its name.
struct ServiceAnswer {
  /// The body was one whole JSON object with a numeric errno; nothing else below is set if not.
  bool parsed = false;
  int errorNumber = 0;
  std::optional<int> taskErrno;
  TaskStatus status = TaskStatus::None;
  std::optional<std::uint64_t> taskId;
  std::optional<int> hasMore;
  std::vector<ListedEntry> files;  // search: the entries of "list"
  std::vector<FailedItem> failed;  // task query: the items of "list" that failed; an answer
                                   // given at once: the items of "info" with an errno
  std::size_t malformed = 0;       // entries of "list" that could not be read (left out)
};

/// Reads an answer body (UTF-8 JSON). Any body that is not a whole JSON object with an errno
/// (cut off, garbage, an error page) gives `parsed` false. An entry of "list" that cannot be
/// read (not valid UTF-8, a number out of range, a member missing) spoils only itself: it is
/// counted in `malformed` and the others are read.
ServiceAnswer readServiceAnswer(std::string_view body);

}  // namespace netdisk
