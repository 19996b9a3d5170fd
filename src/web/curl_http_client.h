#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "web/endpoints.h"
#include "web/http_client.h"

namespace netdisk {

class CookieStore;

/// The HTTP client over libcurl: fixed request header lines, the shared cookie store, redirects
/// followed only within the service's two origins (never from https to http), the proxy from
/// the environment, time and size limits. Exchanges run on the calling thread unless a runner
/// is set (the desktop program runs them on a worker thread while its window stays alive).
class CurlHttpClient : public HttpClient {
 public:
  /// Runs the exchange (`work`) and returns once it has ended.
  using Runner = std::function<void(const std::function<void()>& work)>;

  struct Limits {
    std::chrono::milliseconds connect{90000};
    std::chrono::milliseconds idle{90000};   // longest time without progress
    std::chrono::milliseconds total{90000};  // longest time for one request, redirects included
    std::size_t answerBytes = 16u << 20;
  };

  CurlHttpClient(CookieStore& cookies, ServiceHosts origins);

  HttpAnswer get(const std::string& url) override;
  HttpAnswer send(const std::string& url, std::string_view method, std::string_view body) override;

  void setLimits(const Limits& limits) { m_limits = limits; }
  const Limits& limits() const { return m_limits; }
  void setRunner(Runner runner) { m_runner = std::move(runner); }
  /// Asked while a request runs (from the thread that runs it): true ends it as Aborted.
  void setAbortCheck(std::function<bool()> check) { m_abortCheck = std::move(check); }
  /// Ends a running request at once and makes every later one fail (the program is closing).
  void abortAll() { m_aborted = true; }

 private:
  struct Hop;
  bool abortWanted() const;
  HttpAnswer transfer(const std::string& url, std::string verb, std::string_view body);
  HttpFailure exchange(const std::string& url, const std::string& verb, std::string_view body,
                       std::chrono::steady_clock::time_point deadline, Hop& hop);

  CookieStore& m_cookies;
  ServiceHosts m_origins;
  Limits m_limits;
  Runner m_runner;
  std::function<bool()> m_abortCheck;
  std::atomic<bool> m_aborted{false};
};

}  // namespace netdisk
