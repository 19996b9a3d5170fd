/*
 * Converts between Set-Cookie header values and Netscape cookie-file lines, the two forms that
 * libcurl's cookie list takes in and gives out. cookieImportLine turns a Set-Cookie value answered
 * by a URL into one line for libcurl: a "Set-Cookie:" line when the value names a Domain,
 * otherwise a Netscape line bound to the URL's host. setCookieOfNetscapeLine goes the other way
 * for export, and isExpiredNetscapeLine reads only the expiry field. The helpers in the anonymous
 * namespace parse attributes, URLs, expiry times and dates, and keep no state.
 */
#include "web/cookie_lines.h"

#include <curl/curl.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include "platform/platform.h"

namespace netdisk {
namespace {

// Strips only spaces and tabs at both ends; line breaks stay in place.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Folds ASCII case in `text` only, so `lower` must already be lower-case, as every caller here
// passes it.
bool equalsNoCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

/// The `;`-separated attribute `name` of a Set-Cookie value (after the name=value pair):
/// its trimmed value ("" for a flag), none when absent. The last one counts.
std::optional<std::string_view> attribute(std::string_view value, std::string_view name) {
  std::optional<std::string_view> found;
  // Starts at the first ';', so the leading name=value pair is never taken for an attribute; a
  // value without ';' has no attributes.
  size_t pos = value.find(';');
  while (pos != std::string_view::npos) {
    const std::string_view rest = value.substr(pos + 1);
    const size_t end = rest.find(';');
    const std::string_view item = rest.substr(0, end);
    const size_t equals = item.find('=');
    // An item without '=' has all its text as the name and yields an empty value, which is how
    // flags such as Secure are found; a later match overwrites an earlier one.
    if (equalsNoCase(trimmed(item.substr(0, equals)), name))
      found =
          equals == std::string_view::npos ? std::string_view() : trimmed(item.substr(equals + 1));
    // Moves to the next ';' counted from the start of `value`: for "a=1; Path=/x; Secure" pos goes
    // 3, then 12, then npos.
    pos = end == std::string_view::npos ? end : pos + 1 + end;
  }
  return found;
}

/// Host and default cookie path of a URL (its path up to the last "/", "/" at least).
bool hostAndDefaultPath(std::string_view url, std::string& host, std::string& path) {
  CURLU* parsed = curl_url();
  char* part = nullptr;
  // The host is read only when the whole URL parses; on failure `host` is left untouched and false
  // comes back, though `path` is still set to "/".
  bool ok = curl_url_set(parsed, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK &&
            curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK;
  if (ok) {
    host = part;
    curl_free(part);
  }
  path = "/";
  if (ok && curl_url_get(parsed, CURLUPART_PATH, &part, 0) == CURLUE_OK) {
    const std::string_view full(part);
    const size_t slash = full.rfind('/');
    // Keeps the path up to its last slash when that slash is not the first character: "/disk/home"
    // gives "/disk", while "/home" or "/" give "/".
    if (!full.empty() && full.front() == '/' && slash != 0 && slash != std::string_view::npos)
      path = std::string(full.substr(0, slash));
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  return ok;
}

/// The expiry of a cookie: Max-Age before Expires; 0 for a session cookie, 1 when already gone.
long long expiryOf(std::string_view value) {
  // Max-Age wins only when it is a whole decimal number; anything else falls through to Expires.
  // Zero or negative means already gone, given as 1 (long past) because 0 would mean a session
  // cookie.
  if (auto maxAge = attribute(value, "max-age")) {
    long long seconds = 0;
    auto [end, error] = std::from_chars(maxAge->data(), maxAge->data() + maxAge->size(), seconds);
    if (error == std::errc() && end == maxAge->data() + maxAge->size())
      return seconds <= 0 ? 1 : static_cast<long long>(std::time(nullptr)) + seconds;
  }
  if (auto expires = attribute(value, "expires")) {
    // curl_getdate gives -1 for a date it cannot read, which ends as a session cookie; a date at
    // the epoch itself becomes 1 so it does not read as a session cookie.
    const time_t when = curl_getdate(std::string(*expires).c_str(), nullptr);
    if (when > 0) return when;
    if (when == 0) return 1;
  }
  return 0;
}

/// Whether a cookie for `domain` (a Domain attribute) may be set by `host`: the host itself or
/// a domain above it, letters compared without case.
bool domainMatches(std::string_view host, std::string_view domain) {
  // A leading dot is ignored, so ".host.test" and "host.test" match alike.
  if (!domain.empty() && domain.front() == '.') domain.remove_prefix(1);
  if (domain.empty() || host.size() < domain.size()) return false;
  const std::string_view tail = host.substr(host.size() - domain.size());
  std::string lowered(domain);
  for (char& c : lowered)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (!equalsNoCase(tail, lowered)) return false;
  // The matching tail must begin at a label boundary: "a.host.test" matches "host.test",
  // "badhost.test" does not.
  return host.size() == domain.size() || host[host.size() - domain.size() - 1] == '.';
}

/// An HTTP date ("Fri, 01 Jan 2100 00:00:00 GMT") in the C locale, whatever the program's.
std::string httpDate(long long seconds) {
  // Day and month names come from fixed tables rather than strftime, which keeps the text free of
  // the locale.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t when = static_cast<std::time_t>(seconds);
  const std::tm parts = platform::utcTime(when);
  char text[40];
  std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday],
                parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour,
                parts.tm_min, parts.tm_sec);
  return text;
}

}  // namespace

std::string cookieImportLine(std::string_view url, std::string_view setCookieValue) {
  const std::string_view value = trimmed(setCookieValue);
  // A line break or NUL would let the value smuggle a second line into libcurl's cookie list, so
  // such a value is refused.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) return {};
  std::string host, defaultPath;
  if (!hostAndDefaultPath(url, host, defaultPath)) return {};

  const std::optional<std::string_view> path = attribute(value, "path");
  // Only a Path beginning with '/' is kept; an empty or relative one is replaced by the URL's
  // default path.
  const bool pathUsable = path && !path->empty() && path->front() == '/';
  if (const std::optional<std::string_view> domain = attribute(value, "domain")) {
    if (!domainMatches(host, *domain)) return {};  // an answer sets no cookie for another site
    std::string line = "Set-Cookie: " + std::string(value);
    // The value reaches libcurl unchanged apart from the default path appended when its own Path
    // is unusable.
    if (!pathUsable) line += "; path=" + defaultPath;
    return line;
  }
  // libcurl would make any imported Domain a domain cookie; a host-only one is written out.
  const std::string_view pair = trimmed(value.substr(0, value.find(';')));
  const size_t equals = pair.find('=');
  // A pair without '=' makes no cookie; a tab in the name or content would shift the tab-separated
  // fields, so those are refused too.
  if (equals == std::string_view::npos) return {};
  const std::string_view name = trimmed(pair.substr(0, equals));
  const std::string_view content = trimmed(pair.substr(equals + 1));
  if (name.empty() || name.find('\t') != std::string_view::npos ||
      content.find('\t') != std::string_view::npos)
    return {};
  std::string line = attribute(value, "httponly") ? "#HttpOnly_" : "";
  line += host + "\tFALSE\t" + (pathUsable ? std::string(*path) : defaultPath) + "\t" +
          (attribute(value, "secure") ? "TRUE" : "FALSE") + "\t" + std::to_string(expiryOf(value)) +
          "\t" + std::string(name) + "\t" + std::string(content);
  return line;
}

std::optional<SetCookieExport> setCookieOfNetscapeLine(std::string_view line) {
  // domain, subdomains, path, secure, expiry, name, value
  const bool httpOnly = line.starts_with("#HttpOnly_");
  if (httpOnly) line.remove_prefix(std::string_view("#HttpOnly_").size());
  // Six tabs are split off; the seventh field takes the rest of the line, tabs included.
  std::string_view fields[7];
  for (int i = 0; i < 6; ++i) {
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) return std::nullopt;
    fields[i] = line.substr(0, tab);
    line.remove_prefix(tab + 1);
  }
  fields[6] = line;
  const std::string_view domain = fields[0], path = fields[2], name = fields[5];
  long long expiry = 0;
  const auto [end, error] =
      std::from_chars(fields[4].data(), fields[4].data() + fields[4].size(), expiry);
  // An empty domain or name, or an expiry that is not a whole number, means the line holds no
  // cookie.
  if (domain.empty() || name.empty() || error != std::errc() ||
      end != fields[4].data() + fields[4].size())
    return std::nullopt;

