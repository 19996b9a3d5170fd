#include "web/curl_http_client.h"

#include <curl/curl.h>

#include <chrono>
#include <tuple>

#include "ports/shell.h"
#include "web/cookie_store.h"

namespace netdisk {
namespace {

constexpr const char* kUserAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727) "
    "netdisk-batch/1.0";
constexpr const char* kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
constexpr int kPollMs = 50;  // how soon an abort or an idle limit is noticed
constexpr long kMaxRedirects = 20;

using Clock = std::chrono::steady_clock;

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  static_cast<std::string*>(target)->append(data, size * count);
  return size * count;
}

/// The method text upper-cased; empty means GET. Empty result for anything but a token, so
/// that a method text can never add lines to the request.
std::string requestMethod(std::string_view method) {
  if (method.empty()) return "GET";
  std::string verb;
  for (char c : method) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') ||
                       std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!letter && !other) return {};
    verb += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return verb;
}

/// What shows that a transfer still moves: connection made, header and body bytes.
struct Progress {
  curl_off_t connected = 0, headerBytes = 0, down = 0, up = 0;

  static Progress of(CURL* easy) {
    Progress p;
    curl_off_t connectTime = 0, pretransferTime = 0;
    long headerBytes = 0;
    curl_easy_getinfo(easy, CURLINFO_CONNECT_TIME_T, &connectTime);
    curl_easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &pretransferTime);
    curl_easy_getinfo(easy, CURLINFO_HEADER_SIZE, &headerBytes);
    curl_easy_getinfo(easy, CURLINFO_SIZE_DOWNLOAD_T, &p.down);
    curl_easy_getinfo(easy, CURLINFO_SIZE_UPLOAD_T, &p.up);
    p.connected = (connectTime > 0 || pretransferTime > 0) ? 1 : 0;
    p.headerBytes = headerBytes;
    return p;
  }
  bool operator==(const Progress&) const = default;
};

}  // namespace

CurlHttpClient::CurlHttpClient(CookieStore& cookies, Shell& shell)
    : m_cookies(cookies), m_shell(shell) {}

std::string CurlHttpClient::get(const std::string& url) { return send(url, "GET", {}); }

std::string CurlHttpClient::send(const std::string& url, std::string_view method,
                                 std::string_view body) {
  const std::string verb = requestMethod(method);
  if (verb.empty() || m_aborted || m_shell.abortRequested()) return {};
  // The fragment belongs to the page, not to the request: it goes neither on the wire nor
  // into the Referer line.
  const std::string target = url.substr(0, url.find('#'));

  std::string answer;
  bool ok = false;
  m_shell.runWhileResponsive([&] { ok = transfer(target, verb, body, answer); });
  m_cookies.noteExchangeFinished();
  if (!ok) answer.clear();
  return answer;
}

bool CurlHttpClient::transfer(const std::string& url, const std::string& verb,
                              std::string_view body, std::string& answer) {
  // Redirects are followed here rather than by libcurl, so that every hop carries its own header
  // lines: its own URL as Referer, and a Content-Type only when it is a POST.
  std::string hopUrl = url, hopVerb = verb;
  for (int hop = 0; hop <= kMaxRedirects && !m_aborted && !m_shell.abortRequested(); ++hop) {
    answer.clear();
    Hop result;
    if (!exchange(hopUrl, hopVerb, body, answer, result)) return false;
    if (result.status < 300 || result.status > 399 || result.location.empty()) return true;
    // As browsers do: 301, 302 and 303 turn a POST into a GET without body; 303 turns any
    // method but HEAD into a GET; 307 and 308 repeat the request as it was.
    const bool toGet = (result.status == 303 && hopVerb != "HEAD") ||
                       (hopVerb == "POST" && result.status >= 301 && result.status <= 302);
    if (toGet) {
      hopVerb = "GET";
      body = {};
    }
    hopUrl = result.location.substr(0, result.location.find('#'));
  }
  return false;
}

bool CurlHttpClient::exchange(const std::string& url, const std::string& verb,
                              std::string_view body, std::string& answer, Hop& hop) {
  CURL* easy = curl_easy_init();
  if (!easy) return false;

  const bool post = verb == "POST";
  curl_slist* headers = nullptr;
  const std::string referer = "Referer: " + url;
  for (const char* line : {kUserAgentLine, kAcceptLine, referer.c_str(), "Accept-Language: zh-cn"})
    headers = curl_slist_append(headers, line);
  if (post) headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "Expect:");  // no "Expect: 100-continue" for a large body
  headers = curl_slist_append(headers, "Proxy-Connection:");  // libcurl adds it through a proxy

  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_SHARE, m_cookies.share());
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, over the shared store
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, m_connectMs.load());
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
  if (verb != "GET" && verb != "HEAD") {
    // libcurl silently sends a request again when a reused connection dies before the answer;
    // a rename or delete must never go out twice, so such requests get a connection of their own.
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
  }
  if (post) {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : body.data());
  } else if (verb == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (verb != "GET") {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, verb.c_str());
  }

  CURLM* multi = curl_multi_init();
  curl_multi_add_handle(multi, easy);
  const long idleMs = m_idleMs.load();
  Progress seen;
  auto lastProgress = Clock::now();
  bool gaveUp = false;
  int running = 1;
  while (curl_multi_perform(multi, &running) == CURLM_OK && running) {
    const Progress now = Progress::of(easy);
    // Until the connection stands, the connect limit governs.
    if (!(now == seen) || !now.connected) {
      seen = now;
      lastProgress = Clock::now();
    } else if (Clock::now() - lastProgress > std::chrono::milliseconds(idleMs)) {
      gaveUp = true;
      break;
    }
    if (m_aborted || m_shell.abortRequested()) {
      gaveUp = true;
      break;
    }
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
  }

  CURLcode result = CURLE_RECV_ERROR;
  int pending = 0;
  while (CURLMsg* message = curl_multi_info_read(multi, &pending)) {
    if (message->msg == CURLMSG_DONE) result = message->data.result;
  }
  curl_multi_remove_handle(multi, easy);
  curl_multi_cleanup(multi);
  const bool ok = !gaveUp && !running && result == CURLE_OK;
  if (ok) {
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &hop.status);
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (location) hop.location = location;
  }
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  return ok;
}

void CurlHttpClient::setTimeLimits(long connectMs, long idleMs) {
  m_connectMs = connectMs;
  m_idleMs = idleMs;
}

void CurlHttpClient::abortAll() { m_aborted = true; }

}  // namespace netdisk
