#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace netdisk::sim {

/// One file or folder of the account. Paths are UTF-8 and absolute ("/a/b.txt").
struct FileEntry {
  std::uint64_t fsId = 0;
  std::string path;
  bool isDir = false;
  std::int64_t size = 0;
  std::int64_t ctime = 0;  // seconds since the epoch
  std::int64_t mtime = 0;
  std::string md5;
  int category = 6;
  std::u32string foldedName;  // the name lower-cased, for searching
};

/// A deleted file or folder in the recycle bin, with what a folder held.
struct Recycled {
  FileEntry entry;
  std::vector<FileEntry> inside;
  std::int64_t deletedAt = 0;  // order of deletion: larger is newer
};

/// The files of the one simulated account and its recycle bin. Not thread-safe: the
/// simulator's mutex guards it.
class Account {
 public:
  /// Replaces the content with these paths (UTF-8; one ending in '/' is an empty folder).
  /// Parent folders are created as needed; the first path is the newest. Ids count from
  /// `firstFsId` (each account its own).
  void load(const std::vector<std::string>& paths, std::uint64_t firstFsId = kFirstFsId);

  static constexpr std::uint64_t kFirstFsId = 580000000000001;

  /// Back to the content of the last load().
  void restoreStart();

  const FileEntry* find(const std::string& path) const;
  /// The entry whose path is `path` with the ASCII letters of its name in any case (the
  /// service compares names so), or null.
  const FileEntry* findAnyCase(const std::string& path) const;

  /// Entries whose name holds the key, ignoring case; newest first, then by path. `fuzzy` also
  /// takes names that hold the key's characters in order, others between them.
  std::vector<const FileEntry*> search(std::string_view key, bool fuzzy = false) const;

  /// The entries directly inside `folder` ("/" is the root), by name; none when there is no
  /// such folder.
  std::optional<std::vector<const FileEntry*>> list(const std::string& folder) const;

  /// Renames a file or folder (a folder's content moves with it). 0 or a task errno.
  int rename(const std::string& path, std::string_view newName);
  /// Moves a file or folder into `folder` as `newName` (what a folder holds moves with it); ids
  /// and times stay. 0, or -9 (no such entry or folder), -7 (a bad name, or a folder into
  /// itself), -8 (the name is taken there, in any case).
  int move(const std::string& path, const std::string& folder, std::string_view newName);
  /// Copies a file or folder (with what it holds) into `folder` as `newName`; the copies get
  /// new ids, the same content. Errors as move's.
  int copy(const std::string& path, const std::string& folder, std::string_view newName);
  /// Makes a folder and the folders above it that are missing: 0 (also when it exists), or -8
  /// when a file holds the path, -7 for a bad path.
  int createFolder(const std::string& path);

  /// Moves an entry and everything under it to the recycle bin; false when it does not exist.
  bool remove(const std::string& path);

  /// The recycle bin, newest deletion first.
  std::vector<const Recycled*> recycled() const;
  /// Puts a recycled entry (and what it held) back at its path, making missing folders above
  /// it: 0, or -9 when it is not in the recycle bin, -8 when its path is taken.
  int restore(std::uint64_t fsId);
  /// Empties the recycle bin.
  void purge() { recycle_.clear(); }
  /// The path a recycled entry had; empty when it is not in the recycle bin.
  std::string recycledPath(std::uint64_t fsId) const;

  /// {"files":[{"path","name","fs_id"}...],"folders":[...],"recycle":[{"path","fs_id"}...]},
  /// the account ordered by path, the recycle bin newest deletion first.
  nlohmann::ordered_json stateJson() const;

  size_t fileCount() const;

 private:
  /// `content`: what the file holds, as a key (empty: its own); equal keys give equal md5 and
  /// size.
  void addEntry(const std::string& path, bool isDir, std::int64_t mtime,
                const std::string& content = {});

  /// Why `path` cannot go into `folder` as `newName` (0: it can); `target` gets its new path.
  int placeCheck(const std::string& path, const std::string& folder, std::string_view newName,
                 std::string& target) const;

  std::map<std::string, FileEntry> entries_;
  std::map<std::string, FileEntry> start_;
  std::map<std::uint64_t, Recycled> recycle_;  // fs_id -> entry
  std::uint64_t nextFsId_ = 0;
  std::int64_t deletions_ = 0;
};

/// The accounts of the service by user name; the first is the default.
using Accounts = std::map<std::string, Account>;

}  // namespace netdisk::sim
