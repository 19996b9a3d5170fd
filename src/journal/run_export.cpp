#include "journal/run_export.h"

#include "listing/row_texts.h"
#include "run/places_after.h"
#include "text/codepage.h"

namespace netdisk {

// A CSV field: quoted when it holds a comma, a quote or a line break, quotes doubled. A cell a
// spreadsheet would take for a formula (=, +, -, @, a tab or a CR first) gets an apostrophe in
// front: names come from whoever can put files in the account.
std::string csvField(const std::string& utf8) {
  std::string cell = utf8;
  if (!cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos)
    cell.insert(cell.begin(), '\'');
  if (cell.find_first_of(",\"\r\n") == std::string::npos) return cell;
  std::string quoted = "\"";
  for (const char c : cell) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

std::string field(const std::string& utf8) { return csvField(utf8); }

std::string utf8(const Text& gbk) { return codepage::gbkToUtf8(gbk); }

}  // namespace

std::string exportCsv(const RecordedRun& run) {
  std::string csv = "\xEF\xBB\xBF文件名,新文件名,路径,状态,错误号,原因\r\n";
  const bool renaming = givesNames(run.header.operation);
  for (const RecordedRow& row : run.rows) {
    const RowOutcome outcome = row.shownOutcome();
    const Text reason = reasonOf({row.check, {}, {}, row.carried, outcome});
    // A move's or copy's new name is its new path.
    const Text newName = row.dest.empty() ? row.newName : childOf(row.dest, row.newName);
    csv += field(row.recordedName) + ',' + (renaming ? field(utf8(newName)) : std::string()) + ',' +
           field(row.recordedPath) + ',' + utf8(statusText(outcome.status)) + ',' +
           (outcome.errorNumber ? std::to_string(*outcome.errorNumber) : std::string()) + ',' +
           field(utf8(reason)) + "\r\n";
  }
  return csv;
}

}  // namespace netdisk
