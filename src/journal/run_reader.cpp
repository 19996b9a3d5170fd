#include "journal/run_reader.h"

#include <dirent.h>

#include <simdjson.h>
#include <algorithm>
#include <fstream>

#include "text/codepage.h"

namespace netdisk {
namespace {

namespace dom = simdjson::dom;

Text gbkText(dom::object object, std::string_view key) {
  std::string_view value;
  if (object[key].get_string().get(value) != simdjson::SUCCESS) return {};
  return codepage::utf8ToGbk(value);
}

std::string plainText(dom::object object, std::string_view key) {
  std::string_view value;
  if (object[key].get_string().get(value) != simdjson::SUCCESS) return {};
  return std::string(value);
}

std::optional<std::int64_t> number(dom::object object, std::string_view key) {
  std::int64_t value = 0;
  if (object[key].get_int64().get(value) != simdjson::SUCCESS) return std::nullopt;
  return value;
}

bool flag(dom::object object, std::string_view key) {
  bool value = false;
  return object[key].get_bool().get(value) == simdjson::SUCCESS && value;
}

template <typename Enum, std::size_t N>
Enum fromWord(const std::string& word, const char* const (&words)[N], Enum fallback) {
  for (std::size_t i = 0; i < N; ++i)
    if (word == words[i]) return static_cast<Enum>(i);
  return fallback;
}

constexpr const char* kStatusWords[] = {"waiting", "success", "failed", "unknown", "skipped"};
constexpr const char* kCheckWords[] = {"ok",           "unchanged", "excluded", "not-matching",
                                       "invalid-name", "duplicate", "exists",   "unsendable",
                                       "not-selected", "folder"};
constexpr const char* kNoteWords[] = {"none",    "refused",       "no-answer",
                                      "stopped", "login-expired", "verification"};

void readHeader(dom::object line, RunHeader& h) {
  h.id = plainText(line, "id");
  h.started = plainText(line, "started");
  h.account = gbkText(line, "account");
  h.operation = plainText(line, "operation") == "delete" ? Operation::Delete : Operation::Rename;
  h.kind = plainText(line, "kind");
  h.keyword = gbkText(line, "keyword");
  h.source = plainText(line, "source");
  dom::object inputs;
  if (line["inputs"].get_object().get(inputs) != simdjson::SUCCESS) return;
  RenameRequest& r = h.rename;
  r.search = gbkText(inputs, "search");
  r.replacement = gbkText(inputs, "replacement");
  r.prefix = gbkText(inputs, "prefix");
  r.suffix = gbkText(inputs, "suffix");
  r.insertText = gbkText(inputs, "insertText");
  r.exclusion = gbkText(inputs, "exclusion");
  r.position =
      plainText(inputs, "position") == "after" ? InsertPosition::After : InsertPosition::Before;
  r.perTask = static_cast<int>(number(inputs, "perTask").value_or(1));
  h.remove.includeFolders = flag(inputs, "includeFolders");
}

// Applies one line to the run; false for a line that is not one of the journal's.
bool readLine(dom::object line, RecordedRun& run, bool& haveHeader) {
  const std::string type = plainText(line, "type");
  if (type == "run") {
    readHeader(line, run.header);
    haveHeader = true;
    return true;
  }
  const auto rowOf = [&](std::int64_t index) -> RecordedRow* {
    if (index < 0 || static_cast<std::size_t>(index) >= run.rows.size()) return nullptr;
    return &run.rows[static_cast<std::size_t>(index)];
  };
  if (type == "row") {
    const auto index = number(line, "row");
    if (!index || *index != static_cast<std::int64_t>(run.rows.size())) return false;
    RecordedRow row;
    row.name = gbkText(line, "name");
    row.path = gbkText(line, "path");
    row.newName = gbkText(line, "newName");
    row.isDir = flag(line, "dir");
    row.check = fromWord(plainText(line, "check"), kCheckWords, Check::Ok);
    run.rows.push_back(std::move(row));
  } else if (type == "send") {
    dom::array rows;
    if (line["rows"].get_array().get(rows) != simdjson::SUCCESS) return false;
    for (dom::element element : rows) {
      std::int64_t index = -1;
      if (element.get_int64().get(index) != simdjson::SUCCESS) continue;
      if (RecordedRow* row = rowOf(index)) row->sent = true;
    }
  } else if (type == "done") {
    RecordedRow* row = rowOf(number(line, "row").value_or(-1));
    if (!row) return false;
    row->status = fromWord(plainText(line, "status"), kStatusWords, RowStatus::Unknown);
    const auto errorNumber = number(line, "errno");
    row->errorNumber =
        errorNumber ? std::optional<int>(static_cast<int>(*errorNumber)) : std::nullopt;
    row->note = fromWord(plainText(line, "note"), kNoteWords, RowNote::None);
  } else if (type == "end") {
    run.end = plainText(line, "end");
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool RecordedRow::notSent() const {
  return check == Check::Ok && !sent &&
         (!status || (*status == RowStatus::Skipped &&
                      (note == RowNote::Stopped || note == RowNote::LoginExpired ||
                       note == RowNote::Verification)));
}

bool RecordedRow::outcomeUnknown() const {
  return sent && (!status || *status == RowStatus::Unknown || *status == RowStatus::Waiting);
}

ListedFile listedFileOf(const RecordedRow& row) {
  ListedFile file;
  file.name = row.name;
  file.path = row.path;
  file.newName = row.newName;
  file.isDir = row.isDir;
  file.check = row.check;
  file.errorNumber = row.errorNumber;
  file.note = row.note;
  if (row.status) {
    file.status = *row.status;
  } else if (row.sent) {
    file.status = RowStatus::Unknown;
    file.note = RowNote::NoAnswer;
  } else {
    file.status = RowStatus::Skipped;
    if (row.check == Check::Ok) file.note = RowNote::Stopped;
  }
  return file;
}

std::size_t RecordedRun::count(RowStatus wanted) const {
  std::size_t n = 0;
  for (const RecordedRow& row : rows) n += listedFileOf(row).status == wanted;
  return n;
}

std::optional<RecordedRun> readRun(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  RecordedRun run;
  run.file = file;
  bool haveHeader = false;
  dom::parser parser;
  for (std::string text; std::getline(in, text);) {
    dom::object line;
    if (text.empty() || parser.parse(text).get_object().get(line) != simdjson::SUCCESS) continue;
    readLine(line, run, haveHeader);
  }
  if (!haveHeader) return std::nullopt;
  return run;
}

std::vector<RecordedRun> listRuns(const std::string& folder) {
  std::vector<std::string> files;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name.size() > 6 && name.ends_with(".jsonl")) files.push_back(folder + "/" + name);
    }
    ::closedir(dir);
  }
  std::vector<RecordedRun> runs;
  for (const std::string& file : files)
    if (std::optional<RecordedRun> run = readRun(file)) runs.push_back(std::move(*run));
  std::sort(runs.begin(), runs.end(),
            [](const RecordedRun& a, const RecordedRun& b) { return a.header.id > b.header.id; });
  return runs;
}

}  // namespace netdisk
