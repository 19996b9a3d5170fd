#pragma once

#include <deque>
#include <string>
#include <vector>

#include "ports/http_client.h"

namespace netdisk::testing {

/// Answers requests from a script, for answer shapes a real peer cannot be made to give.
/// Integration tests use netdisk-sim instead.
class ScriptedHttp : public HttpClient {
 public:
  struct Request {
    std::string url, method, body;
  };

  std::string get(const std::string& url) override { return send(url, "GET", {}); }
  std::string send(const std::string& url, std::string_view method,
                   std::string_view body) override {
    requests.push_back({url, std::string(method), std::string(body)});
    if (answers.empty()) return fallback;
    std::string answer = answers.front();
    answers.pop_front();
    return answer;
  }

  std::deque<std::string> answers;  // answered in order
  std::string fallback;             // once the script is used up
  std::vector<Request> requests;
};

}  // namespace netdisk::testing
