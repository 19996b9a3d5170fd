#include "raw_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

namespace netdisk::testing {

// On a failed socket or connect, no exception is thrown; `sock_` ends at -1, which `send` and
// `receiveAll` both check.
RawConnection::RawConnection(int port) {
  sock_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (sock_ < 0) return;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(sock_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
    close(sock_);
    sock_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (sock_ >= 0) close(sock_);
}

bool RawConnection::send(const std::string& bytes) {
  // MSG_NOSIGNAL makes a closed peer an error return instead of a SIGPIPE that would end the test
  // process; a partial send counts as failure and is not retried.
  return sock_ >= 0 && ::send(sock_, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
                           static_cast<ssize_t>(bytes.size());
}

std::string RawConnection::receiveAll(int timeoutMs) {
  std::string answer;
  // The deadline is fixed once, so each poll waits only what is left: with 10000 ms and 9500
  // already spent, poll gets 500.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (sock_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                          deadline - std::chrono::steady_clock::now())
                          .count();
    pollfd pfd{sock_, POLLIN, 0};
    if (left <= 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0) break;
    char buf[8192];
    const ssize_t n = recv(sock_, buf, sizeof(buf), 0);
    // Zero means the server closed and a negative value is an error; both end the loop, keeping
    // what arrived.
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  return answer;
}

std::string rawExchange(int port, const std::string& request, int timeoutMs) {
  RawConnection connection(port);
  return connection.send(request) ? connection.receiveAll(timeoutMs) : std::string{};
}

std::string rawBody(const std::string& answer, long* declared) {
  const size_t end = answer.find("\r\n\r\n");
  if (declared != nullptr) {
    *declared = -1;
    const size_t at = answer.find("Content-Length: ");
    // 16 is the length of "Content-Length: "; a match only counts before the blank line, so a body
    // that contains the text is ignored.
    if (at != std::string::npos && at < end) *declared = std::atol(answer.c_str() + at + 16);
  }
  // Without a blank line there is no body, and the answer gives an empty string.
  return end == std::string::npos ? std::string{} : answer.substr(end + 4);
}

}  // namespace netdisk::testing
