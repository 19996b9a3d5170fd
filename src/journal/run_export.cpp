#include "journal/run_export.h"

#include "listing/row_texts.h"
#include "listing/words.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

// A CSV field: quoted when it holds a comma, a quote or a line break, quotes doubled.
std::string field(const std::string& utf8) {
  if (utf8.find_first_of(",\"\r\n") == std::string::npos) return utf8;
  std::string quoted = "\"";
  for (const char c : utf8) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

std::string exportCsv(const RecordedRun& run) {
  std::string csv = "\xEF\xBB\xBFname,new name,path,status,errno,reason\r\n";
  const bool renaming = run.header.operation == Operation::Rename;
  for (const RecordedRow& row : run.rows) {
    const RowOutcome outcome = row.shownOutcome();
    const Text reason = reasonOf({row.check, {}, {}, row.carried, outcome});
    csv += field(codepage::gbkToUtf8(row.name)) + ',' +
           (renaming ? field(codepage::gbkToUtf8(row.newName)) : std::string()) + ',' +
           field(codepage::gbkToUtf8(row.path)) + ',' + std::string(wordOf(outcome.status)) + ',' +
           (outcome.errorNumber ? std::to_string(*outcome.errorNumber) : std::string()) + ',' +
           field(codepage::gbkToUtf8(reason)) + "\r\n";
  }
  return csv;
}

}  // namespace netdisk
