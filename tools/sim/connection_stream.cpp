/*
 * Adapts one accepted socket into a stream that httplib reads and writes. Incoming bytes gather in
 * in_. On the first read of each exchange, takeHead waits for the whole header block, records its
 * raw bytes in captured_, and serves headForParser's version from head_ before the body, whose
 * bytes are recorded as they are read. Replies gather in out_, except an interim 100 response.
 * beginExchange resets this state before each request, and waitForRequest idles between requests.
 */
#include "connection_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cstring>

#include "parser_head.h"

namespace netdisk::sim {
namespace {

constexpr int kKeepAliveMillis = 5000;
constexpr int kReadTimeoutMillis = 10000;
// Waits are split into slices of this length so that the stopping flag is seen within one slice.
constexpr int kPollSliceMillis = 50;
constexpr size_t kMaxHeadBytes = 256 * 1024;

void socketAddress(socket_t sock, bool peer, std::string& ip, int& port) {
  sockaddr_storage addr{};
  socklen_t len = sizeof(addr);
  const int rc = peer ? getpeername(sock, reinterpret_cast<sockaddr*>(&addr), &len)
                      : getsockname(sock, reinterpret_cast<sockaddr*>(&addr), &len);
  // On failure, ip and port are left as they were; an unknown family sets ip to empty and leaves
  // port unchanged.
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

}  // namespace

bool sendAll(socket_t sock, const char* data, size_t size) {
  while (size > 0) {
    // MSG_NOSIGNAL makes a closed peer give an error instead of raising SIGPIPE; partial sends
    // resume after the bytes already sent, and EINTR retries.
    const ssize_t n = ::send(sock, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A connection's stream: buffered reads that record what httplib consumes, buffered writes.
ConnectionStream::ConnectionStream(socket_t sock, const std::atomic<bool>& stopping)
    : sock_(sock), stopping_(stopping) {}

bool ConnectionStream::is_readable() const { return headPos_ < head_.size() || pos_ < in_.size(); }
bool ConnectionStream::is_writable() const { return true; }

ssize_t ConnectionStream::read(char* ptr, size_t size) {
  // The first read of an exchange takes the whole header block, which takeHead already records, so
  // only body bytes are recorded below.
  if (!headTaken_) takeHead();
  if (headPos_ < head_.size()) {
    const size_t take = std::min(size, head_.size() - headPos_);
    std::memcpy(ptr, head_.data() + headPos_, take);
    headPos_ += take;
    return static_cast<ssize_t>(take);
  }
  if (pos_ >= in_.size()) {
    const ssize_t n = fill(kReadTimeoutMillis);
    if (n <= 0) return n;
  }
  const size_t take = std::min(size, in_.size() - pos_);
  std::memcpy(ptr, in_.data() + pos_, take);
  captured_.append(in_, pos_, take);
  pos_ += take;
  return static_cast<ssize_t>(take);
}

ssize_t ConnectionStream::write(const char* ptr, size_t size) {
  const std::string_view data(ptr, size);
  // An interim 100 Continue goes out at once when nothing is buffered yet, so the client can send
  // its body before the final answer held in out_.
  if (out_.empty() && data.starts_with("HTTP/1.1 100 ")) {
    return sendAll(sock_, ptr, size) ? static_cast<ssize_t>(size) : -1;
  }
  out_.append(data);
  return static_cast<ssize_t>(size);
}

void ConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  socketAddress(sock_, true, ip, port);
}

void ConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const {
  socketAddress(sock_, false, ip, port);
}

socket_t ConnectionStream::socket() const { return sock_; }

bool ConnectionStream::waitForRequest() {
  // Bytes already buffered, such as a pipelined request, count as a request without waiting.
  if (pos_ < in_.size()) return true;
  return fill(kKeepAliveMillis) > 0;
}

void ConnectionStream::beginExchange() {
  captured_.clear();
  out_.clear();
  head_.clear();
  headPos_ = 0;
  headTaken_ = false;
  started_ = std::chrono::steady_clock::now();
}

// Reads the request's whole header block, records it and hands httplib its parser view in its
// place. Without a whole block (the peer closed or went quiet, or it is too long) the bytes go
// to httplib unchanged, and it answers them as it would.
void ConnectionStream::takeHead() {
  // Set first, so that after giving up, the exchange's later reads do not try again.
  headTaken_ = true;
  size_t end = in_.find("\r\n\r\n", pos_);
  // fill moves the unread bytes to the front, so end is searched again after each fill rather than
  // kept.
  while (end == std::string::npos) {
    if (in_.size() - pos_ > kMaxHeadBytes || fill(kReadTimeoutMillis) <= 0) return;
    end = in_.find("\r\n\r\n", pos_);
  }
  const std::string_view head(in_.data() + pos_, end + 4 - pos_);
  captured_.append(head);
  head_ = headForParser(head);
  pos_ = end + 4;
}

// Reads more bytes into the buffer; 0 on orderly close, -1 on timeout, error or shutdown.
ssize_t ConnectionStream::fill(int timeoutMillis) {
  // Consumed bytes are dropped and pos_ is reset, so the buffer holds only unread data.
  in_.erase(0, pos_);
  pos_ = 0;
  // With the defaults, a 10000 ms wait takes up to 200 polls of 50 ms each.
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

}  // namespace netdisk::sim
