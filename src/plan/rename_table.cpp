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

std::optional<RenameTable> readRenameTable(std::string_view csv, std::string& error) {
  if (csv.starts_with("\xEF\xBB\xBF")) csv.remove_prefix(3);
  RenameTable table;
  std::vector<std::string> fields;
  std::size_t line = 0;
  for (std::size_t at = 0; at < csv.size();) {
    ++line;
    const std::string where = "line " + std::to_string(line) + ": ";
    switch (readRecord(csv, at, fields)) {
      case RecordFault::OpenQuote:
        error = where + "a quote is not closed";
        return std::nullopt;
      case RecordFault::StrayQuote:
        error = where + "a quote inside a field that is not quoted whole (write it \"...\"\"...\")";
        return std::nullopt;
      case RecordFault::None:
        break;
    }
    if (fields.size() == 1 && fields[0].empty()) continue;  // an empty line
    if (fields.size() != 2) {
      error = where + "not two fields (path, new name)";
      return std::nullopt;
    }
    if (fields[0].empty() || fields[0][0] != '/') {
      if (line == 1) continue;  // a header
      error = where + "the path '" + fields[0] + "' does not begin with /";
      return std::nullopt;
    }
    bool exact = true;
    Text path = codepage::utf8ToGbk(fields[0], &exact);
    Text name = codepage::utf8ToGbk(fields[1], &exact);
    if (!exact) {
      error = where + "holds characters GBK (code page 936) cannot represent";
      return std::nullopt;
    }
    if (!table.emplace(std::move(path), std::move(name)).second) {
      error = where + "the path '" + fields[0] + "' is given twice";
      return std::nullopt;
    }
  }
  return table;
}

}  // namespace netdisk
