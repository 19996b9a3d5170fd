#pragma once

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "plan/dupes.h"
#include "plan/requests.h"
#include "search/search_command.h"

// What the page asks for, read from its JSON into the core's requests. Texts come in UTF-8 and
// go to the core in GBK; a text GBK cannot hold is refused, never sent with a "?" in it.
namespace netdisk::page {

/// Why a request of the page cannot be used: a word for the page to act on, and the message
/// (UTF-8, shown in 标签提示).
struct InputError {
  std::string code;  // "input", "rules", "table", "filter"
  std::string message;
};

enum class Function { Replace, Affix, Insert, Rules, Delete, Move, Copy, Dupes };

/// One batch as the page asks for it.
struct BatchAsked {
  Function function = Function::Replace;
  RenameRequest rename;  // all but delete
  DeleteRequest remove;  // delete
  Text dest;             // move, copy: the destination folder
  DupesRequest dupes;    // dupes
  bool careful = false;  // 稳妥
};

/// `{"keyword", "pages", "folder", "depth", "careful"}`
std::variant<SearchRequest, InputError> readSearch(const nlohmann::json& body);
/// `{"function":"replace|affix|insert|rules|delete|move|copy", "keyword", "replacement", "prefix",
/// "suffix", "insertText", "exclusion", "position":"before|after", "rules":[rule objects],
/// "table":"CSV text", "only":"all|files|folders", "extensions", "newer", "older", "minSize",
/// "maxSize", "perTask", "includeFolders", "careful"}`; move and copy: `"dest"`, `"onClash":
/// "skip|number"`, and with `"named":true` the rules and the table as for rules; dupes: `"by":
/// "md5|md5+name"`, `"keep":"oldest|newest|shortest-path|longest-path|first"`, `"keepRows"`.
std::variant<BatchAsked, InputError> readBatch(const nlohmann::json& body);

}  // namespace netdisk::page
