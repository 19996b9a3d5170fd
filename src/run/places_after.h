#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "listing/row_state.h"
#include "text/text.h"

// Where each row of a run is once the run is done: the one answer that every front end, the
// record's replays and the lookups use.
namespace netdisk {

/// What a run did to one row, as its caller counts it.
enum class Fate {
  Stayed,     // not carried out (failed, skipped, never sent)
  Done,       // carried out: renamed, deleted or restored
  Unsettled,  // not known: no place can be given for it or for what it holds
};

/// One row of a run: its path before the run, its new name (renames), whether it is a folder,
/// and its fate. The views must outlive the RunPlaces made of them.
struct RowMove {
  std::string_view path;
  std::string_view newName;
  bool isDir = false;
  Fate fate = Fate::Stayed;
  std::string_view dest;  // a move's or copy's destination folder ("/" the root); else empty
};

/// The path of `name` in `folder` ("/" or "" the root).
Text childOf(std::string_view folder, std::string_view name);

/// The places of a run's rows. A rename carried out gives the row its new name and moves every
/// row below a renamed folder; a move puts it (and what it holds) at its destination under its
/// new name; a copy leaves every row where it was; below a folder whose fate is unsettled nothing
/// has a known place. A delete carried out takes the row and everything below it away; a restore
/// carried out puts the row back at its path (the others stay in the recycle bin). Each answer
/// looks at the row and the listed folders above it only.
class RunPlaces {
 public:
  using RowAt = std::function<RowMove(std::size_t)>;
  /// The row listed at a path, or npos.
  using FindRow = std::function<std::size_t(std::string_view)>;
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  RunPlaces(Operation operation, RowAt rowAt, FindRow find);
  /// Over rows held by the caller (they must outlive this).
  RunPlaces(Operation operation, const std::vector<RowMove>& rows);

  /// Where row `i` is after the run; none when it is gone or its place is not known.
  std::optional<Text> after(std::size_t i) const;
  /// Where row `i` stands under its own name or its new one (a rename's folders applied, its
  /// own fate not): where a lookup finds it. None while a folder above it is unsettled.
  std::optional<Text> withinFolders(std::size_t i) const;
  /// Whether every listed folder above row `i` has a settled fate.
  bool foldersSettled(std::size_t i) const;

 private:
  Operation m_operation;
  RowAt m_rowAt;
  FindRow m_find;
  std::shared_ptr<std::unordered_map<std::string_view, std::size_t>> m_index;
};

/// Every row's place after the run (RunPlaces::after).
std::vector<std::optional<Text>> placesAfter(Operation operation, const std::vector<RowMove>& rows);

}  // namespace netdisk
