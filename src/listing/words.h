#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "listing/row_state.h"

// The one word of each value of the batch's enums, as the journal, `--json` and the history
// speak them, and back.
namespace netdisk {

std::string_view wordOf(Operation value);
std::string_view wordOf(RunKind value);
std::string_view wordOf(RowStatus value);
std::string_view wordOf(Check value);
std::string_view wordOf(RowNote value);
std::string_view wordOf(RunEnd value);
std::string_view wordOf(RunState value);

/// The value a word names; none for a word of no value (a damaged or newer record).
template <typename Enum>
std::optional<Enum> fromWord(std::string_view word);

/// The value whose word `word` is in `table` (a table of words indexed by the value).
template <typename Enum, std::size_t N>
std::optional<Enum> valueIn(const std::array<std::string_view, N>& table, std::string_view word) {
  for (std::size_t i = 0; i < N; ++i)
    if (table[i] == word) return static_cast<Enum>(i);
  return std::nullopt;
}

template <>
std::optional<Operation> fromWord(std::string_view word);
template <>
std::optional<RunKind> fromWord(std::string_view word);
template <>
std::optional<RowStatus> fromWord(std::string_view word);
template <>
std::optional<Check> fromWord(std::string_view word);
template <>
std::optional<RowNote> fromWord(std::string_view word);
template <>
std::optional<RunEnd> fromWord(std::string_view word);
template <>
std::optional<RunState> fromWord(std::string_view word);

}  // namespace netdisk
