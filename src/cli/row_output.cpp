#include "cli/row_output.h"

#include <string>

#include "cli/console_ports.h"
#include "listing/row_texts.h"
#include "text/codepage.h"
#include "web/json_text.h"

namespace netdisk::cli {
namespace {

std::string tabField(const Text& gbk) {
  std::string field;
  for (const char c : codepage::gbkToUtf8(gbk)) {
    switch (c) {
      case '\t':
        field += "\\t";
        break;
      case '\r':
        field += "\\r";
        break;
      case '\n':
        field += "\\n";
        break;
      default:
        field += c;
    }
  }
  return field;
}

std::string jsonText(const Text& gbk) { return jsonString(codepage::gbkToUtf8(gbk)); }

}  // namespace

void RowOutput::write(std::size_t index, const ListedFile& row, const Text& name, const Text& path,
                      RowKind kind) {
  if (m_failed) return;
  const Text reason = reasonOf(row);
  std::string line;
  if (m_format == RowFormat::Json) {
    line = "{\"row\":" + std::to_string(index) + ",\"name\":" + jsonText(name) +
           ",\"path\":" + jsonText(path) +
           ",\"newName\":" + (kind == RowKind::Rename ? jsonText(row.newName) : "null") +
           ",\"check\":\"" + checkWord(row.check) + "\",\"status\":\"" + statusWord(row.status) +
           "\",\"errno\":" + (row.errorNumber ? std::to_string(*row.errorNumber) : "null") +
           ",\"reason\":" + (reason.empty() ? "null" : jsonText(reason)) + "}";
  } else {
    line = tabField(kind == RowKind::Rename ? row.newName : name) + '\t' + tabField(path) + '\t' +
           tabField(statusText(row.status)) + '\t' + tabField(reason);
  }
  m_out << line << '\n' << std::flush;
  if (!m_out) {
    m_failed = true;
    ConsolePacer::requestStop();
  }
}

void ConsoleProgress::beginBatch(RowKind kind) {
  m_inBatch = true;
  m_kind = kind;
  m_printed = 0;
  m_names.clear();
  m_paths.clear();
  for (const ListedFile& row : m_listing.rows()) {
    m_names.push_back(row.name);
    m_paths.push_back(row.path);
  }
}

void ConsoleProgress::print(std::size_t index) {
  const ListedFile& row = m_listing.row(index);
  const bool snapshot = m_inBatch && index < m_names.size();
  m_output.write(index, row, snapshot ? m_names[index] : row.name,
                 snapshot ? m_paths[index] : row.path, m_kind);
}

void ConsoleProgress::printRest() {
  for (; m_printed < m_listing.size(); ++m_printed) print(m_printed);
}

void ConsoleProgress::listingCleared() { m_printed = 0; }

void ConsoleProgress::rowsAdded(std::size_t, std::size_t) {
  if (m_printListed && !m_inBatch) printRest();
}

void ConsoleProgress::rowsChanged(std::size_t, std::size_t) {
  if (!m_inBatch) return;
  while (m_printed < m_listing.size() && m_listing.row(m_printed).status != RowStatus::Waiting)
    print(m_printed++);
}

void ConsoleProgress::status(const Text& text) {
  if (text == m_lastStatus) return;
  m_lastStatus = text;
  m_err << "netdisk-batch-cli: " << codepage::gbkToUtf8(text) << '\n';
}

}  // namespace netdisk::cli
