#pragma once

#include <string_view>
#include <vector>

namespace netdisk {

/// A part of a new name that is not in the old one: `length` UTF-16 code units from `start`.
struct ChangedPart {
  int start = 0;
  int length = 0;
};

/// The parts of `newName` that are not in `name` (both UTF-16, as views show names), in order:
/// what stays (the longest common subsequence of the two) is left out, so two changes far apart
/// are two parts. A pair too long to compare is one part from the first change to the last. A
/// surrogate pair is never split.
std::vector<ChangedPart> changedParts(std::u16string_view name, std::u16string_view newName);

}  // namespace netdisk
