/*
 * Wraps another HttpClient: get forwards each request and, for URLs under the web host's search
 * path, counts the pages fetched and those isCompleteAnswer rejects; send only forwards.
 */
#include "cli/search_watch.h"

#include "batch/task_answer.h"

namespace netdisk::cli {

SearchWatch::SearchWatch(HttpClient& inner, const ServiceHosts& hosts)
    : m_inner(inner), m_searchPrefix(hosts.web + "/api/search?") {}

std::string SearchWatch::get(const std::string& url) {
  std::string answer = m_inner.get(url);
  // The prefix ends at the query mark, so only search requests carrying a query string are
  // counted.
  if (url.starts_with(m_searchPrefix)) {
    ++m_pages;
    if (!isCompleteAnswer(answer)) ++m_brokenPages;
  }
  return answer;
}

std::string SearchWatch::send(const std::string& url, std::string_view method,
                              std::string_view body) {
  return m_inner.send(url, method, body);
}

}  // namespace netdisk::cli
