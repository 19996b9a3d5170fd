#include "cli/row_output.h"

#include <string>

#include "cli/console_ports.h"
#include "journal/run_export.h"
#include "listing/meta_texts.h"
#include "listing/row_texts.h"
#include "listing/words.h"
#include "platform/platform.h"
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

// What the service told of the row: its size, its four times (seconds since the epoch) and md5,
// null where it told nothing.
std::string metaJson(const FileMeta& meta) {
  const auto number = [](std::int64_t value) {
    return value == FileMeta::kUnknown ? std::string("null") : std::to_string(value);
  };
  return ",\"size\":" + number(meta.size) + ",\"mtime\":" + number(meta.mtime) +
         ",\"ctime\":" + number(meta.ctime) + ",\"localMtime\":" + number(meta.localMtime) +
         ",\"localCtime\":" + number(meta.localCtime) +
         ",\"md5\":" + (meta.md5.empty() ? std::string("null") : jsonString(meta.md5));
}

// A row's path and name (UTF-8) as the lists show them: a name GBK cannot hold as the service
// sent it, never with stand-ins.
struct ShownName {
  std::string path, name;
};
ShownName shownName(const ListedFile& row) {
  if (row.sentPath.empty()) return {codepage::gbkToUtf8(row.path), codepage::gbkToUtf8(row.name)};
  return {row.sentPath, row.sentPath.substr(row.sentPath.rfind('/') + 1)};
}

// A listed row as a CSV line: path, name, isdir, size, mtime (local time), md5.
std::string csvLine(const ListedFile& row) {
  const auto [path, name] = shownName(row);
  const std::string mtime = timeText(row.meta.mtime, /*withSeconds=*/true);
  return csvField(path) + ',' + csvField(name) + ',' + (row.isDir ? "1" : "0") + ',' +
         (row.meta.size == FileMeta::kUnknown ? "" : std::to_string(row.meta.size)) + ',' + mtime +
         ',' + csvField(row.meta.md5) + '\r';
}

// A row as one JSON line; `after` is where its file is once the batch is done (null: gone, or
// not known), absent for a search row.
std::string jsonLine(std::size_t index, const ListedFile& row, const Text* newName,
                     const RowFacts& facts, const std::optional<std::optional<Text>>& after) {
  const Text reason = reasonOf(facts);
  const RowOutcome& outcome = facts.outcome;
  const auto [path, name] = shownName(row);
  std::string line =
      "{\"row\":" + std::to_string(index) + ",\"name\":" + jsonString(name) +
      ",\"path\":" + jsonString(path) + metaJson(row.meta) +
      ",\"newName\":" + (newName ? jsonText(*newName) : "null") + ",\"check\":\"" +
      std::string(wordOf(facts.check)) + "\",\"status\":\"" + std::string(wordOf(outcome.status)) +
      "\",\"errno\":" + (outcome.errorNumber ? std::to_string(*outcome.errorNumber) : "null") +
      ",\"reason\":" + (reason.empty() ? "null" : jsonText(reason));
  if (after) line += ",\"after\":" + (*after ? jsonText(**after) : std::string("null"));
  return line + "}";
}

bool final(RowStatus status) {
  return status == RowStatus::Success || status == RowStatus::Failed ||
         status == RowStatus::Skipped;
}

}  // namespace

void RowOutput::setFormat(RowFormat format) {
  m_format = format;
  if (format == RowFormat::Csv) line("\xEF\xBB\xBFpath,name,isdir,size,mtime,md5\r");
  if (format == RowFormat::GroupCsv)
    line("\xEF\xBB\xBFgroup,path,name,size,mtime,md5,check,status\r");
}

void RowOutput::line(const std::string& text) {
  if (m_failed) return;
  m_out << text << '\n' << std::flush;
  if (!m_out) {
    m_failed = true;
    ConsolePacer::requestStop();
  }
}

