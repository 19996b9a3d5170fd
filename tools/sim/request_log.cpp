/*
 * Keeps a record of received requests that several threads may share: parseRawRequest splits raw
 * bytes into request line, headers and body, and RequestLog holds the records sorted by arrival
 * number. clear() empties the log and raises a floor, so requests that began before the clear but
 * finish after it are never added. toJson renders the records in arrival order.
 */
#include "request_log.h"

#include <algorithm>

namespace netdisk::sim {
namespace {

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

RequestRecord parseRawRequest(std::string_view raw) {
  RequestRecord r;
  // Without a blank line the whole input is taken as head and the body is empty.
  size_t headEnd = raw.find("\r\n\r\n");
  size_t bodyStart = headEnd == std::string_view::npos ? raw.size() : headEnd + 4;
  if (headEnd == std::string_view::npos) headEnd = raw.size();
  const std::string_view head = raw.substr(0, headEnd);
  r.body = std::string(raw.substr(bodyStart));

  size_t lineEnd = head.find("\r\n");
  const std::string_view requestLine = head.substr(0, lineEnd);
  const size_t sp1 = requestLine.find(' ');
  // The target is what lies between the first and last space, so "GET /a b HTTP/1.1" gives "/a b";
  // a line with a single space leaves the target empty.
  const size_t sp2 = requestLine.rfind(' ');
  r.method = std::string(requestLine.substr(0, sp1));
  if (sp1 != std::string_view::npos && sp2 > sp1) {
    r.target = std::string(requestLine.substr(sp1 + 1, sp2 - sp1 - 1));
  }
  const size_t q = r.target.find('?');
  r.path = r.target.substr(0, q);
  if (q != std::string::npos) r.query = r.target.substr(q + 1);

  // Each pass starts after the previous "\r\n"; the last header runs to the end of head, since the
  // terminating blank line was cut off above.
  while (lineEnd != std::string_view::npos && lineEnd < head.size()) {
    const size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string_view line = head.substr(
        start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
    const size_t colon = line.find(':');
    // A line without a colon is kept as a name with an empty value rather than dropped.
    if (colon == std::string_view::npos) {
      r.headers.emplace_back(std::string(line), std::string{});
    } else {
      r.headers.emplace_back(std::string(line.substr(0, colon)),
                             std::string(trimBlanks(line.substr(colon + 1))));
    }
  }
  return r;
}

void RequestLog::add(std::uint64_t arrival, RequestRecord record) {
  std::lock_guard lock(mutex_);
  // Arrivals below the floor began before the last clear and are discarded.
  if (arrival < floor_) return;
  // Answers finish out of order; the log keeps the order in which the requests came.
  const auto at = std::upper_bound(records_.begin(), records_.end(), arrival,
                                   [](std::uint64_t a, const auto& r) { return a < r.first; });
  records_.emplace(at, arrival, std::move(record));
}

void RequestLog::clear(std::uint64_t arrival) {
  std::lock_guard lock(mutex_);
  records_.clear();
  // max keeps the floor from moving back when a clear with an older arrival number runs late.
  floor_ = std::max(floor_, arrival);
}

size_t RequestLog::size() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

nlohmann::ordered_json RequestLog::toJson() const {
  std::lock_guard lock(mutex_);
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& entry : records_) {
    const RequestRecord& r = entry.second;
    nlohmann::ordered_json headers = nlohmann::ordered_json::array();
    for (const auto& [name, value] : r.headers) headers.push_back({name, value});
    list.push_back({{"method", r.method},
                    {"path", r.path},
                    {"query", r.query},
                    {"target", r.target},
                    {"headers", std::move(headers)},
                    {"body", r.body}});
  }
  return list;
}

}  // namespace netdisk::sim
