#pragma once

#include <string_view>

#include "text/text.h"

// The three rename rules: a file name and the inputs give the new name. Pure functions, shared
// by the rename run and anything that previews or checks new names before sending them.
namespace netdisk {

enum class RenameMode { Replace, Affix, Insert };

/// The inputs of the rename rules, as the main window holds them.
struct RenameInputs {
  Text search;             // 查找编辑框
  Text replacement;        // 替换编辑框
  Text prefix;             // 编辑框前缀
  Text suffix;             // 编辑框后缀
  Text insertText;         // 编辑框前后插入
  Text exclusion;          // 编辑框排除
  int insertPosition = 0;  // 0 before the search text, anything else after it
};

struct NewName {
  Text name;
  bool excluded = false;  // insert mode: the name holds the exclusion text; nothing is sent
};

/// Every occurrence of `search` (ASCII case ignored) replaced by `replacement`.
Text replaceRule(std::string_view name, std::string_view search, std::string_view replacement);
/// Prefix and suffix; when the name's last four bytes hold a dot, they stay behind the suffix.
Text affixRule(std::string_view name, std::string_view prefix, std::string_view suffix);
/// The insert text before (position 0) or after every occurrence of `search`; a name that holds
/// `exclusion` (exact case) is excluded and keeps its name.
NewName insertRule(std::string_view name, std::string_view search, std::string_view insertText,
                   std::string_view exclusion, int insertPosition);
/// The rule of `mode` applied to `name`.
NewName newNameFor(RenameMode mode, std::string_view name, const RenameInputs& inputs);

}  // namespace netdisk
