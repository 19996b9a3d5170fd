#pragma once

#include <deque>
#include <string>
#include <vector>

#include "web/http_client.h"

namespace netdisk::testing {

/// Answers requests from a script, for answer shapes a real peer cannot be made to give.
/// Integration tests use netdisk-sim instead. An empty scripted body stands for no answer.
class ScriptedHttp : public HttpClient {
 public:
  struct Request {
    std::string url, method, body;
  };

  HttpAnswer get(const std::string& url) override { return send(url, "GET", {}); }
  HttpAnswer send(const std::string& url, std::string_view method, std::string_view body) override {
    requests.push_back({url, std::string(method), std::string(body)});
    std::string answer = fallback;
    if (!answers.empty()) {
      answer = answers.front();
      answers.pop_front();
    }
    if (answer.empty()) return {0, {}, HttpFailure::Transport};
    return {200, answer, HttpFailure::None};
  }

  /// Requests whose URL holds `part`.
  int requestsTo(const std::string& part) const {
    int n = 0;
    for (const Request& r : requests) n += r.url.find(part) != std::string::npos;
    return n;
  }

  std::deque<std::string> answers;  // answered in order
  std::string fallback;             // once the script is used up
  std::vector<Request> requests;
};

}  // namespace netdisk::testing
