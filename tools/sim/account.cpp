/*
 * Holds a simulated account's tree in a map from absolute path to entry. Paths sort by their
 * bytes, so each folder's descendants form one contiguous range starting at "folder/", and list,
 * move, copy and remove walk that range with lower_bound. load fills the tree and snapshots it for
 * restoreStart. Case-insensitive name lookups go through the parent's listing, and move, copy,
 * createFolder and restore use them to refuse taken names. remove moves a subtree into a recycle
 * bin keyed by fs_id, and restore puts it back from there.
 */
#include "account.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "name_rules.h"
#include "text_folding.h"

namespace netdisk::sim {
namespace {

constexpr std::int64_t kNewestTime = 1733900000;  // 2024-12-11, the newest file's time

// The extension is the text after the last dot, lower-cased; no dot or an unlisted extension gives
// 6. For example, "Clip.MKV" gives "mkv" and so 1.
int categoryOf(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return 6;
  std::string ext(name.substr(dot + 1));
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::map<std::string, int> kinds = {
      {"mp4", 1}, {"mkv", 1},  {"avi", 1},  {"mov", 1}, {"mp3", 2}, {"flac", 2}, {"wav", 2},
      {"jpg", 3}, {"jpeg", 3}, {"png", 3},  {"gif", 3}, {"doc", 4}, {"docx", 4}, {"pdf", 4},
      {"txt", 4}, {"xlsx", 4}, {"pptx", 4}, {"md", 4},  {"exe", 5}, {"apk", 5},  {"torrent", 7}};
  const auto it = kinds.find(ext);
  return it == kinds.end() ? 6 : it->second;
}

std::string md5Of(std::uint64_t fsId) {
  // Stable, well-formed looking digest; the content is never checked.
  std::uint64_t a = fsId * 0x9E3779B97F4A7C15ull;
  std::uint64_t b = (fsId ^ 0xC2B2AE3D27D4EB4Full) * 0x165667B19E3779F9ull;
  char buf[33];
  std::snprintf(buf, sizeof(buf), "%016llx%016llx", static_cast<unsigned long long>(a),
                static_cast<unsigned long long>(b));
  return buf;
}

}  // namespace

void Account::addEntry(const std::string& path, bool isDir, std::int64_t mtime,
                       const std::string& content) {
  // The root is never stored, and a path already present keeps its first entry, so adding it again
  // changes nothing.
  if (path == "/" || entries_.count(path) != 0) return;
  const std::string parent = parentPath(path);
  // A folder made for its content is older than anything listed, so searches list it last.
  if (!parent.empty() && parent != "/") addEntry(parent, true, kNewestTime - 365 * 86400);
  FileEntry e;
  e.fsId = nextFsId_++;
  e.path = path;
  e.isDir = isDir;
  e.mtime = mtime;
  e.ctime = mtime - 3600;
  const std::string name = baseName(path);
  e.category = isDir ? 6 : categoryOf(name);
  // Size and md5 follow the content: a file's own unless the data names one it shares.
  std::uint64_t held = e.fsId;
  // Without a content key the id seeds size and md5, so each such file differs; with one, every
  // file of that key gets the same hash and so the same size and md5.
  if (!content.empty()) {
    held = 14695981039346656037ull;  // FNV-1a of the key: the same on every run
    for (const unsigned char c : content) held = (held ^ c) * 1099511628211ull;
  }
  // Sizes run from 1024 to 50001023: the product wraps in 64 bits, then its remainder below
  // 50000000 is added to 1024.
  e.size = isDir ? 0 : static_cast<std::int64_t>(1024 + (held * 7919) % 50000000);
  if (!isDir) e.md5 = md5Of(held);
  e.foldedName = foldCase(name);
  entries_.emplace(path, std::move(e));
}

void Account::load(const std::vector<std::string>& paths, std::uint64_t firstFsId) {
  entries_.clear();
  nextFsId_ = firstFsId;
  // Each given path is 60 seconds older than the one before it; parent folders made on the way get
  // their own older time instead.
  std::int64_t time = kNewestTime;
  for (const std::string& given : paths) {
    // "PATH\x1fCONTENT" (the unit separator, never in a name): a file that holds what every
    // other file of that CONTENT holds.
    const std::size_t mark = given.find('\x1f');
    const std::string raw = given.substr(0, mark);
    const std::string content = mark == std::string::npos ? std::string() : given.substr(mark + 1);
    const bool isDir = !raw.empty() && raw.back() == '/';
    addEntry(normalizePath(raw), isDir, time, content);
    time -= 60;
  }
  start_ = entries_;
}

// Only the entries and the bin are reset; the id and deletion counters keep counting, so later ids
// do not repeat earlier ones.
void Account::restoreStart() {
  entries_ = start_;
  recycle_.clear();
}

const FileEntry* Account::find(const std::string& path) const {
  const auto it = entries_.find(path);
  return it == entries_.end() ? nullptr : &it->second;
}

// Only the last name's case is loosened: the parent must match exactly, since it is looked up
// through list, and a missing parent gives null. The first child in path order whose lower-cased
// name matches is returned.
const FileEntry* Account::findAnyCase(const std::string& path) const {
  if (const FileEntry* exact = find(path)) return exact;
  const auto inside = list(parentPath(path).empty() ? "/" : parentPath(path));
  if (!inside) return nullptr;
  const std::string name = asciiLower(baseName(path));
  for (const FileEntry* entry : *inside)
    if (asciiLower(baseName(entry->path)) == name) return entry;
  return nullptr;
}

std::vector<const FileEntry*> Account::search(std::string_view key, bool fuzzy) const {
  const std::u32string folded = foldCase(key);
  // True when every character of the folded key appears in the name in order, each found after the
  // previous match; key "ac" matches "abc".
  const auto inOrder = [&](const std::u32string& name) {
    size_t at = 0;
    for (const char32_t c : folded) {
      at = name.find(c, at);
      if (at == std::u32string::npos) return false;
      ++at;
    }
    return true;
  };
  std::vector<const FileEntry*> found;
  for (const auto& [path, entry] : entries_) {
    // An empty key is found at position 0 of every name, so it matches every entry.
    if (entry.foldedName.find(folded) != std::u32string::npos ||
        (fuzzy && inOrder(entry.foldedName))) {
      found.push_back(&entry);
    }
  }
  // Entries are gathered in path order and the sort is stable, so entries of equal mtime stay
  // ordered by path.
  std::stable_sort(found.begin(), found.end(),
                   [](const FileEntry* a, const FileEntry* b) { return a->mtime > b->mtime; });
  return found;
}

std::optional<std::vector<const FileEntry*>> Account::list(const std::string& folder) const {
  if (folder != "/") {
    const auto it = entries_.find(folder);
    if (it == entries_.end() || !it->second.isDir) return std::nullopt;
  }
  const std::string prefix = folder == "/" ? "/" : folder + "/";
  std::vector<const FileEntry*> inside;
  // Paths sort by their bytes, so one folder's children lie together, in order of name.
  for (auto it = entries_.lower_bound(prefix);
       it != entries_.end() && it->first.starts_with(prefix); ++it) {
    // A further slash after the prefix marks something deeper than a direct child: for "/a",
    // "/a/b" is listed but "/a/b/c" is not.
    if (it->first.find('/', prefix.size()) == std::string::npos) inside.push_back(&it->second);
  }
  return inside;
}

int Account::placeCheck(const std::string& path, const std::string& folder,
                        std::string_view newName, std::string& target) const {
  // Checks run in this order, so a missing source reports not-found before any problem with the
  // name.
  const auto it = entries_.find(path);
  if (it == entries_.end()) return task_errno::kNotFound;
  if (folder != "/" && (find(folder) == nullptr || !find(folder)->isDir))
    return task_errno::kNotFound;
  if (const int err = checkNewName(newName); err != 0) return err;
  // A folder never goes into itself or into what it holds.
  if (it->second.isDir && (folder == path || folder.starts_with(path + "/")))
    return task_errno::kNameInvalid;
  target = childPath(folder, newName);
  return 0;
}

int Account::rename(const std::string& path, std::string_view newName) {
  if (entries_.count(path) == 0) return task_errno::kNotFound;
  const std::string folder = parentPath(path);
  return move(path, folder.empty() ? "/" : folder, newName);
}

int Account::move(const std::string& path, const std::string& folder, std::string_view newName) {
  std::string target;
  if (const int err = placeCheck(path, folder, newName, target); err != 0) return err;
  if (target == path) return 0;
  // A name taken in any case is taken, but by the entry itself (a change of case).
  if (const FileEntry* taken = findAnyCase(target); taken && taken->path != path)
    return task_errno::kExists;

  // The entry and everything under it move to the new path; ids and times stay.
  const std::string prefix = path + "/";
  // Keys are gathered before anything is extracted, because extracting while walking the map would
  // invalidate the iterator.
  std::vector<std::string> moving{path};
  for (auto child = entries_.lower_bound(prefix);
       child != entries_.end() && child->first.starts_with(prefix); ++child) {
    moving.push_back(child->first);
  }
  for (const std::string& from : moving) {
    // extract and insert re-key the same node, so the entry keeps its fsId, times, size and md5.
    // For "/a" moved to "/b/c", child "/a/x" becomes "/b/c/x".
    auto node = entries_.extract(from);
    const std::string to = target + from.substr(path.size());
    node.key() = to;
    node.mapped().path = to;
    if (from == path) node.mapped().foldedName = foldCase(newName);
    entries_.insert(std::move(node));
  }
  return 0;
}

int Account::copy(const std::string& path, const std::string& folder, std::string_view newName) {
  std::string target;
  if (const int err = placeCheck(path, folder, newName, target); err != 0) return err;
  // Unlike move, any entry at the target, even the source itself under another case, makes the
  // copy fail.
  if (findAnyCase(target) != nullptr) return task_errno::kExists;
  const std::string prefix = path + "/";
  std::vector<FileEntry> copies;
  const auto copyOf = [&](const FileEntry& from) {
    FileEntry copy = from;
    copy.fsId = nextFsId_++;
    copy.path = target + from.path.substr(path.size());
    copies.push_back(std::move(copy));
  };
  // at() cannot throw here, because placeCheck found the path. The top copy takes the first new
  // id, then the entries below in path order.
  copyOf(entries_.at(path));
  copies.back().foldedName = foldCase(newName);
  for (auto from = entries_.lower_bound(prefix);
       from != entries_.end() && from->first.starts_with(prefix); ++from)
    copyOf(from->second);
  for (FileEntry& copy : copies) entries_.emplace(copy.path, std::move(copy));
  return 0;
}

int Account::createFolder(const std::string& path) {
  if (path.empty() || path[0] != '/' || normalizePath(path) != path)
    return task_errno::kNameInvalid;
  // Each level from the path up to the root needs a valid name and may not be a file, in any case
  // of its name.
  for (std::string up = path; !up.empty() && up != "/"; up = parentPath(up)) {
    if (const int err = checkNewName(baseName(up)); err != 0) return err;
    if (const FileEntry* there = findAnyCase(up); there && !there->isDir)
      return task_errno::kExists;
  }
  // An existing folder in any case counts as made; otherwise addEntry also adds any missing
  // folders above it.
  if (const FileEntry* there = findAnyCase(path); there && there->isDir) return 0;
  addEntry(path, true, kNewestTime);
  return 0;
}

bool Account::remove(const std::string& path) {
  const auto it = entries_.find(path);
  if (it == entries_.end()) return false;
  Recycled bin;
  bin.entry = it->second;
  // The counter only grows, so later deletions sort first in recycled().
  bin.deletedAt = ++deletions_;
  const std::string prefix = path + "/";
  auto end = entries_.lower_bound(prefix);
  while (end != entries_.end() && end->first.starts_with(prefix)) {
    bin.inside.push_back(end->second);
    ++end;
  }
  entries_.erase(entries_.lower_bound(prefix), end);
  entries_.erase(path);
  // The bin is keyed by the entry's fsId, and the entries below are kept in path order inside it.
  recycle_[bin.entry.fsId] = std::move(bin);
  return true;
}

std::vector<const Recycled*> Account::recycled() const {
  std::vector<const Recycled*> bin;
  for (const auto& [id, item] : recycle_) bin.push_back(&item);
  std::sort(bin.begin(), bin.end(),
            [](const Recycled* a, const Recycled* b) { return a->deletedAt > b->deletedAt; });
  return bin;
}

std::string Account::recycledPath(std::uint64_t fsId) const {
  const auto it = recycle_.find(fsId);
  return it == recycle_.end() ? std::string() : it->second.entry.path;
}

int Account::restore(std::uint64_t fsId) {
  const auto it = recycle_.find(fsId);
  if (it == recycle_.end()) return task_errno::kNotFound;
  const Recycled& bin = it->second;
  // The whole path is checked in any case before anything changes, so a taken path leaves the
  // account as it was.
  if (findAnyCase(bin.entry.path) != nullptr) return task_errno::kExists;
  // The folders above it come back as they were, or anew.
  for (std::string up = parentPath(bin.entry.path); !up.empty() && up != "/"; up = parentPath(up)) {
    // Missing folders above come back with the entry's mtime but new ids, not with ids from any
    // recycled record of their own.
    if (entries_.count(up) == 0) addEntry(up, true, bin.entry.mtime);
  }
  entries_.emplace(bin.entry.path, bin.entry);
  for (const FileEntry& inside : bin.inside) entries_.emplace(inside.path, inside);
  recycle_.erase(it);
  return 0;
}

nlohmann::ordered_json Account::stateJson() const {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  nlohmann::ordered_json folders = nlohmann::ordered_json::array();
  // entries_ is walked in path order, so both arrays are ordered by path; only files carry size,
  // mtime and md5.
  for (const auto& [path, e] : entries_) {
    nlohmann::ordered_json item = {{"path", path}, {"name", baseName(path)}, {"fs_id", e.fsId}};
    if (!e.isDir) {
      item["size"] = e.size;
      item["mtime"] = e.mtime;
      item["md5"] = e.md5;
    }
    (e.isDir ? folders : files).push_back(std::move(item));
  }
  nlohmann::ordered_json recycle = nlohmann::ordered_json::array();
  for (const Recycled* item : recycled())
    recycle.push_back({{"path", item->entry.path}, {"fs_id", item->entry.fsId}});
  return {{"files", std::move(files)},
          {"folders", std::move(folders)},
          {"recycle", std::move(recycle)}};
}

size_t Account::fileCount() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const auto& kv) { return !kv.second.isDir; }));
}

}  // namespace netdisk::sim
