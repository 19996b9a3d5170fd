#pragma once

#include <string>

namespace netdisk::testing {

/// Sends raw bytes to 127.0.0.1:port and gives everything the server sends back until it
/// closes the connection (at most `timeoutMs`). Empty when nothing came.
std::string rawExchange(int port, const std::string& request, int timeoutMs = 10000);

/// The body of a raw answer (after the blank line); the declared Content-Length in `declared`.
std::string rawBody(const std::string& answer, long* declared = nullptr);

}  // namespace netdisk::testing
