#include "web/origins.h"

#include <arpa/inet.h>
#include <curl/curl.h>

namespace netdisk {
namespace {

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
  if (host == "localhost" || host == "[::1]") return true;
  in_addr address{};
  return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace netdisk
