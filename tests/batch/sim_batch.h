#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "batch/batch_texts.h"
#include "ports/command_context.h"
#include "search/search_command.h"
#include "support/fake_shell.h"
#include "support/fake_view.h"
#include "support/sim_process.h"
#include "text/codepage.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"

namespace netdisk::testing {

/// The batch commands against a netdisk-sim over loopback: a real HTTP client with the login's
/// cookies, a view and a shell that never sleeps (pacing scaled to nothing).
struct SimBatch {
  std::vector<std::string> startPaths;
  SimProcess sim;
  CookieStore cookies;
  FakeShell shell;
  FakeView view;
  CurlHttpClient http{cookies, shell};
  AppState state;
  ServiceHosts hosts;
  CommandContext ctx{state, view, shell, http, hosts};

  explicit SimBatch(std::vector<std::string> utf8Paths, std::vector<std::string> simArgs = {})
      : startPaths(std::move(utf8Paths)), sim(SimProcess::withFiles(startPaths, simArgs)) {
    const SimSession session = sim.login();
    size_t begin = 0;
    while (begin < session.cookie.size()) {
      size_t end = session.cookie.find("; ", begin);
      if (end == std::string::npos) end = session.cookie.size();
      cookies.addSetCookie(sim.baseUrl() + "/",
                           session.cookie.substr(begin, end - begin) + "; Path=/");
      begin = end + 2;
    }
    hosts.web = hosts.staticContent = sim.baseUrl();
    state.loggedIn = 1;
    state.bdstoken = session.bdstoken;
    state.appId = session.appId;
    http.setTimeLimits(5000, 5000);
    sim.reset(/*keepSessions=*/true);  // the login's requests are not the batch's
  }

  /// Lists the files whose names hold `keyword` (UTF-8) as the search button does.
  void search(const std::string& keyword) {
    view.setText(Field::Keyword, codepage::utf8ToGbk(keyword));
    view.setText(Field::Pages, "30");
    searchCommand(ctx);
    shell.pauses.clear();
    sim.reset(/*keepSessions=*/true);  // back to the start data; only the batch's requests count
  }

  /// Lists these paths directly, as if a search had found them.
  void list(const std::vector<std::string>& utf8Paths) {
    for (const std::string& path : utf8Paths) {
      const Text gbkPath = codepage::utf8ToGbk(path);
      const Text name = gbkPath.substr(gbkPath.rfind('/') + 1);
      const int row = view.appendRow();
      view.setCell(row, 0, name);
      view.setCell(row, 1, gbkPath);
      view.setCell(row, 2, batch_text::waiting());
      state.foundNames.push_back(name);
      state.foundPaths.push_back(gbkPath);
    }
  }

  /// Rows as UTF-8 (name, path, status).
  std::vector<std::array<std::string, 3>> rows() const {
    std::vector<std::array<std::string, 3>> out;
    for (const auto& row : view.rows()) {
      out.push_back(
          {codepage::gbkToUtf8(row[0]), codepage::gbkToUtf8(row[1]), codepage::gbkToUtf8(row[2])});
    }
    return out;
  }

  /// The files the account holds now.
  std::set<std::string> files() const {
    const nlohmann::json state = sim.state();
    std::set<std::string> paths;
    for (const auto& file : state["files"]) paths.insert(file["path"].get<std::string>());
    return paths;
  }

  /// Checks that the account is the start data with exactly the rows' outcomes applied: a
  /// renamed row ("成功") moved to its shown name, every other file is where it was.
  void expectStateMatchesRenameRows() const {
    std::set<std::string> expected(startPaths.begin(), startPaths.end());
    for (const auto& [name, path, status] : rows()) {
      if (status != "成功") {
        EXPECT_EQ(status, "失败") << path;
        EXPECT_TRUE(expected.count(path) || path.find('?') != std::string::npos) << path;
        continue;
      }
      const std::string target = path.substr(0, path.rfind('/') + 1) + name;
      if (target == path) continue;  // excluded or unchanged
      EXPECT_EQ(expected.erase(path), 1u) << "renamed twice or unknown: " << path;
      EXPECT_TRUE(expected.insert(target).second) << "target taken: " << target;
    }
    EXPECT_EQ(files(), expected);
  }

  /// The bodies of the requests whose path is `path`.
  std::vector<std::string> bodiesTo(const std::string& path) const {
    std::vector<std::string> bodies;
    for (const auto& request : sim.requests()) {
      if (request["path"] == path) bodies.push_back(request["body"].get<std::string>());
    }
    return bodies;
  }
};

}  // namespace netdisk::testing
