/*
 * Works on names held as GBK bytes: finding a text character by character, comparing names, and
 * the replace, affix and insert rules. standsAt does the comparison. findInName walks the name
 * from one character start to the next and asks standsAt at each. The rules build their result by
 * copying the name between occurrences.
 */
#include "plan/rename_rules.h"

#include "text/codepage.h"

namespace netdisk {
namespace {

// Whether `search` stands at `at` of `name`.
bool standsAt(std::string_view name, std::size_t at, std::string_view search, bool ignoreCase) {
  // Also keeps the reads below from running past the end of the name.
  if (name.size() - at < search.size()) return false;
  for (std::size_t i = 0; i < search.size(); i += codepage::characterSize(search, i)) {
    // A two-byte character is compared byte for byte, so case folding only ever touches ASCII
    // letters.
    if (codepage::characterSize(search, i) == 2) {
      if (name.substr(at + i, 2) != search.substr(i, 2)) return false;
      continue;
    }
    char a = name[at + i], b = search[i];
    if (ignoreCase) {
      a = a >= 'A' && a <= 'Z' ? static_cast<char>(a + 0x20) : a;
      b = b >= 'A' && b <= 'Z' ? static_cast<char>(b + 0x20) : b;
    }
    if (a != b) return false;
  }
  return true;
}

}  // namespace

std::size_t findInName(std::string_view name, std::string_view search, std::size_t from,
                       bool ignoreCase) {
  // An empty search finds nothing, so replacing or inserting at an empty text leaves the name
  // unchanged, and an empty exclusion excludes no name.
  if (search.empty()) return std::string_view::npos;
  // The walk starts at 0 even when `from` is larger, so every position tried is a character start
  // and never a trail byte.
  for (std::size_t at = 0; at < name.size(); at += codepage::characterSize(name, at))
    if (at >= from && standsAt(name, at, search, ignoreCase)) return at;
  return std::string_view::npos;
}

bool sameName(std::string_view a, std::string_view b) {
  // Equal byte lengths plus a match at 0 means the whole of `a` matched `b`.
  return a.size() == b.size() && standsAt(a, 0, b, /*ignoreCase=*/true);
}

Text replaceRule(std::string_view name, std::string_view search, std::string_view replacement,
                 bool ignoreCase) {
  Text result;
  std::size_t copied = 0;
  for (std::size_t at = findInName(name, search, 0, ignoreCase); at != std::string_view::npos;
       at = findInName(name, search, copied, ignoreCase)) {
    result.append(name.substr(copied, at - copied)).append(replacement);
    copied = at + search.size();
  }
  // copied stays 0 only when nothing matched, because a found search is never empty: "a.txt" with
  // "A" replaced by "b" gives "b.txt".
  return copied == 0 ? Text(name) : result.append(name.substr(copied));
}

std::size_t extensionDot(std::string_view name) {
  const size_t dot = name.rfind('.');
  // ".bashrc" and "name." have no extension; "a.tar.gz" gives 5, the dot before "gz".
  return dot != std::string_view::npos && dot > 0 && dot + 1 < name.size() ? dot
                                                                           : std::string_view::npos;
}

Text affixRule(std::string_view name, std::string_view prefix, std::string_view suffix) {
  const size_t dot = extensionDot(name);
  Text result(prefix);
  if (dot == std::string_view::npos) return result.append(name).append(suffix);
  // "photo.jpg" with prefix "x_" and suffix "_1" gives "x_photo_1.jpg".
  return result.append(name.substr(0, dot)).append(suffix).append(name.substr(dot));
}

NewName insertRule(std::string_view name, std::string_view search, std::string_view insertText,
                   std::string_view exclusion, InsertPosition position) {
  // The exclusion is matched with exact case, unlike the search, which ignores ASCII case.
  if (findInName(name, exclusion, 0, /*ignoreCase=*/false) != std::string_view::npos)
    return {Text(name), true};
  Text result;
  std::size_t copied = 0;
  for (std::size_t at = findInName(name, search); at != std::string_view::npos;
       at = findInName(name, search, copied)) {
    result.append(name.substr(copied, at - copied));
    if (position == InsertPosition::Before) result.append(insertText);
    result.append(name.substr(at, search.size()));  // the occurrence as the name has it
    if (position == InsertPosition::After) result.append(insertText);
    copied = at + search.size();
  }
  result.append(name.substr(copied));
  return {std::move(result), false};
}

}  // namespace netdisk
