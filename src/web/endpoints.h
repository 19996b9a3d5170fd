#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"

namespace netdisk {

/// The service's two origins (scheme://host[:port], no trailing slash).
struct ServiceHosts {
  std::string web = "https://pan.baidu.com";
  std::string staticContent = "https://nd-static.bdstatic.com";
};

std::string homePageUrl(const ServiceHosts& hosts);
std::string loginPageUrl(const ServiceHosts& hosts);
std::string prefetchScriptUrl(const ServiceHosts& hosts);
std::string reportUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view bdstoken);
/// "timestamp=" + the ten-digit timestamp + "&action=fm_not_proved".
std::string reportBody(std::string_view timestamp);
/// Files a search page asks for (and lists at most).
inline constexpr std::size_t kSearchPageSize = 100;
/// One page of the search; `encodedKey` is already encoded.
std::string searchUrl(const ServiceHosts& hosts, int page, std::string_view encodedKey,
                      std::string_view appId, std::string_view bdstoken);
std::string fileManagerUrl(const ServiceHosts& hosts, std::string_view operation,
                           std::string_view appId, std::string_view bdstoken);
std::string taskQueryUrl(const ServiceHosts& hosts, std::string_view taskId, std::string_view appId,
                         std::string_view bdstoken);
/// Making a folder: `POST` with createFolderBody.
std::string createFolderUrl(const ServiceHosts& hosts, std::string_view appId,
                            std::string_view bdstoken);
/// The body that makes the folder `path` (GBK).
std::string createFolderBody(std::string_view path);
/// Entries a folder listing page asks for (and lists at most).
inline constexpr std::size_t kListPageSize = 1000;
/// One page of the listing of `folder` (GBK, encoded here; UTF-8 as the service sent it when
/// `folderInUtf8`, for a folder whose name GBK cannot hold), by name.
std::string listUrl(const ServiceHosts& hosts, std::string_view folder, int page,
                    std::string_view appId, std::string_view bdstoken, bool folderInUtf8 = false);

/// Entries a recycle-bin page asks for (and lists at most).
inline constexpr std::size_t kRecyclePageSize = 100;
/// One page of the recycle bin, newest deletion first.
std::string recycleListUrl(const ServiceHosts& hosts, int page, std::string_view appId,
                           std::string_view bdstoken);
/// Restores entries of the recycle bin (the ids in the body); answered at once or as a task.
std::string recycleRestoreUrl(const ServiceHosts& hosts, std::string_view appId,
                              std::string_view bdstoken);
/// The restore body: "fidlist=" and the ids as a JSON list, percent-encoded.
std::string restoreBody(const std::vector<std::uint64_t>& fsIds);

/// Escapes `"`, `\` and control bytes of a GBK text as a JSON string needs, stepping characters
/// as code page 936 reads them: a trail byte is never taken for a backslash.
Text jsonEscape(std::string_view text);
/// One file of a rename body.
struct RenameItem {
  std::string_view path;
  std::string_view newName;
};
/// The rename body: one object per file, path and new name JSON-escaped, then percent-encoded.
std::string renameBody(const std::vector<RenameItem>& items);
/// The rename body for one file.
std::string renameBody(std::string_view path, std::string_view newName);
struct PlaceItem {
  std::string_view path;
  std::string_view dest;  // the folder it goes into
  std::string_view newName;
};
/// The move or copy body: one object per file (path, destination folder, new name), then
/// `ondup=fail` (a taken name fails the item).
std::string placeBody(const std::vector<PlaceItem>& items);
/// The delete body: the paths JSON-escaped, joined by `","`, then percent-encoded.
std::string deleteBody(const std::vector<std::string_view>& paths);

}  // namespace netdisk
