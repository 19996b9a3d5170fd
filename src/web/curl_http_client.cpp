#include "web/curl_http_client.h"

#include <curl/curl.h>

#include "web/cookie_store.h"
#include "web/origins.h"

namespace netdisk {
namespace {

constexpr const char* kUserAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727) "
    "netdisk-batch/1.0";
constexpr const char* kAcceptLine =
    "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";
constexpr int kPollMs = 50;  // how soon an abort or a limit is noticed
constexpr int kMaxRedirects = 20;

using Clock = std::chrono::steady_clock;

/// The answer body being received, with its size limit.
struct Sink {
  std::string* body;
  std::size_t limit;
  bool overflowed = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* target) {
  auto* sink = static_cast<Sink*>(target);
  const size_t bytes = size * count;
  if (sink->body->size() + bytes > sink->limit) {
    sink->overflowed = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  sink->body->append(data, bytes);
  return bytes;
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

/// What one exchange answered.
struct CurlHttpClient::Hop {
  long status = 0;
  std::string body;
  std::string location;  // absolute; empty when the answer redirects nowhere
};

CurlHttpClient::CurlHttpClient(CookieStore& cookies, ServiceHosts origins)
    : m_cookies(cookies), m_origins(std::move(origins)) {}

HttpAnswer CurlHttpClient::get(const std::string& url) { return send(url, "GET", {}); }

HttpAnswer CurlHttpClient::send(const std::string& url, std::string_view method,
                                std::string_view body) {
  const std::string verb = requestMethod(method);
  if (verb.empty()) return {0, {}, HttpFailure::Transport};
  if (abortWanted()) return {0, {}, HttpFailure::Aborted};
  // The fragment belongs to the page, not to the request: it goes neither on the wire nor
  // into the Referer line.
  const std::string target = url.substr(0, url.find('#'));
  HttpAnswer answer;
  const auto work = [&] { answer = transfer(target, verb, body); };
  if (m_runner) {
    m_runner(work);
  } else {
    work();
  }
  m_cookies.noteExchangeFinished();
  return answer;
}

bool CurlHttpClient::abortWanted() const { return m_aborted || (m_abortCheck && m_abortCheck()); }

HttpAnswer CurlHttpClient::transfer(const std::string& url, std::string verb,
                                    std::string_view body) {
  // Redirects are followed here rather than by libcurl, so that every hop carries its own header
  // lines (its own URL as Referer, a Content-Type only when it is a POST), and so that a request
  // never leaves the service's origins.
  const auto deadline = Clock::now() + m_limits.total;
  std::string hopUrl = url;
  for (int hop = 0; hop <= kMaxRedirects; ++hop) {
    Hop result;
    if (const HttpFailure failure = exchange(hopUrl, verb, body, deadline, result);
        failure != HttpFailure::None) {
      return {0, {}, failure};
    }
    if (result.status < 300 || result.status > 399 || result.location.empty())
      return {result.status, std::move(result.body), HttpFailure::None};
    if (!redirectAllowed(hopUrl, result.location, m_origins))
      return {0, {}, HttpFailure::RedirectRefused};
    // As browsers do: 301, 302 and 303 turn a POST into a GET without body; 303 turns any
    // method but HEAD into a GET; 307 and 308 repeat the request as it was.
    if ((result.status == 303 && verb != "HEAD") ||
        (verb == "POST" && result.status >= 301 && result.status <= 302)) {
      verb = "GET";
      body = {};
    }
    hopUrl = result.location.substr(0, result.location.find('#'));
  }
  return {0, {}, HttpFailure::Transport};
}

HttpFailure CurlHttpClient::exchange(const std::string& url, const std::string& verb,
                                     std::string_view body, Clock::time_point deadline, Hop& hop) {
  if (abortWanted()) return HttpFailure::Aborted;
  CURL* easy = curl_easy_init();
  if (!easy) return HttpFailure::Transport;

  const bool post = verb == "POST";
  curl_slist* headers = nullptr;
  const std::string referer = "Referer: " + url;
  for (const char* line : {kUserAgentLine, kAcceptLine, referer.c_str(), "Accept-Language: zh-cn"})
    headers = curl_slist_append(headers, line);
  if (post) headers = curl_slist_append(headers, "Content-Type: application/x-www-form-urlencoded");
  headers = curl_slist_append(headers, "Expect:");  // no "Expect: 100-continue" for a large body
  headers = curl_slist_append(headers, "Proxy-Connection:");  // libcurl adds it through a proxy

  Sink sink{&hop.body, m_limits.answerBytes};
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_SHARE, m_cookies.share());
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");  // cookie engine on, over the shared store
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_limits.connect.count()));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &appendBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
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
  Progress seen;
  auto lastProgress = Clock::now();
  HttpFailure failure = HttpFailure::None;
  int running = 1;
  while (curl_multi_perform(multi, &running) == CURLM_OK && running) {
    const Progress now = Progress::of(easy);
    const auto time = Clock::now();
    // Until the connection stands, the connect limit governs.
    if (!(now == seen) || !now.connected) {
      seen = now;
      lastProgress = time;
    } else if (time - lastProgress > m_limits.idle) {
      failure = HttpFailure::TimedOut;
      break;
    }
    if (time >= deadline) {
      failure = HttpFailure::TimedOut;
      break;
    }
    if (abortWanted()) {
      failure = HttpFailure::Aborted;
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
  if (failure == HttpFailure::None) {
    if (sink.overflowed) {
      failure = HttpFailure::TooLarge;
    } else if (running || result != CURLE_OK) {
      failure = result == CURLE_OPERATION_TIMEDOUT ? HttpFailure::TimedOut : HttpFailure::Transport;
    }
  }
  if (failure == HttpFailure::None) {
    char* location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &hop.status);
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    if (location) hop.location = location;
  }
  curl_easy_cleanup(easy);
  curl_slist_free_all(headers);
  return failure;
}

}  // namespace netdisk
