#pragma once

#include <string>

namespace netdisk::testing {

/// A loopback connection for sending raw bytes, possibly in parts, and reading the answer.
class RawConnection {
 public:
  explicit RawConnection(int port);
  ~RawConnection();
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;

  /// Sends all bytes; false when not connected or the peer has gone.
  bool send(const std::string& bytes);
  /// Everything the server sends until it closes the connection (at most `timeoutMs`).
  std::string receiveAll(int timeoutMs = 10000);

 private:
  int sock_ = -1;
};

/// Sends raw bytes to 127.0.0.1:port and gives everything the server sends back until it
/// closes the connection (at most `timeoutMs`). Empty when nothing came.
std::string rawExchange(int port, const std::string& request, int timeoutMs = 10000);

/// The body of a raw answer (after the blank line); the declared Content-Length in `declared`.
std::string rawBody(const std::string& answer, long* declared = nullptr);

}  // namespace netdisk::testing
