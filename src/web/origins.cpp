/*
 * Derives and compares the origins (scheme, lower-cased host, port) of URLs with libcurl's URL
 * parser. It decides which redirects may be followed and whether a configured origin is a bare
 * origin or a loopback one. Each function parses into a fresh CURLU handle and frees it before
 * returning. A parse failure or a scheme other than http(s) yields an empty origin, which
 * redirectAllowed refuses as a target.
 */
#include "web/origins.h"

#include <curl/curl.h>

namespace netdisk {
namespace {

// Gives the empty string when libcurl has no such part or fails. The copy libcurl allocates is
// freed once it has been copied into the result.
std::string urlPart(CURLU* url, CURLUPart part, unsigned flags = 0) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, flags) != CURLUE_OK) return {};
  std::string result(text);
  curl_free(text);
  return result;
}

std::string lowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// The first number of a dotted-quad IPv4 address ("127.0.0.1"), as inet_pton reads one: four
// decimal numbers up to 255 without leading zeros; -1 for anything else.
int firstOctetOfIpv4(std::string_view host) {
  int first = -1;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (host.empty() || host.front() != '.') return -1;
      host.remove_prefix(1);
    }
    std::size_t digits = 0;
    int value = 0;
    while (digits < host.size() && digits < 4 && host[digits] >= '0' && host[digits] <= '9')
      value = value * 10 + (host[digits++] - '0');
    if (digits == 0 || digits > 3 || value > 255 || (digits > 1 && host.front() == '0')) return -1;
    host.remove_prefix(digits);
    if (part == 0) first = value;
  }
  // Text left after the fourth number, as in "127.0.0.1.", rejects the host.
  return host.empty() ? first : -1;
}

}  // namespace

std::string originOfUrl(std::string_view url) {
  CURLU* parsed = curl_url();
  std::string origin;
  if (curl_url_set(parsed, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
    const std::string scheme = lowerAscii(urlPart(parsed, CURLUPART_SCHEME));
    if (scheme == "http" || scheme == "https") {
      origin = scheme + "://" + lowerAscii(urlPart(parsed, CURLUPART_HOST));
      const std::string port = urlPart(parsed, CURLUPART_PORT, CURLU_NO_DEFAULT_PORT);
      if (!port.empty()) origin += ":" + port;
    }
  }
  curl_url_cleanup(parsed);
  return origin;
}

bool redirectAllowed(std::string_view fromUrl, std::string_view toUrl,
                     const ServiceHosts& origins) {
  const std::string from = originOfUrl(fromUrl);
  const std::string to = originOfUrl(toUrl);
  if (to.empty()) return false;
  // A redirect that starts on https may only go to https.
  if (from.starts_with("https:") && !to.starts_with("https:")) return false;
  return to == from || to == originOfUrl(origins.web) || to == originOfUrl(origins.staticContent);
}

std::string plainOrigin(std::string_view url) {
  CURLU* parsed = curl_url();
  std::string origin;
  if (curl_url_set(parsed, CURLUPART_URL, std::string(url).c_str(), 0) == CURLUE_OK) {
    const std::string scheme = lowerAscii(urlPart(parsed, CURLUPART_SCHEME));
    const std::string path = urlPart(parsed, CURLUPART_PATH);
    const bool plain = urlPart(parsed, CURLUPART_QUERY).empty() &&
                       urlPart(parsed, CURLUPART_FRAGMENT).empty() &&
                       urlPart(parsed, CURLUPART_USER).empty();
    if ((scheme == "http" || scheme == "https") && (path.empty() || path == "/") && plain) {
      origin = scheme + "://" + lowerAscii(urlPart(parsed, CURLUPART_HOST));
      const std::string port = urlPart(parsed, CURLUPART_PORT);
      if (!port.empty()) origin += ":" + port;
    }
  }
  curl_url_cleanup(parsed);
  return origin;
}

bool isLoopbackOrigin(std::string_view origin) {
  CURLU* parsed = curl_url();
  std::string host;
  if (curl_url_set(parsed, CURLUPART_URL, std::string(origin).c_str(), 0) == CURLUE_OK)
    host = lowerAscii(urlPart(parsed, CURLUPART_HOST));
  curl_url_cleanup(parsed);
  // libcurl gives an IPv6 host with its brackets, hence "[::1]"; only that spelling of the IPv6
  // loopback is matched.
  if (host == "localhost" || host == "[::1]") return true;
  return firstOctetOfIpv4(host) == 127;
}

}  // namespace netdisk
