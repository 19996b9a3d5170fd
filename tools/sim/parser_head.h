#pragma once

#include <string>
#include <string_view>

namespace netdisk::sim {

/// The header block of a request (request line to the blank line, "\r\n\r\n" included) as
/// httplib's parser is given it, while the request log keeps the received bytes:
/// - a form Content-Type ("application/x-www-form-urlencoded...") becomes
///   "application/octet-stream", so that httplib neither parses form bodies nor refuses those
///   over its compiled-in 8 KiB limit (413); the routes decode forms from the body themselves;
/// - a request with neither Content-Length nor Transfer-Encoding gets "Content-Length: 0",
///   since such a request has no body (httplib would read one until the connection ends).
std::string headForParser(std::string_view head);

}  // namespace netdisk::sim
