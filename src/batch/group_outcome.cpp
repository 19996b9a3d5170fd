#include "batch/group_outcome.h"

namespace netdisk {

std::optional<RunEnd> runEndAfter(RunBook& book, const TaskOutcome& outcome) {
  if (outcome.end == TaskEnd::LoginExpired || outcome.halt == Halt::LoginExpired) {
    book.skipRest(RowNote::LoginExpired, -6);
    return RunEnd::LoginExpired;
  }
  if (outcome.end == TaskEnd::Verification || outcome.halt == Halt::Verification) {
    book.skipRest(RowNote::Verification, 132);
    return RunEnd::Verification;
  }
  if (outcome.end == TaskEnd::Stopped) return RunEnd::Stopped;
  return std::nullopt;
}

}  // namespace netdisk
