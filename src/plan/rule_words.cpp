/*
 * Maps each value of the rule-related enums to one word and back, through one table of words per
 * enum indexed by the value's number. wordOf indexes straight into a table, fromWord looks a word
 * up through valueIn, and wordList joins a table for error messages. Each table must keep the same
 * order as its enum.
 */
#include "plan/rule_words.h"

#include <array>
#include <cstddef>

namespace netdisk {
namespace {

// One table per enum, indexed by the value; the static_asserts keep each as long as its enum.
constexpr std::array<std::string_view, 6> kRules = {"replace", "affix", "insert",
                                                    "regex",   "case",  "mapping"};
constexpr std::array<std::string_view, 3> kScopes = {"name", "stem", "extension"};
constexpr std::array<std::string_view, 3> kCases = {"lower", "upper", "title"};
constexpr std::array<std::string_view, 2> kPositions = {"before", "after"};
constexpr std::array<std::string_view, 3> kKinds = {"all", "files", "folders"};
constexpr std::array<std::string_view, 7> kOrders = {"list", "name", "natural", "mtime",
                                                     "size", "path", "shown"};
constexpr std::array<std::string_view, 2> kClashes = {"skip", "number"};

// Each check ties the enum's last value to its table's size, so adding a value without its word
// fails to compile; a reordering is not caught.
static_assert(static_cast<std::size_t>(RuleKind::Mapping) + 1 == kRules.size());
static_assert(static_cast<std::size_t>(Scope::Extension) + 1 == kScopes.size());
static_assert(static_cast<std::size_t>(LetterCase::Title) + 1 == kCases.size());
static_assert(static_cast<std::size_t>(InsertPosition::After) + 1 == kPositions.size());
static_assert(static_cast<std::size_t>(Filter::Kinds::Folders) + 1 == kKinds.size());
static_assert(static_cast<std::size_t>(NameOrder::Shown) + 1 == kOrders.size());
static_assert(static_cast<std::size_t>(OnClash::Number) + 1 == kClashes.size());

template <std::size_t N>
std::string joined(const std::array<std::string_view, N>& table) {
  std::string all;
  for (const std::string_view word : table) all += (all.empty() ? "" : ", ") + std::string(word);
  return all;
}

}  // namespace

// The value is used as an index without a check; the static_asserts keep declared values within
// the table.
std::string_view wordOf(RuleKind value) { return kRules[static_cast<std::size_t>(value)]; }
std::string_view wordOf(Scope value) { return kScopes[static_cast<std::size_t>(value)]; }
std::string_view wordOf(LetterCase value) { return kCases[static_cast<std::size_t>(value)]; }
std::string_view wordOf(InsertPosition value) {
  return kPositions[static_cast<std::size_t>(value)];
}
std::string_view wordOf(Filter::Kinds value) { return kKinds[static_cast<std::size_t>(value)]; }
std::string_view wordOf(NameOrder value) { return kOrders[static_cast<std::size_t>(value)]; }
std::string_view wordOf(OnClash value) { return kClashes[static_cast<std::size_t>(value)]; }

// Callers such as the rule file reader treat an empty result as an unknown word and report it.
template <>
std::optional<RuleKind> fromWord(std::string_view word) {
  return valueIn<RuleKind>(kRules, word);
}
template <>
std::optional<Scope> fromWord(std::string_view word) {
  return valueIn<Scope>(kScopes, word);
}
template <>
std::optional<LetterCase> fromWord(std::string_view word) {
  return valueIn<LetterCase>(kCases, word);
}
template <>
std::optional<InsertPosition> fromWord(std::string_view word) {
  return valueIn<InsertPosition>(kPositions, word);
}
template <>
std::optional<Filter::Kinds> fromWord(std::string_view word) {
  return valueIn<Filter::Kinds>(kKinds, word);
}
template <>
std::optional<NameOrder> fromWord(std::string_view word) {
  return valueIn<NameOrder>(kOrders, word);
}

template <>
std::optional<OnClash> fromWord(std::string_view word) {
  return valueIn<OnClash>(kClashes, word);
}

template <>
std::string wordList<Scope>() {
  return joined(kScopes);
}
template <>
std::string wordList<LetterCase>() {
  return joined(kCases);
}
template <>
std::string wordList<Filter::Kinds>() {
  return joined(kKinds);
}
// Written out rather than joined, because "list" and "shown" are not offered to users; a new order
// that users may ask for has to be added here by hand.
template <>
std::string wordList<NameOrder>() {
  return "name, natural, mtime, size, path";
}

}  // namespace netdisk
