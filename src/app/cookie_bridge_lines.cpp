// Browser cookies as Netscape cookie-file lines, the form the core's store reads and writes.
#include <QDateTime>
#include <cstdlib>
#include <vector>

#include "app/cookie_bridge.h"

namespace netdisk {
namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

// Splits on every tab and keeps empty fields: "a\t\tb" gives "a", "", "b", and a trailing tab
// gives an empty last field.
std::vector<std::string_view> splitTabs(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    fields.push_back(line.substr(start, tab == std::string_view::npos ? tab : tab - start));
    if (tab == std::string_view::npos) return fields;
    start = tab + 1;
  }
}

QByteArray bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

std::string CookieBridge::netscapeLine(const QNetworkCookie& cookie) {
  const std::string domain = cookie.domain().toStdString();
  const bool subdomains = !domain.empty() && domain.front() == '.';
  const std::string path = cookie.path().isEmpty() ? "/" : cookie.path().toStdString();
  // Session cookies write 0, and any other expiry is at least 1. `cookieFromLine` reads 0 or less
  // back as a session cookie, so a cookie dated at or before the epoch would otherwise come back
  // live.
  const qint64 expiry = cookie.isSessionCookie()
                            ? 0
                            : std::max<qint64>(1, cookie.expirationDate().toSecsSinceEpoch());
  std::string line = cookie.isHttpOnly() ? std::string(kHttpOnlyPrefix) : std::string();
  line += domain + '\t' + (subdomains ? "TRUE" : "FALSE") + '\t' + path + '\t' +
          (cookie.isSecure() ? "TRUE" : "FALSE") + '\t' + std::to_string(expiry) + '\t' +
          cookie.name().toStdString() + '\t' + cookie.value().toStdString();
  return line;
}

std::optional<QNetworkCookie> CookieBridge::cookieFromLine(std::string_view line) {
  bool httpOnly = false;
  // An HttpOnly line is the only line starting with '#' that is kept. Any other line starting with
  // '#', and an empty line, is not a cookie.
  if (line.substr(0, kHttpOnlyPrefix.size()) == kHttpOnlyPrefix) {
    httpOnly = true;
    line.remove_prefix(kHttpOnlyPrefix.size());
  } else if (line.empty() || line.front() == '#') {
    return std::nullopt;
  }
  const std::vector<std::string_view> fields = splitTabs(line);
  // Seven fields with a non-empty domain and name are required; an empty value is allowed.
  if (fields.size() != 7 || fields[0].empty() || fields[5].empty()) return std::nullopt;
  QNetworkCookie cookie(bytes(fields[5]), bytes(fields[6]));
  QString domain = QString::fromUtf8(bytes(fields[0]));
  // A subdomain flag of TRUE is carried as a leading dot on the domain, the form `netscapeLine`
  // reads back.
  if (fields[1] == "TRUE" && !domain.startsWith(u'.')) domain.prepend(u'.');
  cookie.setDomain(domain);
  cookie.setPath(QString::fromUtf8(bytes(fields[2])));
  cookie.setSecure(fields[3] == "TRUE");
  cookie.setHttpOnly(httpOnly);
  // A non-numeric expiry reads as 0 and leaves a session cookie.
  const long long expiry = std::atoll(std::string(fields[4]).c_str());
  if (expiry > 0) cookie.setExpirationDate(QDateTime::fromSecsSinceEpoch(expiry));
  return cookie;
}

}  // namespace netdisk
