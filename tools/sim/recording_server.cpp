/*
 * Runs each accepted connection through its own loop: wait for a request, number it by arrival,
 * let httplib handle it into a buffer, hand the raw bytes to onExchange, then send, cut or drop
 * the answer. Handlers reach the exchange's control block and arrival number through thread-local
 * values, which are reset before each request on the worker thread serving that connection.
 */
#include "recording_server.h"

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "connection_stream.h"

namespace netdisk::sim {
namespace {

constexpr int kMaxRequestsPerConnection = 100;

thread_local ExchangeControl t_control;
thread_local std::uint64_t t_arrival = 0;

}  // namespace

RecordingServer::RecordingServer() {
  // A pool of 32 worker threads runs the connection loops.
  new_task_queue = [] { return new httplib::ThreadPool(32); };
  keep_alive_max_count_ = kMaxRequestsPerConnection;
}

ExchangeControl& RecordingServer::current() { return t_control; }
std::uint64_t RecordingServer::currentArrival() { return t_arrival; }

void RecordingServer::shutdown() {
  stopping_ = true;
  stop();
}

bool RecordingServer::process_and_close_socket(socket_t sock) {
  ConnectionStream strm(sock, stopping_);
  for (int count = 0; count < kMaxRequestsPerConnection && !stopping_; ++count) {
    if (!strm.waitForRequest()) break;
    // The request's first bytes are here: its place in the arrival order is taken now.
    t_arrival = arrivals_++;
    ++reading_;
    strm.beginExchange();
    t_control = ExchangeControl{};
    const bool lastOne = count + 1 == kMaxRequestsPerConnection;
    bool connectionClosed = false;
    const bool ok = process_request(strm, lastOne, connectionClosed, nullptr);
    --reading_;
    if (strm.captured().empty()) break;  // the client closed the connection

    const auto elapsed = std::chrono::steady_clock::now() - strm.started();
    if (onExchange) {
      onExchange(RawExchange{strm.captured(), strm.output(), t_control, t_arrival,
                             std::chrono::duration<double, std::milli>(elapsed).count()});
    }
    const std::string& out = strm.output();
    // Drop closes the connection without sending any byte of the answer.
    if (t_control.cut == ExchangeControl::Cut::Drop) break;
    if (t_control.cut == ExchangeControl::Cut::Truncate) {
      const size_t headerEnd = out.find("\r\n\r\n");
      const size_t bodyStart = headerEnd == std::string::npos ? 0 : headerEnd + 4;
      // Truncate sends the headers and half the body, then closes: a 100-byte body after the blank
      // line goes out as its first 50 bytes.
      sendAll(sock, out.data(), bodyStart + (out.size() - bodyStart) / 2);
      break;
    }
    if (!sendAll(sock, out.data(), out.size())) break;
    // The connection also ends after a failed handling, a request that closed it, or the hundredth
    // request on it.
    if (!ok || connectionClosed || lastOne) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

}  // namespace netdisk::sim
