#include "journal/run_export.h"

#include "listing/row_texts.h"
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
    const ListedFile file = listedFileOf(row);
    csv += field(codepage::gbkToUtf8(file.name)) + ',' +
           (renaming ? field(codepage::gbkToUtf8(file.newName)) : std::string()) + ',' +
           field(codepage::gbkToUtf8(file.path)) + ',' + statusWord(file.status) + ',' +
           (file.errorNumber ? std::to_string(*file.errorNumber) : std::string()) + ',' +
           field(codepage::gbkToUtf8(reasonOf(file))) + "\r\n";
  }
  return csv;
}

}  // namespace netdisk