void RowOutput::writeListed(std::size_t index, const ListedFile& row) {
  // A listed row is not planned: its check only says whether it could be sent at all.
  RowFacts facts;
  if (row.problem != PathProblem::None) {
    facts.check = Check::Unsendable;
    facts.pathProblem = row.problem;
  }
  if (m_format == RowFormat::Json) return line(jsonLine(index, row, nullptr, facts, std::nullopt));
  if (m_format == RowFormat::Csv) return line(csvLine(row));
  line(tabField(row.name) + '\t' + tabField(row.path) + '\t' +
       tabField(statusText(RowStatus::Waiting)) + '\t' + tabField(reasonOf(facts)));
}

void RowOutput::writeBatch(std::size_t index, const Batch& batch) {
  const ListedFile& row = batch.listing.row(index);
  const RowFacts facts = batch.facts(index);
  const bool renaming = givesNames(batch.plan.operation);
  const PlannedRow& planned = batch.plan.rows[index];
  const Text& newName = planned.newName;
  const std::string group = planned.group == kNoRow ? "" : std::to_string(planned.group);
  if (m_format == RowFormat::Json) {
    std::string json =
        jsonLine(index, row, renaming ? &newName : nullptr, facts, placesOf(batch).after(index));
    if (placesRows(batch.plan.operation))
      json.insert(json.size() - 1,
                  ",\"dest\":" + (planned.dest.empty() ? "null" : jsonText(planned.dest)));
    if (batch.plan.grouped)
      json.insert(json.size() - 1, ",\"group\":" + (group.empty() ? "null" : group));
    return line(json);
  }
  if (m_format == RowFormat::GroupCsv) {
    const auto [path, name] = shownName(row);
    return line(group + ',' + csvField(path) + ',' + csvField(name) + ',' +
                (row.meta.size == FileMeta::kUnknown ? "" : std::to_string(row.meta.size)) + ',' +
                timeText(row.meta.mtime, /*withSeconds=*/true) + ',' + csvField(row.meta.md5) +
                ',' + std::string(wordOf(facts.check)) + ',' +
                std::string(wordOf(facts.outcome.status)) + '\r');
  }
  const Text shown = placesRows(batch.plan.operation) && !planned.dest.empty()
                         ? childOf(planned.dest, newName)
                     : renaming ? newName
                                : row.name;
  line(tabField(shown) + '\t' + tabField(row.path) + '\t' + tabField(rowStatusText(facts.outcome)) +
       '\t' + tabField(reasonOf(facts)) + (batch.plan.grouped ? '\t' + group : std::string()));
}

void ConsoleProgress::printRest() {
  if (m_batch) {
    for (; m_printed < m_batch->listing.size(); ++m_printed)
      m_output.writeBatch(m_printed, *m_batch);
    return;
  }
  for (; m_printed < m_listing.size(); ++m_printed)
    m_output.writeListed(m_printed, m_listing.row(m_printed));
}

void ConsoleProgress::listingCleared() {
  if (!m_batch) m_printed = 0;
}

void ConsoleProgress::rowsAdded(std::size_t, std::size_t) {
  if (m_printListed && !m_batch) printRest();
}

void ConsoleProgress::batchStarted(std::shared_ptr<const Batch> batch) {
  m_batch = std::move(batch);
  m_printed = 0;
}

void ConsoleProgress::rowsChanged(std::size_t, std::size_t) {
  if (!m_batch) return;
  // A row is printed once its outcome and its place are final: the folders above it that the
  // batch renames or deletes have their outcomes too.
  const Run& run = m_batch->run;
  const RunPlaces places = placesOf(*m_batch);
  while (m_printed < run.rows.size() && final(run.rows[m_printed].status) &&
         places.foldersSettled(m_printed))
    m_output.writeBatch(m_printed++, *m_batch);
}

void ConsoleProgress::status(const Text& text) {
  if (text == m_lastStatus) return;
  m_lastStatus = text;
  m_err << "netdisk-batch-cli: " << codepage::gbkToUtf8(text) << '\n';
}

}  // namespace netdisk::cli
