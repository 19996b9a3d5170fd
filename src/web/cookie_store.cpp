/*
 * Keeps the cookies of every request in one libcurl share handle and watches it for changes. Reads
 * and writes go through short-lived easy handles attached to the share: CURLINFO_COOKIELIST reads
 * the store as Netscape lines, CURLOPT_COOKIELIST feeds it one line at a time. Impl keeps a sorted
 * snapshot of the lines as last reported; noteExchangeFinished compares a fresh snapshot with it
 * after each exchange and calls the listener on a difference, while the store's own imports move
 * the snapshot so they are not reported.
 */
#include "web/cookie_store.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <ctime>
#include <fstream>

#include "platform/platform.h"
#include "web/cookie_lines.h"

namespace netdisk {
namespace {

bool hasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

struct CookieStore::Impl {
  CURLSH* share = nullptr;
  // One recursive mutex per kind of shared data, indexed by curl_lock_data, taken and released by
  // libcurl through lock and unlock below.
  std::array<std::recursive_mutex, CURL_LOCK_DATA_LAST> locks;

  std::mutex stateMutex;
  std::vector<std::string> noted;  // the list as of the last notification or own import
  std::function<void()> listener;

  static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    static_cast<Impl*>(self)->locks[data].lock();
  }
  static void unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<Impl*>(self)->locks[data].unlock();
  }

  /// A throwaway easy handle on the share, for importing and exporting.
  CURL* handle() const {
    CURL* easy = curl_easy_init();
    if (easy) curl_easy_setopt(easy, CURLOPT_SHARE, share);
    return easy;
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    CURL* easy = handle();
    if (!easy) return result;
    curl_slist* list = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &list) == CURLE_OK) {
      // libcurl drops expired cookies only when it next sends some; they are gone already.
      const std::time_t now = std::time(nullptr);
      for (curl_slist* item = list; item; item = item->next)
        if (!isExpiredNetscapeLine(item->data, now)) result.emplace_back(item->data);
      curl_slist_free_all(list);
    }
    curl_easy_cleanup(easy);
    // Sorted so that two snapshots compare equal whatever order libcurl lists the cookies in.
    std::sort(result.begin(), result.end());
    return result;
  }

  /// Hands one line to libcurl's cookie parser ("Set-Cookie:" line or Netscape line).
  void import(const std::string& line) {
    std::vector<std::string> before = lines();
    if (CURL* easy = handle()) {
      curl_easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str());
      curl_easy_cleanup(easy);
    }
    std::vector<std::string> after = lines();
    // An own import is no news for the listener, unless an exchange changed the store since the
    // last notification: then that change is still to be reported.
    std::lock_guard guard(stateMutex);
    // When `before` differs from `noted`, an exchange's change is still unreported, so `noted`
    // stays and the next noteExchangeFinished reports that change together with this import.
    if (before == noted) noted = std::move(after);
  }
};

CookieStore::CookieStore() : m_impl(std::make_unique<Impl>()) {
  // Paired with curl_global_cleanup in the destructor.
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURLSH* share = curl_share_init();
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
  // The lock callbacks reach the Impl through this pointer, so it must outlive the share; the
  // destructor body cleans up the share before m_impl is destroyed.
  curl_share_setopt(share, CURLSHOPT_USERDATA, m_impl.get());
  // Besides cookies, DNS results, TLS sessions and connections are shared by every easy handle
  // attached.
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
  curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
  m_impl->share = share;
}

CookieStore::~CookieStore() {
  curl_share_cleanup(m_impl->share);
  curl_global_cleanup();
}

void* CookieStore::share() const { return m_impl->share; }

void CookieStore::addSetCookie(std::string_view url, std::string_view setCookieValue) {
  if (hasLineBreakOrNul(url)) return;
  const std::string line = cookieImportLine(url, setCookieValue);
  if (!line.empty()) m_impl->import(line);
}

void CookieStore::addNetscapeLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // Trailing line ends are dropped first; an empty line, or one still holding a break or NUL, is
  // ignored.
  if (line.empty() || hasLineBreakOrNul(line)) return;
  m_impl->import(std::string(line));
}

// "ALL" tells libcurl's cookie list to erase every cookie; going through import makes the clearing
// an own import rather than news for the listener.
void CookieStore::clear() { m_impl->import("ALL"); }

int CookieStore::loadNetscapeFile(const std::string& path) {
  std::ifstream file(platform::fsPath(path), std::ios::binary);
  if (!file) return -1;
  int count = 0;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Blank and comment lines are skipped, but "#HttpOnly_" lines hold cookies.
    if (line.empty() || (line.front() == '#' && !line.starts_with("#HttpOnly_"))) continue;
    if (std::count(line.begin(), line.end(), '\t') < 6) continue;  // not a cookie line
    addNetscapeLine(line);
    // Counts lines handed to libcurl, whether or not its parser keeps them.
    ++count;
  }
  return count;
}

std::vector<std::string> CookieStore::netscapeLines() const { return m_impl->lines(); }

std::vector<std::pair<std::string, std::string>> CookieStore::setCookies() const {
  std::vector<std::pair<std::string, std::string>> cookies;
  for (const std::string& line : m_impl->lines()) {
    // Lines that do not split into seven fields with a numeric expiry are left out.
    if (std::optional<SetCookieExport> cookie = setCookieOfNetscapeLine(line))
      cookies.emplace_back(std::move(cookie->url), std::move(cookie->value));
  }
  return cookies;
}

void CookieStore::setChangeListener(std::function<void()> listener) {
  std::lock_guard guard(m_impl->stateMutex);
  m_impl->listener = std::move(listener);
}

void CookieStore::noteExchangeFinished() {
  std::vector<std::string> now = m_impl->lines();
  std::function<void()> listener;
  {
    std::lock_guard guard(m_impl->stateMutex);
    // Nothing changed since the last notification or own import, so nothing is reported.
    if (now == m_impl->noted) return;
    m_impl->noted = std::move(now);
    listener = m_impl->listener;
  }
  // The listener is copied and called outside stateMutex, so it may call back into the store,
  // which takes stateMutex again, without deadlock.
  if (listener) listener();
}

}  // namespace netdisk
