/*
 * Turns the page's JSON bodies into the core's search and batch requests, or into an InputError
 * naming the first fault. TextReader reads each text member and converts it to GBK. It keeps only
 * the first text fault, and the reader checks it late, so one message covers every text. The small
 * helpers number, flag and word fall back to 0, false or an empty string when a member is absent
 * or has another JSON type. The bodies are therefore read leniently except where a range or a text
 * is checked.
 */
#include "page/page_requests.h"

#include <memory>

#include "plan/rename_table.h"
#include "plan/rule_file.h"
#include "text/codepage.h"

namespace netdisk::page {
namespace {

// A text member (UTF-8) in GBK: none when the member is not a string or GBK cannot hold it.
struct TextReader {
  const nlohmann::json& body;
  std::optional<InputError> error;

  // A missing or null member gives an empty text and no fault, so optional fields need no checks
  // of their own. A non-string member or a lossy conversion records a fault but still returns, so
  // reading goes on.
  Text operator()(const char* name) {
    const auto found = body.find(name);
    if (found == body.end() || found->is_null()) return {};
    if (!found->is_string()) {
      fail(std::string("“") + name + "”不是文字");
      return {};
    }
    bool lossless = true;
    Text text = codepage::utf8ToGbk(found->get_ref<const std::string&>(), &lossless);
    if (!lossless) fail("输入的文字含有 GBK 无法表示的字符，网盘的文件名不能含有它");
    return text;
  }
  void fail(std::string message) {
    // Only the first fault is kept; later ones are dropped, so the message names the earliest
    // member that failed.
    if (!error) error = InputError{"input", std::move(message)};
  }
};

template <typename T>
T number(const nlohmann::json& body, const char* name, T fallback) {
  const auto found = body.find(name);
  // A float such as 3.5 or a string such as "3" is not an integer, so the fallback is used; for
  // "pages" that is 0, which the range message calls all.
  return found != body.end() && found->is_number_integer() ? found->get<T>() : fallback;
}

bool flag(const nlohmann::json& body, const char* name) {
  const auto found = body.find(name);
  return found != body.end() && found->is_boolean() && found->get<bool>();
}

std::string word(const nlohmann::json& body, const char* name) {
  const auto found = body.find(name);
  return found != body.end() && found->is_string() ? found->get<std::string>() : std::string();
}

}  // namespace

std::variant<SearchRequest, InputError> readSearch(const nlohmann::json& body) {
  if (!body.is_object()) return InputError{"input", "请求不是 JSON 对象"};
  TextReader text{body, {}};
  SearchRequest request{text("keyword"), number(body, "pages", 0)};
  // A folder: its tree is listed instead of the search's answers.
  request.folder = text("folder");
  while (!request.folder.empty() && request.folder.front() == ' ') request.folder.erase(0, 1);
  while (!request.folder.empty() && request.folder.back() == ' ') request.folder.pop_back();
  request.depth = number(body, "depth", 0);
  // Text faults are reported before the range checks, so a bad keyword wins over a bad page count.
  if (text.error) return *text.error;
  if (request.pages < 0 || request.pages > kMostSearchPages)
    return InputError{"input", "页数应在 0 到 10000 之间（0：全部）"};
  if (request.depth < 0 || request.depth > 999)
    return InputError{"input", "层数应在 0 到 999 之间（0：全部）"};
  return request;
}

std::variant<BatchAsked, InputError> readBatch(const nlohmann::json& body) {
  if (!body.is_object()) return InputError{"input", "请求不是 JSON 对象"};
  TextReader text{body, {}};
  BatchAsked asked;
  // A missing or non-string "function" reads as empty and falls through to the unknown-function
  // error, which echoes at most 20 bytes of the given word.
  const std::string function = word(body, "function");
  const Text keyword = text("keyword");
  if (function == "replace") {
    asked.function = Function::Replace;
    asked.rename = replaceRequest(keyword, text("replacement"));
  } else if (function == "affix") {
    asked.function = Function::Affix;
    asked.rename = affixRequest(text("prefix"), text("suffix"));
  } else if (function == "insert") {
    asked.function = Function::Insert;
    asked.rename = insertRequest(
        keyword, text("insertText"), text("exclusion"),
        word(body, "position") == "after" ? InsertPosition::After : InsertPosition::Before);
  } else if (function == "rules" || function == "move" || function == "copy") {
    asked.function = function == "rules"  ? Function::Rules
                     : function == "move" ? Function::Move
                                          : Function::Copy;
    if (asked.function != Function::Rules) {
      asked.dest = text("dest");
      // Any onClash other than "number", including none, means skip.
      asked.rename.onClash = word(body, "onClash") == "number" ? OnClash::Number : OnClash::Skip;
    }
    // A move or a copy keeps the names unless the rules are asked to give them.
    const bool named = asked.function == Function::Rules || flag(body, "named");
    const auto rules = named ? body.find("rules") : body.end();
    std::string why;
    // No rule yet is a chain that renames nothing, not a fault.
    std::optional<std::vector<Rule>> read =
        rules != body.end() && rules->is_array() && !rules->empty()
            ? readRules(rules->dump(-1, ' ', false, nlohmann::json::error_handler_t::replace), why)
            : std::optional<std::vector<Rule>>(std::vector<Rule>{});
    if (!read) return InputError{"rules", "规则无法使用：" + why};
    asked.rename.rules = std::move(*read);
    // The table is read only when names are given, so a plain move or copy ignores a "table"
    // member.
    if (const std::string table = named ? word(body, "table") : std::string(); !table.empty()) {
      TableError error;
      std::optional<RenameTable> read = readRenameTable(table, error);
      if (!read) return InputError{"table", "对照表无法使用：" + tableErrorWords(error)};
      Rule mapping;
      mapping.kind = RuleKind::Mapping;
      mapping.table = std::make_shared<const RenameTable>(std::move(*read));
      // The mapping rule goes at the front of the chain, ahead of every rule read from "rules".
      asked.rename.rules.insert(asked.rename.rules.begin(), std::move(mapping));
    }
  } else if (function == "delete") {
    asked.function = Function::Delete;
    asked.remove.includeFolders = flag(body, "includeFolders");
  } else if (function == "dupes") {
    asked.function = Function::Dupes;
    asked.dupes.by = word(body, "by") == "md5+name" ? DupesKey::Md5Name : DupesKey::Md5;
    const std::string keep = word(body, "keep");
    asked.dupes.keep = keep == "newest"          ? KeepRule::Newest
                       : keep == "shortest-path" ? KeepRule::ShortestPath
                       : keep == "longest-path"  ? KeepRule::LongestPath
                       : keep == "first"         ? KeepRule::First
                                                 : KeepRule::Oldest;
    if (const auto rows = body.find("keepRows"); rows != body.end() && rows->is_array())
      for (const auto& row : *rows)
        if (row.is_number_unsigned()) asked.dupes.keepRows.push_back(row.get<std::size_t>());
  } else {
    return InputError{"input", "未知的功能：" + function.substr(0, 20)};
  }
  Filter filter;
  const std::string only = word(body, "only");
  filter.only = only == "files"     ? Filter::Kinds::Files
                : only == "folders" ? Filter::Kinds::Folders
                                    : Filter::Kinds::All;
  filter.extensions = readExtensions(text("extensions"));
  std::string bounds;
  if (!readFilterBounds(
          {word(body, "newer"), word(body, "older"), word(body, "minSize"), word(body, "maxSize")},
          filter, bounds))
    return InputError{"filter", bounds};
  // The filter is copied into all three requests, so whichever one the chosen function uses has
  // it.
  asked.rename.filter = filter;
  asked.remove.filter = filter;
  asked.dupes.filter = filter;
  // Absent or non-integer perTask means 100, the top of the allowed range 1 to 100.
  asked.rename.perTask = number(body, "perTask", 100);
  if (asked.rename.perTask < 1 || asked.rename.perTask > 100)
    return InputError{"input", "每个任务的文件数应在 1 到 100 之间"};
  asked.careful = flag(body, "careful");
  // Checked last so faults in texts read late, such as "extensions", are still caught; rule, table
  // and filter errors returned earlier take precedence.
  if (text.error) return *text.error;
  return asked;
}

}  // namespace netdisk::page
