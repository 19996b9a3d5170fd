#pragma once

#include <string>
#include <string_view>

namespace netdisk {

/// One HTTP exchange at a time; the result is the answer body, empty on any failure.
class HttpClient {
 public:
  virtual ~HttpClient() = default;

  /// GET of `url`.
  virtual std::string get(const std::string& url) = 0;
  /// `method` is upper-cased before sending (empty means GET); only a POST sends `body`.
  virtual std::string send(const std::string& url, std::string_view method,
                           std::string_view body) = 0;
};

}  // namespace netdisk
