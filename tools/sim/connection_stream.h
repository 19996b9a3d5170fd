#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <string>

namespace netdisk::sim {

/// Writes all bytes to a socket; false when the peer has gone.
bool sendAll(socket_t sock, const char* data, size_t size);

/// One connection as httplib reads and writes it: reads are buffered and every received byte of
/// the request is kept (the raw request), while httplib reads each header block in the form
/// headForParser gives it; writes are kept until the caller sends them, except an interim
/// "100 Continue", which goes out at once.
class ConnectionStream : public httplib::Stream {
 public:
  ConnectionStream(socket_t sock, const std::atomic<bool>& stopping);

  bool is_readable() const override;
  bool is_writable() const override;
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  socket_t socket() const override;

  /// Waits until a next request starts arriving; false on close, idle timeout or shutdown.
  bool waitForRequest();

  /// Forgets the previous exchange's bytes; the next request starts now.
  void beginExchange();
  const std::string& captured() const { return captured_; }
  const std::string& output() const { return out_; }
  std::chrono::steady_clock::time_point started() const { return started_; }

 private:
  ssize_t fill(int timeoutMillis);
  void takeHead();

  socket_t sock_;
  const std::atomic<bool>& stopping_;
  std::string in_;
  size_t pos_ = 0;
  std::string head_;  // the header block as httplib's parser sees it
  size_t headPos_ = 0;
  bool headTaken_ = false;
  std::string captured_;
  std::string out_;
  std::chrono::steady_clock::time_point started_{};
};

}  // namespace netdisk::sim
