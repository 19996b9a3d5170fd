#pragma once

#include <atomic>
#include <string>
#include <string_view>

#include "ports/http_client.h"

namespace netdisk {

class CookieStore;
class Shell;

/// The HTTP client over libcurl: fixed request header lines, the shared cookie store,
/// redirects followed, the proxy from the environment, time limits, empty result on failure.
/// Each request runs on a worker thread while the shell keeps the UI alive; while the shell
/// reports an abort request, a running request ends at once and none starts.
class CurlHttpClient : public HttpClient {
 public:
  static constexpr long kDefaultLimitMs = 90000;

  CurlHttpClient(CookieStore& cookies, Shell& shell);

  std::string get(const std::string& url) override;
  std::string send(const std::string& url, std::string_view method, std::string_view body) override;

  /// Connect limit and the longest time without progress while sending or receiving.
  void setTimeLimits(long connectMs, long idleMs);
  /// Ends a running request at once and makes every later one fail (the program is closing).
  void abortAll();

 private:
  CookieStore& m_cookies;
  Shell& m_shell;
  /// What one exchange answered, for following a redirect.
  struct Hop {
    long status = 0;
    std::string location;  // absolute; empty when the answer redirects nowhere
  };
  /// Runs a request with its redirects on the calling thread; false on any failure or when
  /// given up.
  bool transfer(const std::string& url, const std::string& verb, std::string_view body,
                std::string& answer);
  /// One exchange without following redirects.
  bool exchange(const std::string& url, const std::string& verb, std::string_view body,
                std::string& answer, Hop& hop);

  std::atomic<long> m_connectMs{kDefaultLimitMs};
  std::atomic<long> m_idleMs{kDefaultLimitMs};
  std::atomic<bool> m_aborted{false};
};

}  // namespace netdisk
