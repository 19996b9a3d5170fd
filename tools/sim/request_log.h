#pragma once

#include <cstdint>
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

/// The requests answered so far, in the order of their arrival numbers (not of their answers);
/// safe to use from several threads.
class RequestLog {
 public:
  /// Places a request by its arrival number; one that arrived before the last clear() is dropped.
  void add(std::uint64_t arrival, RequestRecord record);
  /// Forgets every request, and those yet to be added that arrived before `arrival`.
  void clear(std::uint64_t arrival);
  nlohmann::ordered_json toJson() const;
  size_t size() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint64_t, RequestRecord>> records_;
  std::uint64_t floor_ = 0;
};

}  // namespace netdisk::sim
