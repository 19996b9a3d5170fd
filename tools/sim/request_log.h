#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace netdisk::sim {

/// One request as received: request line parts, header lines in order, and the body.
struct RequestRecord {
  std::string method;
  std::string target;  // raw request target
  std::string path;    // raw target before '?'
  std::string query;   // raw target after '?', not decoded
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
};

/// Splits the raw bytes of one request; header values lose their leading and trailing blanks.
RequestRecord parseRawRequest(std::string_view raw);

/// The requests received so far, in order; safe to use from several threads.
class RequestLog {
 public:
  void add(RequestRecord record);
  void clear();
  nlohmann::ordered_json toJson() const;
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<RequestRecord> records_;
};

}  // namespace netdisk::sim
