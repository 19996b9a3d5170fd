#pragma once

#include "text/text.h"

// What the user asked for, captured once when the button is clicked (texts in GBK).
namespace netdisk {

enum class RenameMode { Replace, Affix, Insert };
enum class InsertPosition { Before, After };

struct RenameRequest {
  RenameMode mode = RenameMode::Replace;
  Text search;       // 查找编辑框: replaced (replace) or the anchor of the insertion (insert)
  Text replacement;  // 替换编辑框
  Text prefix;       // 编辑框前缀
  Text suffix;       // 编辑框后缀
  Text insertText;   // 编辑框前后插入
  Text exclusion;    // 编辑框排除: names holding it (exact case) are left alone (insert)
  InsertPosition position = InsertPosition::Before;
  int perTask = 1;  // files per file-manager task, 1 to 100
};

struct DeleteRequest {
  bool includeFolders = false;  // folders go too (with everything inside them)
};

}  // namespace netdisk
