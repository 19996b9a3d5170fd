#pragma once

#include <string>
#include <string_view>

#include "listing/words.h"
#include "plan/requests.h"

// The one word of each value of the rules' enums, as rule files, the record, the command line
// and the page speak them, and back (fromWord).
namespace netdisk {

std::string_view wordOf(RuleKind value);
std::string_view wordOf(Scope value);
std::string_view wordOf(LetterCase value);
std::string_view wordOf(InsertPosition value);
std::string_view wordOf(Filter::Kinds value);
std::string_view wordOf(NameOrder value);
std::string_view wordOf(OnClash value);

template <>
std::optional<RuleKind> fromWord(std::string_view word);
template <>
std::optional<Scope> fromWord(std::string_view word);
template <>
std::optional<LetterCase> fromWord(std::string_view word);
template <>
std::optional<InsertPosition> fromWord(std::string_view word);
template <>
std::optional<Filter::Kinds> fromWord(std::string_view word);
template <>
std::optional<NameOrder> fromWord(std::string_view word);
template <>
std::optional<OnClash> fromWord(std::string_view word);

/// Every word of the enum, in order, for a message: "name, stem, extension".
template <typename Enum>
std::string wordList();

template <>
std::string wordList<Scope>();
template <>
std::string wordList<LetterCase>();
template <>
std::string wordList<Filter::Kinds>();
/// The orders a user may ask for (not "list" nor "shown").
template <>
std::string wordList<NameOrder>();

}  // namespace netdisk
