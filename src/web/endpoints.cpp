/*
 * Builds the URLs and form bodies of the service's web API from a ServiceHosts origin and the
 * session's app id and bdstoken. Each session URL is built to end in "app_id=" and is then passed
 * to withSession, which appends the id, the token and the client type, so the session values come
 * last in each of them. Bodies take GBK text: jsonEscape escapes it while stepping whole GBK
 * characters, and encodeValue then converts it to UTF-8 and percent-encodes it. Escaping has to
 * come before encoding.
 */
#include "web/endpoints.h"

#include "text/codepage.h"
#include "web/percent_encoding.h"

namespace netdisk {
namespace {

// Ends in "app_id=" on purpose: withSession appends the id directly after whatever URL it is
// given.
constexpr std::string_view kSessionTail = "&channel=chunlei&web=1&app_id=";

// Expects `url` to end in "app_id="; for app id A and token T it adds "A&bdstoken=T&clienttype=0".
// The values are appended as given, not encoded.
std::string withSession(std::string url, std::string_view appId, std::string_view bdstoken) {
  url.append(appId).append("&bdstoken=").append(bdstoken).append("&clienttype=0");
  return url;
}

// Converts GBK text to UTF-8, then escapes every byte except - . 0-9 A-Z a-z; "/" gives "%2F".
std::string encodeValue(std::string_view text) {
  return percentEncode(text, /*keepSafe=*/true, /*asUtf8=*/true);
}

}  // namespace

std::string homePageUrl(const ServiceHosts& hosts) {
  return hosts.web + "/disk/home#list/path=%2F";
}

std::string loginPageUrl(const ServiceHosts& hosts) { return hosts.web + "/"; }

std::string prefetchScriptUrl(const ServiceHosts& hosts) {
  return hosts.staticContent + "/box-static/disk-system-cdn/js/prefetch_5b01cf1.js";
}

std::string reportUrl(const ServiceHosts& hosts, std::string_view appId,
                      std::string_view bdstoken) {
  return withSession(hosts.web + "/api/report/user?channel=chunlei&web=1&app_id=", appId, bdstoken);
}

std::string reportBody(std::string_view timestamp) {
  return "timestamp=" + std::string(timestamp) + "&action=fm_not_proved";
}

std::string searchUrl(const ServiceHosts& hosts, int page, std::string_view encodedKey,
                      std::string_view appId, std::string_view bdstoken) {
  // For page 2 and key K this gives "...&page=2&num=100&key=K&channel=chunlei&web=1&app_id="
  // before withSession adds the session values.
  std::string url = hosts.web + "/api/search?recursion=1&order=time&desc=1&showempty=0&web=1&page=";
  url.append(std::to_string(page))
      .append("&num=")
      .append(std::to_string(kSearchPageSize))
      .append("&key=")
      .append(encodedKey)
      .append(kSessionTail);
  return withSession(std::move(url), appId, bdstoken);
}

std::string fileManagerUrl(const ServiceHosts& hosts, std::string_view operation,
                           std::string_view appId, std::string_view bdstoken) {
  std::string url = hosts.web + "/api/filemanager?opera=";
  url.append(operation).append("&async=2").append(kSessionTail);
  return withSession(std::move(url), appId, bdstoken);
}

std::string createFolderUrl(const ServiceHosts& hosts, std::string_view appId,
                            std::string_view bdstoken) {
  std::string url = hosts.web + "/api/create?a=commit";
  url.append(kSessionTail);
  return withSession(std::move(url), appId, bdstoken);
}

std::string createFolderBody(std::string_view path) {
  // For the path "/a b" the body is "path=%2Fa%20b&isdir=1&block_list=%5B%5D", and the last value
  // is an empty JSON list.
  return "path=" + encodeValue(path) + "&isdir=1&block_list=%5B%5D";
}

std::string taskQueryUrl(const ServiceHosts& hosts, std::string_view taskId, std::string_view appId,
                         std::string_view bdstoken) {
  std::string url = hosts.web + "/share/taskquery?taskid=";
  url.append(taskId).append(kSessionTail);
  return withSession(std::move(url), appId, bdstoken);
}

std::string listUrl(const ServiceHosts& hosts, std::string_view folder, int page,
                    std::string_view appId, std::string_view bdstoken, bool folderInUtf8) {
  std::string url = hosts.web + "/api/list?order=name&desc=0&showempty=0&web=1&page=";
  url.append(std::to_string(page))
      .append("&num=")
      .append(std::to_string(kListPageSize))
      .append("&dir=")
      .append(folder.empty() ? encodeValue("/")
              : folderInUtf8 ? percentEncode(folder, /*keepSafe=*/true)
                             : encodeValue(folder))
      .append("&channel=chunlei&app_id=");
  return withSession(std::move(url), appId, bdstoken);
}

std::string recycleListUrl(const ServiceHosts& hosts, int page, std::string_view appId,
                           std::string_view bdstoken) {
  std::string url = hosts.web + "/api/recycle/list?order=time&desc=1&web=1&page=";
  url.append(std::to_string(page))
      .append("&num=")
      .append(std::to_string(kRecyclePageSize))
      .append(kSessionTail);
  return withSession(std::move(url), appId, bdstoken);
}

std::string recycleRestoreUrl(const ServiceHosts& hosts, std::string_view appId,
                              std::string_view bdstoken) {
  std::string url = hosts.web + "/api/recycle/restore?async=1";
  url.append(kSessionTail);
  return withSession(std::move(url), appId, bdstoken);
}

// For ids {5, 7} the list is "[5,7]" and the body is "fidlist=%5B5%2C7%5D"; no ids give
// "fidlist=%5B%5D".
std::string restoreBody(const std::vector<std::uint64_t>& fsIds) {
  std::string list = "[";
  for (std::size_t i = 0; i < fsIds.size(); ++i) {
    if (i > 0) list += ',';
    list += std::to_string(fsIds[i]);
  }
  return "fidlist=" + encodeValue(list + "]");
}

Text jsonEscape(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  Text out;
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Characters as the UTF-8 conversion of the body reads them: a double-byte character goes
    // whole (its trail byte may be 0x5C); every other byte is a character of its own, so a quote
    // or backslash after it is escaped.
    if (codepage::characterSize(text, i) == 2) {
      // Copies the lead and trail byte together and moves i past the trail, so a trail byte of
      // 0x5C is never escaped as a backslash.
      out += text[i];
      out += text[++i];
    } else if (byte > 0x80) {
      // A lead byte without its trail byte, or 0xFF: the conversion reads it as "?". Written as
      // that "?", it cannot take the backslash of an escape after it as its trail byte.
      out += '?';
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += text[i];
    } else if (byte < 0x20) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string renameBody(const std::vector<RenameItem>& items) {
  // The JSON punctuation is written already percent-encoded; only the escaped path and name go
  // through encodeValue. Once decoded, one file gives filelist=[{"path":"…","newname":"…"}].
  std::string body = "filelist=%5B";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) body += "%2C";
    body.append("%7B%22path%22%3A%22")
        .append(encodeValue(jsonEscape(items[i].path)))
        .append("%22%2C%22newname%22%3A%22")
        .append(encodeValue(jsonEscape(items[i].newName)))
        .append("%22%7D");
  }
  return body + "%5D";
}

std::string renameBody(std::string_view path, std::string_view newName) {
  return renameBody(std::vector<RenameItem>{{path, newName}});
}

std::string placeBody(const std::vector<PlaceItem>& items) {
  std::string body = "filelist=%5B";
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) body += "%2C";
    body.append("%7B%22path%22%3A%22")
        .append(encodeValue(jsonEscape(items[i].path)))
        .append("%22%2C%22dest%22%3A%22")
        .append(encodeValue(jsonEscape(items[i].dest)))
        .append("%22%2C%22newname%22%3A%22")
        .append(encodeValue(jsonEscape(items[i].newName)))
        .append("%22%7D");
  }
  // ondup=fail follows the closing list bracket as a separate form field.
  return body + "%5D&ondup=fail";
}

std::string deleteBody(const std::vector<std::string_view>& paths) {
  Text joined;
  for (size_t i = 0; i < paths.size(); ++i) {
    // The separator closes one JSON string and opens the next, and the quotes added around the
    // whole at the end complete the list: two paths give ["a","b"].
    if (i > 0) joined += "\",\"";
    joined += jsonEscape(paths[i]);
  }
  return "filelist=%5B%22" + encodeValue(joined) + "%22%5D";
}

}  // namespace netdisk
