#include "plan/rename_table.h"

#include <vector>

#include "text/codepage.h"

namespace netdisk {
namespace {

enum class RecordFault { None, OpenQuote, StrayQuote };

// The fields of the CSV record that begins at `at` (quotes doubled inside quoted fields, which
// may hold commas and line breaks); `at` moves past its line end. A quote left open, or one that
// does not begin or end a field (which would be lost), is a fault.
RecordFault readRecord(std::string_view csv, std::size_t& at, std::vector<std::string>& fields) {
  fields.assign(1, std::string());
  bool quoted = false;
  bool closed = false;  // the field's closing quote was read: only a comma or a line end may come
  bool begun = false;   // the field holds something read outside quotes
  for (; at < csv.size(); ++at) {
    const char c = csv[at];
    if (quoted) {
      if (c == '"' && at + 1 < csv.size() && csv[at + 1] == '"') {
        fields.back() += '"';
        ++at;
      } else if (c == '"') {
        quoted = false;
        closed = true;
      } else {
        fields.back() += c;
      }
    } else if (c == ',') {
      fields.emplace_back();
      closed = begun = false;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && at + 1 < csv.size() && csv[at + 1] == '\n') ++at;
      ++at;
      return RecordFault::None;
    } else if (closed || (c == '"' && begun)) {
      return RecordFault::StrayQuote;
    } else if (c == '"') {
      quoted = true;
    } else {
      fields.back() += c;
      begun = true;
    }
  }
  return quoted ? RecordFault::OpenQuote : RecordFault::None;
}

}  // namespace

std::optional<RenameTable> readRenameTable(std::string_view csv, TableError& error) {
  if (csv.starts_with("\xEF\xBB\xBF")) csv.remove_prefix(3);
  RenameTable table;
  std::vector<std::string> fields;
  std::size_t line = 0;
  const auto fault = [&](TableFault why, std::string path = {}) {
    error = {line, why, std::move(path)};
    return std::nullopt;
  };
  for (std::size_t at = 0; at < csv.size();) {
    ++line;
    switch (readRecord(csv, at, fields)) {
      case RecordFault::OpenQuote:
        return fault(TableFault::OpenQuote);
      case RecordFault::StrayQuote:
        return fault(TableFault::StrayQuote);
      case RecordFault::None:
        break;
    }
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    if (fields.size() != 2) return fault(TableFault::NotTwoFields);
    if (fields[0].empty() || fields[0][0] != '/') {
      if (line == 1) continue;  // a header
      return fault(TableFault::NotAbsolute, fields[0]);
    }
    bool exact = true;
    Text path = codepage::utf8ToGbk(fields[0], &exact);
    Text name = codepage::utf8ToGbk(fields[1], &exact);
    if (!exact) return fault(TableFault::NotGbk);
    if (!table.emplace(std::move(path), std::move(name)).second)
      return fault(TableFault::GivenTwice, fields[0]);
  }
  return table;
}

std::string tableErrorText(const TableError& error) {
  std::string why;
  switch (error.fault) {
    case TableFault::OpenQuote:
      why = "a quote is not closed";
      break;
    case TableFault::StrayQuote:
      why = "a quote inside a field that is not quoted whole (write it \"...\"\"...\")";
      break;
    case TableFault::NotTwoFields:
      why = "not two fields (path, new name)";
      break;
    case TableFault::NotAbsolute:
      why = "the path '" + error.path + "' does not begin with /";
      break;
    case TableFault::GivenTwice:
      why = "the path '" + error.path + "' is given twice";
      break;
    case TableFault::NotGbk:
      why = "holds characters GBK (code page 936) cannot represent";
      break;
  }
  return "line " + std::to_string(error.line) + ": " + why;
}

std::string tableErrorWords(const TableError& error) {
  std::string why;
  switch (error.fault) {
    case TableFault::OpenQuote:
      why = "引号没有结束";
      break;
    case TableFault::StrayQuote:
      why = "引号在没有整体加引号的一栏里（应写成 \"……\"\"……\"）";
      break;
    case TableFault::NotTwoFields:
      why = "不是两栏（路径,新名称）";
      break;
    case TableFault::NotAbsolute:
      why = "路径“" + error.path + "”不以 / 开头";
      break;
    case TableFault::GivenTwice:
      why = "路径“" + error.path + "”出现了两次";
      break;
    case TableFault::NotGbk:
      why = "含有 GBK（代码页 936）无法表示的字符";
      break;
  }
  return "第 " + std::to_string(error.line) + " 行：" + why;
}

}  // namespace netdisk
