#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace netdisk {

/// The one cookie store that every request shares (a libcurl share), and that the desktop
/// program's browser mirrors. Thread-safe.
class CookieStore {
 public:
  CookieStore();
  ~CookieStore();
  CookieStore(const CookieStore&) = delete;
  CookieStore& operator=(const CookieStore&) = delete;

  /// The libcurl share handle (CURLSH*) that easy handles attach to.
  void* share() const;

  /// Adds or replaces a cookie given as a Set-Cookie value ("name=value; Domain=...; Path=/;
  /// HttpOnly") as if `url` had answered with it; a Domain that `url` may not set is refused.
  void addSetCookie(std::string_view url, std::string_view setCookieValue);
  /// Adds or replaces a cookie given as one Netscape cookie-file line (tab-separated; HttpOnly
  /// cookies on lines that begin with "#HttpOnly_").
  void addNetscapeLine(std::string_view line);
  /// Loads a Netscape cookie file; gives the number of cookies read, -1 when unreadable.
  int loadNetscapeFile(const std::string& path);
  /// Forgets every cookie.
  void clear();
  /// Every cookie held, as Netscape cookie-file lines.
  std::vector<std::string> netscapeLines() const;
  /// Every cookie held, as (URL, Set-Cookie value) pairs that `addSetCookie` takes back.
  std::vector<std::pair<std::string, std::string>> setCookies() const;

  /// Called (on the thread that made the request) after an answer changed the store.
  void setChangeListener(std::function<void()> listener);
  /// Called by the HTTP client after each exchange; notifies the listener when cookies changed.
  void noteExchangeFinished();

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

}  // namespace netdisk
