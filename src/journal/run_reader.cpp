#include "journal/run_reader.h"

#include <simdjson.h>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "listing/words.h"
#include "plan/rule_file.h"
#include "plan/rule_words.h"
#include "platform/platform.h"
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
  if (object[key].get_int64().get(value) == simdjson::SUCCESS) return value;
  std::uint64_t large = 0;
  if (object[key].get_uint64().get(large) == simdjson::SUCCESS)
    return static_cast<std::int64_t>(large);
  return std::nullopt;
}

bool flag(dom::object object, std::string_view key) {
  bool value = false;
  return object[key].get_bool().get(value) == simdjson::SUCCESS && value;
}

template <typename Enum>
std::optional<Enum> enumOf(dom::object object, std::string_view key) {
  return fromWord<Enum>(plainText(object, key));
}

// The rename of a journal written before the rules were recorded: its kind's one rule, from
// the inputs of the window's boxes.
void readOldInputs(dom::object inputs, RunHeader& h) {
  const Text search = gbkText(inputs, "search");
  const InsertPosition position =
      fromWord<InsertPosition>(plainText(inputs, "position")).value_or(InsertPosition::Before);
  if (h.kind == RunKind::Affix) {
    h.rename = affixRequest(gbkText(inputs, "prefix"), gbkText(inputs, "suffix"));
  } else if (h.kind == RunKind::Insert) {
    h.rename = insertRequest(search, gbkText(inputs, "insertText"), gbkText(inputs, "exclusion"),
                             position);
  } else {
    h.rename = replaceRequest(search, gbkText(inputs, "replacement"));
  }
  h.rename.perTask = static_cast<int>(number(inputs, "perTask").value_or(1));
  h.remove.includeFolders = flag(inputs, "includeFolders");
}

Filter readFilter(dom::object line) {
  Filter filter;
  dom::object object;
  if (line["filter"].get_object().get(object) != simdjson::SUCCESS) return filter;
  filter.only = fromWord<Filter::Kinds>(plainText(object, "only")).value_or(Filter::Kinds::All);
  dom::array extensions;
  if (object["extensions"].get_array().get(extensions) == simdjson::SUCCESS) {
    for (dom::element e : extensions) {
      std::string_view text;
      if (e.get_string().get(text) == simdjson::SUCCESS)
        filter.extensions.push_back(codepage::utf8ToGbk(text));
    }
  }
  return filter;
}

void readHeader(dom::object line, RunHeader& h) {
  h.id = plainText(line, "id");
  h.started = plainText(line, "started");
  h.account = gbkText(line, "account");
  h.host = plainText(line, "host");
  h.operation = enumOf<Operation>(line, "operation").value_or(Operation::Rename);
  // A kind this program does not know (a newer record's) reads by its operation.
  h.kind = enumOf<RunKind>(line, "kind")
               .value_or(h.operation == Operation::Delete    ? RunKind::Delete
                         : h.operation == Operation::Restore ? RunKind::Restore
                         : h.operation == Operation::Move    ? RunKind::Move
                         : h.operation == Operation::Copy    ? RunKind::Copy
                                                             : RunKind::Rules);
  h.keyword = gbkText(line, "keyword");
  h.source = plainText(line, "source");
  dom::object inputs;
  if (line["inputs"].get_object().get(inputs) == simdjson::SUCCESS) return readOldInputs(inputs, h);
  dom::element rules;
  if (line["rules"].get(rules) == simdjson::SUCCESS) {
    std::string error;
    if (std::optional<std::vector<Rule>> read = readRules(simdjson::minify(rules), error))
      h.rename.rules = std::move(*read);
  }
  h.rename.filter = h.remove.filter = readFilter(line);
  h.rename.perTask = static_cast<int>(number(line, "perTask").value_or(100));
  h.rename.order = enumOf<NameOrder>(line, "sort").value_or(NameOrder::List);
  h.rename.descending = flag(line, "desc");
  h.remove.includeFolders = flag(line, "includeFolders");
  h.rename.onClash = enumOf<OnClash>(line, "onClash").value_or(OnClash::Skip);
  h.dest = gbkText(line, "dest");
}

// The rows the plan has, as the header counts them (none in an older record).
std::optional<std::size_t> plannedRowsOf(dom::object line) {
  const auto rows = number(line, "rows");
  if (!rows || *rows < 0) return std::nullopt;
  return static_cast<std::size_t>(*rows);
}

