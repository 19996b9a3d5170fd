#include "batch/rename_rules.h"

namespace netdisk {
namespace {

// The name's tail of at most four bytes that starts on a character boundary. Taking the bare
// last four bytes could start on the trail byte of a double-byte character and split it.
std::string_view lastFourBytes(std::string_view name) {
  if (name.size() <= 4) return name;
  size_t pos = 0;
  while (pos < name.size() - 4) {
    pos += static_cast<unsigned char>(name[pos]) >= 0x80 ? 2 : 1;
  }
  return name.substr(pos);
}

}  // namespace

Text replaceRule(std::string_view name, std::string_view search, std::string_view replacement) {
  return replacePairs(name, {{search, replacement}});
}

Text affixRule(std::string_view name, std::string_view prefix, std::string_view suffix) {
  const std::string_view tail = lastFourBytes(name);
  Text result(prefix);
  if (findText(tail, ".") == -1) {
    result.append(name).append(suffix);
  } else {
    result.append(replacePairs(name, {{tail, ""}})).append(suffix).append(tail);
  }
  return result;
}

NewName insertRule(std::string_view name, std::string_view search, std::string_view insertText,
                   std::string_view exclusion, int insertPosition) {
  if (!exclusion.empty() && findText(name, exclusion) != -1) return {Text(name), true};
  const Text searchText(search);
  const Text withInsert =
      insertPosition == 0 ? Text(insertText) + searchText : searchText + Text(insertText);
  return {replacePairs(name, {{search, withInsert}}), false};
}

NewName newNameFor(RenameMode mode, std::string_view name, const RenameInputs& inputs) {
  switch (mode) {
    case RenameMode::Replace:
      return {replaceRule(name, inputs.search, inputs.replacement), false};
    case RenameMode::Affix:
      return {affixRule(name, inputs.prefix, inputs.suffix), false};
    case RenameMode::Insert:
      return insertRule(name, inputs.search, inputs.insertText, inputs.exclusion,
                        inputs.insertPosition);
  }
  return {Text(name), false};
}

}  // namespace netdisk
