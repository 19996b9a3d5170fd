#pragma once

#include <string>
#include <string_view>

#include "web/endpoints.h"

// Origins (scheme://host[:port]) of URLs, for the service's hosts and its redirects.
namespace netdisk {

/// "scheme://host[:port]" of an absolute http(s) URL, scheme and host lower-cased, a default
/// port left out; empty for anything else.
std::string originOfUrl(std::string_view url);
/// Whether a redirect from `fromUrl` to `toUrl` may be followed: it stays within the origin it
/// came from or the service's two, and never goes from https to http.
bool redirectAllowed(std::string_view fromUrl, std::string_view toUrl, const ServiceHosts& origins);
/// "scheme://host[:port]" of an http or https URL that names nothing beyond its origin; empty
/// when the URL is not such an origin.
std::string plainOrigin(std::string_view url);
/// True for an origin on the local machine: 127.0.0.0/8, localhost, [::1].
bool isLoopbackOrigin(std::string_view origin);

}  // namespace netdisk
