#include "web/cookie_store.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <fstream>

namespace netdisk {
namespace {

bool hasLineBreakOrNul(std::string_view text) {
  return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

bool equalsNoCase(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < lower.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lower[i]) return false;
  }
  return true;
}

/// True when one of the `;`-separated attributes of a Set-Cookie value is named `name`.
bool hasAttribute(std::string_view value, std::string_view name) {
  size_t pos = value.find(';');
  while (pos != std::string_view::npos) {
    std::string_view rest = value.substr(pos + 1);
    size_t end = rest.find(';');
    std::string_view attribute = rest.substr(0, end);
    if (equalsNoCase(trimmed(attribute.substr(0, attribute.find('='))), name)) return true;
    pos = end == std::string_view::npos ? end : pos + 1 + end;
  }
  return false;
}

/// Host and default cookie path of a URL (the path up to its last "/", "/" at least).
bool hostAndDefaultPath(std::string_view url, std::string& host, std::string& path) {
  CURLU* parsed = curl_url();
  bool ok = curl_url_set(parsed, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK;
  char* part = nullptr;
  if (ok && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
    host = part;
    curl_free(part);
  } else {
    ok = false;
  }
  path = "/";
  if (ok && curl_url_get(parsed, CURLUPART_PATH, &part, 0) == CURLUE_OK) {
    std::string_view full(part);
    size_t slash = full.rfind('/');
    if (!full.empty() && full.front() == '/' && slash != 0 && slash != std::string_view::npos)
      path = std::string(full.substr(0, slash));
    curl_free(part);
  }
  curl_url_cleanup(parsed);
  return ok;
}

}  // namespace

struct CookieStore::Impl {
  CURLSH* share = nullptr;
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
      for (curl_slist* item = list; item; item = item->next) result.emplace_back(item->data);
      curl_slist_free_all(list);
    }
    curl_easy_cleanup(easy);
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
    if (before == noted) noted = std::move(after);
  }
};

CookieStore::CookieStore() : m_impl(std::make_unique<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  CURLSH* share = curl_share_init();
  curl_share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lock);
  curl_share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
  curl_share_setopt(share, CURLSHOPT_USERDATA, m_impl.get());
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
  if (hasLineBreakOrNul(setCookieValue) || hasLineBreakOrNul(url)) return;
  std::string line = "Set-Cookie: " + std::string(trimmed(setCookieValue));
  // libcurl learns the origin of a cookie from the answering URL only; an imported one needs
  // the URL's host and default path spelled out.
  if (!hasAttribute(setCookieValue, "domain") || !hasAttribute(setCookieValue, "path")) {
    std::string host, path;
    if (!hostAndDefaultPath(url, host, path)) return;
    if (!hasAttribute(setCookieValue, "domain")) line += "; domain=" + host;
    if (!hasAttribute(setCookieValue, "path")) line += "; path=" + path;
  }
  m_impl->import(line);
}

void CookieStore::addNetscapeLine(std::string_view line) {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.empty() || hasLineBreakOrNul(line)) return;
  m_impl->import(std::string(line));
}

int CookieStore::loadNetscapeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return -1;
  int count = 0;
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || (line.front() == '#' && !line.starts_with("#HttpOnly_"))) continue;
    if (std::count(line.begin(), line.end(), '\t') < 6) continue;  // not a cookie line
    addNetscapeLine(line);
    ++count;
  }
  return count;
}

std::vector<std::string> CookieStore::netscapeLines() const { return m_impl->lines(); }

void CookieStore::setChangeListener(std::function<void()> listener) {
  std::lock_guard guard(m_impl->stateMutex);
  m_impl->listener = std::move(listener);
}

void CookieStore::noteExchangeFinished() {
  std::vector<std::string> now = m_impl->lines();
  std::function<void()> listener;
  {
    std::lock_guard guard(m_impl->stateMutex);
    if (now == m_impl->noted) return;
    m_impl->noted = std::move(now);
    listener = m_impl->listener;
  }
  if (listener) listener();
}

}  // namespace netdisk