  const bool secure = fields[3] == "TRUE";
  const bool subdomains = fields[1] == "TRUE";
  // The leading dot is dropped for the URL's host but kept in Domain, and Domain is written only
  // when subdomains is TRUE, so a host-only cookie stays host-only when cookieImportLine takes it
  // back.
  const std::string_view host = domain.front() == '.' ? domain.substr(1) : domain;
  SetCookieExport cookie;
  cookie.url = std::string(secure ? "https://" : "http://") + std::string(host) + "/";
  cookie.value = std::string(name) + "=" + std::string(fields[6]) + "; Path=" + std::string(path);
  if (subdomains) cookie.value += "; Domain=" + std::string(domain);
  // Expiry 0 is a session cookie and gets no Expires.
  if (expiry != 0) cookie.value += "; Expires=" + httpDate(expiry);
  if (secure) cookie.value += "; Secure";
  if (httpOnly) cookie.value += "; HttpOnly";
  return cookie;
}

bool isExpiredNetscapeLine(std::string_view line, std::time_t now) {
  // domain, subdomains, path, secure, expiry, name, value
  size_t start = 0;
  // Skips four tabs to reach the start of the expiry field.
  for (int field = 0; field < 4; ++field) {
    start = line.find('\t', start);
    if (start == std::string_view::npos) return false;
    ++start;
  }
  const size_t end = line.find('\t', start);
  if (end == std::string_view::npos) return false;
  long long expiry = 0;
  auto [stop, error] = std::from_chars(line.data() + start, line.data() + end, expiry);
  // A missing or non-numeric expiry counts as not expired, as does 0 for a session cookie.
  return error == std::errc() && stop == line.data() + end && expiry != 0 && expiry < now;
}

}  // namespace netdisk
