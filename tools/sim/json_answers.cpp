/*
 * Turns answer objects into JSON text in two styles, the service's escaped one and a plain one,
 * and builds the search-item and errno objects. ordered_json keeps members in the order they are
 * inserted.
 */
#include "json_answers.h"

#include "name_rules.h"

namespace netdisk::sim {

std::string serviceJson(const nlohmann::ordered_json& value) {
  // ensure_ascii is on, and invalid UTF-8 becomes U+FFFD instead of throwing.
  const std::string text =
      value.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
  // A "/" can only stand inside a string here, so escaping every one keeps the JSON valid.
  std::string out;
  // One eighth of extra room is a guess; more slashes only cost a reallocation.
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    if (c == '/') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string plainJson(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

nlohmann::ordered_json searchItem(const FileEntry& e) {
  nlohmann::ordered_json item;
  item["category"] = e.category;
  item["fs_id"] = e.fsId;
  item["isdir"] = e.isDir ? 1 : 0;
  item["local_ctime"] = e.ctime;
  item["local_mtime"] = e.mtime;
  // Folders carry no md5 member. The local and server times both come from the same ctime and
  // mtime.
  if (!e.isDir) item["md5"] = e.md5;
  item["path"] = e.path;
  item["server_filename"] = baseName(e.path);
  item["server_ctime"] = e.ctime;
  item["server_mtime"] = e.mtime;
  item["size"] = e.size;
  return item;
}

nlohmann::ordered_json errnoAnswer(int errorNumber, std::uint64_t requestId) {
  return {{"errno", errorNumber}, {"request_id", requestId}};
}

}  // namespace netdisk::sim