// Applies one line to the run; false for a line that is not one of the journal's or that does
// not fit what came before it.
bool readLine(dom::object line, RecordedRun& run, bool& haveHeader,
              std::vector<std::size_t>& lastSend) {
  const std::string type = plainText(line, "type");
  if (type == "run") {
    if (haveHeader) return false;
    readHeader(line, run.header);
    run.plannedRows = plannedRowsOf(line);
    haveHeader = true;
    return true;
  }
  const auto rowOf = [&](std::optional<std::int64_t> index) -> RecordedRow* {
    if (!index || *index < 0 || static_cast<std::size_t>(*index) >= run.rows.size()) return nullptr;
    return &run.rows[static_cast<std::size_t>(*index)];
  };
  if (type == "row") {
    const auto index = number(line, "row");
    const auto check = enumOf<Check>(line, "check");
    if (!index || *index < static_cast<std::int64_t>(run.rows.size()) || !check) return false;
    // A row line lost before this one leaves a row of which nothing is known.
    run.rows.resize(static_cast<std::size_t>(*index));
    RecordedRow row;
    row.recordedName = plainText(line, "name");
    row.recordedPath = plainText(line, "path");
    row.name = codepage::utf8ToGbk(row.recordedName);
    row.path = codepage::utf8ToGbk(row.recordedPath);
    row.newName = gbkText(line, "newName");
    row.dest = gbkText(line, "dest");
    if (const auto first = number(line, "first"); first && *first >= 0 && *first < *index)
      row.firstStep = static_cast<std::size_t>(*first);
    row.isDir = flag(line, "dir");
    row.fsId = static_cast<std::uint64_t>(number(line, "fsId").value_or(0));
    row.check = *check;
    row.carried = flag(line, "carried");
    run.rows.push_back(std::move(row));
  } else if (type == "send") {
    dom::array rows;
    if (line["rows"].get_array().get(rows) != simdjson::SUCCESS) return false;
    lastSend.clear();
    for (dom::element element : rows) {
      std::int64_t index = -1;
      if (element.get_int64().get(index) != simdjson::SUCCESS) return false;
      RecordedRow* row = rowOf(index);
      if (!row) return false;
      row->sent = true;
      row->taskId.reset();
      lastSend.push_back(static_cast<std::size_t>(index));
    }
    run.sentAny = true;
  } else if (type == "task") {
    const auto taskId = number(line, "taskid");
    if (!taskId) return false;
    for (const std::size_t index : lastSend)
      run.rows[index].taskId = static_cast<std::uint64_t>(*taskId);
    run.lastTaskId = static_cast<std::uint64_t>(*taskId);
  } else if (type == "done") {
    RecordedRow* row = rowOf(number(line, "row"));
    const auto status = enumOf<RowStatus>(line, "status");
    if (!row || !status) return false;
    RowOutcome outcome;
    outcome.status = *status;
    if (const auto errorNumber = number(line, "errno"))
      outcome.errorNumber = static_cast<int>(*errorNumber);
    outcome.note = enumOf<RowNote>(line, "note").value_or(RowNote::None);
    row->outcome = outcome;
  } else if (type == "end") {
    run.end = enumOf<RunEnd>(line, "end");
    if (!run.end) return false;
  } else if (type == "resume") {
    // A resume goes on from here: the run is no longer ended as its last end line said.
    run.end.reset();
    run.givenUp = false;
  } else if (type == "folder") {
    run.madeFolders.push_back(gbkText(line, "path"));
  } else if (type == "given-up") {
    run.givenUp = true;
  } else {
    return false;
  }
  return true;
}

}  // namespace

std::optional<RecordedRun> readRun(const std::string& file) {
  std::ifstream in(platform::fsPath(file), std::ios::binary);
  if (!in) return std::nullopt;
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RecordedRun run;
  run.file = file;
  bool haveHeader = false;
  std::vector<std::size_t> lastSend;
  dom::parser parser;
  // A line that cannot be read waits for the next: when a resume's (or a give-up's) line
  // follows it, or it is the last and has no newline, a crash cut its write short.
  bool brokenBefore = false;
  for (std::size_t begin = 0; begin < whole.size();) {
    const std::size_t newline = whole.find('\n', begin);
    const bool complete = newline != std::string::npos;
    const std::string_view text =
        std::string_view(whole).substr(begin, (complete ? newline : whole.size()) - begin);
    begin = complete ? newline + 1 : whole.size();
    if (text.empty()) continue;
    if (!complete) {
      // The last line without its newline: a write a crash cut short. Even whole, it is not
      // taken: a request goes out only once its line is on disk, newline and all.
      run.tornLine = true;
      break;
    }
    dom::object line;
    const bool read =
        parser.parse(text.data(), text.size()).get_object().get(line) == simdjson::SUCCESS &&
        readLine(line, run, haveHeader, lastSend);
    if (brokenBefore) {
      // A later start of the program ends a cut line before it writes its own.
      const std::string type = read ? plainText(line, "type") : std::string();
      type == "resume" || type == "given-up" ? run.tornLine = true : ++run.damagedLines;
      brokenBefore = false;
    }
    if (!read) brokenBefore = true;
  }
  if (brokenBefore) ++run.damagedLines;
  if (!haveHeader) return std::nullopt;
  // The run is known by its file's name; a header that says otherwise is not believed.
  const std::u8string stemUtf8 = platform::fsPath(file).stem().u8string();
  const std::string stem(stemUtf8.begin(), stemUtf8.end());
  if (run.header.id != stem) {
    run.foreignId = true;
    run.header.id = stem;
  }
  if (run.damagedLines > 0) {
    // A lost line may have been the one that said a row was sent: every planned row without an
    // outcome counts as sent, so that it is looked up before anything is sent again. (A line a
    // crash cut short sent nothing: a request goes out only once its line is whole on disk.)
    for (RecordedRow& row : run.rows)
      if (row.check == Check::Ok && !row.carried && !row.outcome) row.sent = true;
    run.sentAny = true;
  }
  return run;
}

std::vector<RecordedRun> listRuns(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(platform::fsPath(folder), error), end;
       !error && entry != end; entry.increment(error)) {
    const std::u8string utf8 = entry->path().filename().u8string();
    const std::string name(utf8.begin(), utf8.end());
    if (name.size() > 6 && name.ends_with(".jsonl")) files.push_back(folder + "/" + name);
  }
  std::vector<RecordedRun> runs;
  for (const std::string& file : files)
    if (std::optional<RecordedRun> run = readRun(file)) runs.push_back(std::move(*run));
  std::sort(runs.begin(), runs.end(),
            [](const RecordedRun& a, const RecordedRun& b) { return a.header.id > b.header.id; });
  return runs;
}

}  // namespace netdisk
