#pragma once

#include <string>
#include <string_view>

namespace netdisk {

/// Why an exchange gave no usable answer.
enum class HttpFailure {
  None,
  Transport,        // no connection, connection lost, malformed answer
  TimedOut,         // no end within the time limit, or no progress within the idle limit
  TooLarge,         // the answer grew past the size limit
  RedirectRefused,  // a redirect to another origin, or from https to http
  Aborted,          // given up on request of the caller
};

/// The outcome of one exchange: the final status and body, or why there is none.
struct HttpAnswer {
  long status = 0;
  std::string body;
  HttpFailure failure = HttpFailure::None;

  /// An answer came back whole (whatever its status).
  bool answered() const { return failure == HttpFailure::None; }
};

/// One HTTP exchange at a time.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  /// GET of `url`.
  virtual HttpAnswer get(const std::string& url) = 0;
  /// `method` is upper-cased before sending (empty means GET); only a POST sends `body`.
  virtual HttpAnswer send(const std::string& url, std::string_view method,
                          std::string_view body) = 0;
};

}  // namespace netdisk
