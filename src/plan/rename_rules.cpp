#include "plan/rename_rules.h"

namespace netdisk {

Text replaceRule(std::string_view name, std::string_view search, std::string_view replacement) {
  return replacePairs(name, {{search, replacement}});
}

Text affixRule(std::string_view name, std::string_view prefix, std::string_view suffix) {
  // The last dot as a whole character: a GBK trail byte is never 0x2E, so rfind is exact.
  const size_t dot = name.rfind('.');
  const bool extension = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
  Text result(prefix);
  if (!extension) return result.append(name).append(suffix);
  return result.append(name.substr(0, dot)).append(suffix).append(name.substr(dot));
}

NewName insertRule(std::string_view name, std::string_view search, std::string_view insertText,
                   std::string_view exclusion, InsertPosition position) {
  if (!exclusion.empty() && findText(name, exclusion) != -1) return {Text(name), true};
  if (search.empty()) return {Text(name), false};
  Text result;
  size_t copied = 0;
  for (int at = findText(name, search, 1, /*ignoreCase=*/true); at != -1;) {
    const size_t begin = static_cast<size_t>(at - 1);
    const size_t end = begin + search.size();
    result.append(name.substr(copied, begin - copied));
    if (position == InsertPosition::Before) result.append(insertText);
    result.append(name.substr(begin, search.size()));  // the occurrence as the name has it
    if (position == InsertPosition::After) result.append(insertText);
    copied = end;
    at = end < name.size() ? findText(name, search, static_cast<int>(end) + 1, true) : -1;
  }
  result.append(name.substr(copied));
  return {std::move(result), false};
}

}  // namespace netdisk
