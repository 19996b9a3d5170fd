#pragma once

#include "ports/http_client.h"
#include "web/endpoints.h"

namespace netdisk::cli {

/// Passes every exchange on to another client and counts the search pages among them that came
/// back refused or broken (not one whole JSON object with errno 0), so that the command line
/// can tell an empty result from a failed one.
class SearchWatch : public HttpClient {
 public:
  SearchWatch(HttpClient& inner, const ServiceHosts& hosts);

  std::string get(const std::string& url) override;
  std::string send(const std::string& url, std::string_view method, std::string_view body) override;

  /// Search pages fetched, and those of them refused or broken, since the last reset().
  int pages() const { return m_pages; }
  int brokenPages() const { return m_brokenPages; }
  void reset() { m_pages = m_brokenPages = 0; }

 private:
  HttpClient& m_inner;
  std::string m_searchPrefix;
  int m_pages = 0;
  int m_brokenPages = 0;
};

}  // namespace netdisk::cli
