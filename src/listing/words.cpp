/*
 * Gives each value of the batch enums one fixed word and reads it back. wordOf indexes a table by
 * the value, and fromWord searches the same table with valueIn, so a word's position in its table
 * is what it means in every written record. A word that is in no table gives no value rather than
 * a wrong one.
 */
#include "listing/words.h"

#include <array>
#include <cstddef>

namespace netdisk {
namespace {

// One table per enum, indexed by the value; the static_asserts keep each as long as its enum.
constexpr std::array<std::string_view, 5> kOperations = {"rename", "delete", "restore", "move",
                                                         "copy"};
// This order must match RunKind's declaration. Reordering either one changes what words already
// written read back as, and the static_asserts below check only the length.
constexpr std::array<std::string_view, 11> kKinds = {"replace", "affix",   "insert", "rules",
                                                     "delete",  "restore", "undo",   "retry",
                                                     "move",    "copy",    "dupes"};
constexpr std::array<std::string_view, 5> kStatuses = {"waiting", "success", "failed", "unknown",
                                                       "skipped"};
constexpr std::array<std::string_view, 14> kChecks = {
    "ok",        "unchanged",    "excluded",   "not-matching", "invalid-name",
    "duplicate", "exists",       "unsendable", "not-selected", "folder",
    "filtered",  "invalid-dest", "kept",       "unique"};
// not-in-recycle-bin is the word for NotInBin: words need not follow the enumerator's spelling.
constexpr std::array<std::string_view, 13> kNotes = {
    "none",     "refused",   "no-answer",   "stopped",   "login-expired",      "verification",
    "not-done", "confirmed", "with-folder", "no-record", "not-in-recycle-bin", "seen-not-done",
    "in-flight"};
constexpr std::array<std::string_view, 6> kEnds = {"finished",     "stopped",       "login-expired",
                                                   "verification", "record-failed", "not-started"};
constexpr std::array<std::string_view, 5> kStates = {"ended", "interrupted", "unsent", "given-up",
                                                     "damaged"};

// Each table must hold exactly one word per enumerator, counted from the last one. An enumerator
// added without its word therefore fails to compile here.
static_assert(static_cast<std::size_t>(Operation::Copy) + 1 == kOperations.size());
static_assert(static_cast<std::size_t>(RunKind::Dupes) + 1 == kKinds.size());
static_assert(static_cast<std::size_t>(RowStatus::Skipped) + 1 == kStatuses.size());
static_assert(static_cast<std::size_t>(Check::Unique) + 1 == kChecks.size());
static_assert(static_cast<std::size_t>(RowNote::InFlight) + 1 == kNotes.size());
static_assert(static_cast<std::size_t>(RunEnd::NotStarted) + 1 == kEnds.size());
static_assert(static_cast<std::size_t>(RunState::Damaged) + 1 == kStates.size());

}  // namespace

// The word is a view into the static table, so it stays valid for the whole program.
std::string_view wordOf(Operation value) { return kOperations[static_cast<std::size_t>(value)]; }
std::string_view wordOf(RunKind value) { return kKinds[static_cast<std::size_t>(value)]; }
std::string_view wordOf(RowStatus value) { return kStatuses[static_cast<std::size_t>(value)]; }
std::string_view wordOf(Check value) { return kChecks[static_cast<std::size_t>(value)]; }
std::string_view wordOf(RowNote value) { return kNotes[static_cast<std::size_t>(value)]; }
std::string_view wordOf(RunEnd value) { return kEnds[static_cast<std::size_t>(value)]; }
std::string_view wordOf(RunState value) { return kStates[static_cast<std::size_t>(value)]; }

// Each specialization ties an enum to its own table. fromWord has no general definition, so using
// it for an enum without a specialization fails to link.
template <>
std::optional<Operation> fromWord(std::string_view word) {
  // valueIn is a linear search, and the longest table holds 14 words.
  return valueIn<Operation>(kOperations, word);
}
template <>
std::optional<RunKind> fromWord(std::string_view word) {
  return valueIn<RunKind>(kKinds, word);
}
template <>
std::optional<RowStatus> fromWord(std::string_view word) {
  return valueIn<RowStatus>(kStatuses, word);
}
template <>
std::optional<Check> fromWord(std::string_view word) {
  return valueIn<Check>(kChecks, word);
}
template <>
std::optional<RowNote> fromWord(std::string_view word) {
  return valueIn<RowNote>(kNotes, word);
}
template <>
std::optional<RunEnd> fromWord(std::string_view word) {
  return valueIn<RunEnd>(kEnds, word);
}
template <>
std::optional<RunState> fromWord(std::string_view word) {
  return valueIn<RunState>(kStates, word);
}

}  // namespace netdisk
