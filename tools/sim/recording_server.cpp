#include "recording_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace netdisk::sim {
namespace {

constexpr int kMaxRequestsPerConnection = 100;
constexpr int kKeepAliveMillis = 5000;
constexpr int kReadTimeoutMillis = 10000;
constexpr int kPollSliceMillis = 50;

void socketAddress(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  const int rc = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                      : getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
  if (rc != 0) return;
  char buf[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    const auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    inet_ntop(AF_INET, &a->sin_addr, buf, sizeof(buf));
    port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    const auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    inet_ntop(AF_INET6, &a->sin6_addr, buf, sizeof(buf));
    port = ntohs(a->sin6_port);
  }
  ip = buf;
}

bool sendAll(socket_t sock, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::send(sock, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A connection's stream: buffered reads that record what httplib consumes, buffered writes.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, const std::atomic<bool>& stopping)
      : sock_(sock), stopping_(stopping) {}

  bool is_readable() const override { return pos_ < in_.size(); }
  bool is_writable() const override { return true; }

  ssize_t read(char* ptr, size_t size) override {
    if (pos_ >= in_.size()) {
      const ssize_t n = fill(kReadTimeoutMillis);
      if (n <= 0) return n;
    }
    const size_t take = std::min(size, in_.size() - pos_);
    std::memcpy(ptr, in_.data() + pos_, take);
    if (captured_.empty()) started_ = std::chrono::steady_clock::now();
    captured_.append(in_, pos_, take);
    pos_ += take;
    return static_cast<ssize_t>(take);
  }

  ssize_t write(const char* ptr, size_t size) override {
    const std::string_view data(ptr, size);
    // An interim "100 Continue" must reach the client before it sends the body.
    if (out_.empty() && data.starts_with("HTTP/1.1 100 ")) {
      return sendAll(sock_, ptr, size) ? static_cast<ssize_t>(size) : -1;
    }
    out_.append(data);
    return static_cast<ssize_t>(size);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    socketAddress(sock_, true, ip, port);
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    socketAddress(sock_, false, ip, port);
  }
  socket_t socket() const override { return sock_; }

  // Waits until a next request starts arriving; false on close, idle timeout or shutdown.
  bool waitForRequest() {
    if (pos_ < in_.size()) return true;
    return fill(kKeepAliveMillis) > 0;
  }

  void beginExchange() {
    captured_.clear();
    out_.clear();
  }
  const std::string& captured() const { return captured_; }
  const std::string& output() const { return out_; }
  std::chrono::steady_clock::time_point started() const { return started_; }

 private:
  // Reads more bytes into the buffer; 0 on orderly close, -1 on timeout, error or shutdown.
  ssize_t fill(int timeoutMillis) {
    in_.erase(0, pos_);
    pos_ = 0;
    for (int waited = 0; waited < timeoutMillis; waited += kPollSliceMillis) {
      if (stopping_) return -1;
      pollfd pfd{sock_, POLLIN, 0};
      const int rc = ::poll(&pfd, 1, kPollSliceMillis);
      if (rc < 0 && errno != EINTR) return -1;
      if (rc <= 0) continue;
      char buf[16384];
      const ssize_t n = ::recv(sock_, buf, sizeof(buf), 0);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return n;
      in_.append(buf, static_cast<size_t>(n));
      return n;
    }
    return -1;
  }

  socket_t sock_;
  const std::atomic<bool>& stopping_;
  std::string in_;
  size_t pos_ = 0;
  std::string captured_;
  std::string out_;
  std::chrono::steady_clock::time_point started_{};
};

thread_local ExchangeControl t_control;

}  // namespace

RecordingServer::RecordingServer() {
  new_task_queue = [] { return new httplib::ThreadPool(32); };
  keep_alive_max_count_ = kMaxRequestsPerConnection;
}

ExchangeControl& RecordingServer::current() { return t_control; }

void RecordingServer::shutdown() {
  stopping_ = true;
  stop();
}

bool RecordingServer::process_and_close_socket(socket_t sock) {
  ConnectionStream strm(sock, stopping_);
  for (int count = 0; count < kMaxRequestsPerConnection && !stopping_; ++count) {
    if (!strm.waitForRequest()) break;
    strm.beginExchange();
    t_control = ExchangeControl{};
    const bool lastOne = count + 1 == kMaxRequestsPerConnection;
    bool connectionClosed = false;
    const bool ok = process_request(strm, lastOne, connectionClosed, nullptr);
    if (strm.captured().empty()) break;  // the client closed the connection

    const auto elapsed = std::chrono::steady_clock::now() - strm.started();
    if (onExchange) {
      onExchange(RawExchange{strm.captured(), strm.output(), t_control,
                             std::chrono::duration<double, std::milli>(elapsed).count()});
    }
    const std::string& out = strm.output();
    if (t_control.cut == ExchangeControl::Cut::Drop) break;
    if (t_control.cut == ExchangeControl::Cut::Truncate) {
      const size_t headerEnd = out.find("\r\n\r\n");
      const size_t bodyStart = headerEnd == std::string::npos ? 0 : headerEnd + 4;
      sendAll(sock, out.data(), bodyStart + (out.size() - bodyStart) / 2);
      break;
    }
    if (!sendAll(sock, out.data(), out.size())) break;
    if (!ok || connectionClosed || lastOne) break;
  }
  ::shutdown(sock, SHUT_RDWR);
  ::close(sock);
  return true;
}

}  // namespace netdisk::sim
