#pragma once

#include <string_view>

#include "text/text.h"

namespace netdisk {

/// The main window's text controls, addressed by meaning.
enum class Field {
  Keyword,       // 查找编辑框
  Pages,         // 编辑框1
  Replacement,   // 替换编辑框
  Prefix,        // 编辑框前缀
  Suffix,        // 编辑框后缀
  InsertText,    // 编辑框前后插入
  Exclusion,     // 编辑框排除
  DeleteBuffer,  // 编辑框删除 (hidden)
  Status,        // 标签提示
  ResultCount,   // 数量编辑框3
  SuccessCount,  // 编辑框成功数量
  Welcome,       // 标签_欢迎
};

/// Result list columns.
enum Column { kNameColumn = 0, kPathColumn = 1, kStatusColumn = 2 };

/// The controls of the main window as the commands read and write them; texts are GBK.
class MainView {
 public:
  virtual ~MainView() = default;

  /// The current text of an edit box or caption of a label.
  virtual Text text(Field field) const = 0;
  virtual void setText(Field field, std::string_view text) = 0;
  /// Selected index of 组合框前后插入: 0 "在前插入", 1 "在后插入", -1 none.
  virtual int insertPosition() const = 0;

  // The result list (超级列表框1); rows are 0-based.
  virtual int rowCount() const = 0;
  virtual void deleteAllRows() = 0;
  /// Appends an empty row and gives its index.
  virtual int appendRow() = 0;
  virtual void setCell(int row, int column, std::string_view text) = 0;
  virtual Text cell(int row, int column) const = 0;
  /// Scrolls a row into view; a row that does not exist leaves the list as it is.
  virtual void scrollToRow(int row) = 0;
};

}  // namespace netdisk
