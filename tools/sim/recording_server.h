#pragma once

#include <httplib.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace netdisk::sim {

/// How the answer of the current exchange leaves the server; set by a handler.
struct ExchangeControl {
  enum class Cut { None, Drop, Truncate };
  Cut cut = Cut::None;
  std::string note;  // a short summary for the request log line
};

/// One request as it came over the wire, with the answer prepared for it.
struct RawExchange {
  const std::string& request;   // request line, header block and body, byte for byte
  const std::string& response;  // status line, headers and body as httplib wrote them
  const ExchangeControl& control;
  std::uint64_t arrival = 0;  // rises with the order in which requests began to be read
  double millis = 0;          // time from the start of the request to the answer being ready
};

/// An httplib server that runs its own connection loop so that every request's raw bytes (with
/// the header lines in their received order) are seen, and so that an answer can be dropped or
/// cut short on purpose. Answers are buffered and sent after `onExchange` has seen them.
class RecordingServer : public httplib::Server {
 public:
  RecordingServer();

  /// Called on the worker thread after each request has been handled, before its answer is sent.
  std::function<void(const RawExchange&)> onExchange;

  /// The control block of the exchange the calling handler serves.
  static ExchangeControl& current();

  /// The arrival number of the exchange the calling handler serves.
  static std::uint64_t currentArrival();

  /// Requests begun and not yet answered (the one asking included): a test waits for one to be
  /// under way instead of sleeping.
  std::uint64_t reading() const { return reading_; }

  /// Stops listening and makes open connections end at their next wait.
  void shutdown();

 private:
  bool process_and_close_socket(socket_t sock) override;

  std::atomic<bool> stopping_{false};
  std::atomic<std::uint64_t> arrivals_{0};
  std::atomic<std::uint64_t> reading_{0};
};

}  // namespace netdisk::sim
