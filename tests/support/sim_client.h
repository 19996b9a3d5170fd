#pragma once

#include <array>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "listing/row_texts.h"
#include "listing/words.h"
#include "run/batch.h"
#include "session/command_context.h"
#include "support/fake_ports.h"
#include "support/listed_paths.h"
#include "support/sim_login.h"
#include "support/sim_process.h"
#include "text/codepage.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"

namespace netdisk::testing {

/// The commands against a netdisk-sim over loopback: a real HTTP client with a login's
/// cookies and session values, and ports that never sleep (pacing scaled to nothing).
struct SimClient {
  std::vector<std::string> startPaths;
  SimProcess sim;
  ServiceHosts hosts;
  CookieStore cookies;
  CurlHttpClient http;
  FakePacer pacer;
  FakePrompts prompts;
  FakeLogin login;
  RecordingProgress progress;
  AppState state;
  CommandContext ctx{state, pacer, prompts, login, progress, http, hosts};

  explicit SimClient(std::vector<std::string> utf8Paths, std::vector<std::string> simArgs = {})
      : startPaths(std::move(utf8Paths)),
        sim(SimProcess::withFiles(startPaths, std::move(simArgs))),
        hosts{sim.baseUrl(), sim.baseUrl()},
        http(cookies, hosts) {
    logIn();
    CurlHttpClient::Limits limits;
    limits.connect = limits.idle = std::chrono::milliseconds(5000);
    http.setLimits(limits);
    sim.reset(/*keepSessions=*/true);  // the login's requests are not the command's
  }

  /// A new login through the simulator's form (the login window's part).
  void logIn() {
    const SimSession session = sim.login();
    addLoginCookies(cookies, sim.baseUrl(), session.cookie);
    state.session = Session::Active;
    state.sessionValues.bdstoken = session.bdstoken;
    state.sessionValues.appId = session.appId;
    state.sessionValues.userName = session.userName;
  }

  /// Lists these paths (UTF-8) as if a search for `keyword` had found them; `folders` are
  /// listed as folders.
  void list(const std::vector<std::string>& utf8Paths, const std::string& keyword = {},
            const std::set<std::string>& folders = {}) {
    state.listing = listingOf(utf8Paths, keyword, folders);
  }

  /// The last batch begun (its rows, plan and outcomes); fails the test when there is none.
  const Batch& batch() const {
    EXPECT_TRUE(progress.batch) << "no batch was begun";
    static const Batch none;
    return progress.batch ? *progress.batch : none;
  }
  /// The outcome of row `i` of the last batch.
  const RowOutcome& outcome(std::size_t i) const { return batch().run.rows.at(i); }
  /// The search's listed paths as UTF-8, for comparing with what a run made of them.
  std::vector<std::string> listedPaths() const {
    std::vector<std::string> paths;
    for (const ListedFile& row : state.listing.rows())
      paths.push_back(codepage::gbkToUtf8(row.path));
    return paths;
  }
  /// Checks the account file by file against the rows of a rename run over files listed at
  /// `before` (listedPaths() then): a row "success" moved to its new name, a row "failed" or
  /// "skipped" did not move, an "unknown" row is counted. Gives the unknown rows.
  int expectRenameRowsAgree(const std::vector<std::string>& before) const {
    std::set<std::string> now = files();
    const nlohmann::json state = sim.state();
    for (const auto& folder : state["folders"]) now.insert(folder["path"].get<std::string>());
    int unknown = 0;
    const Batch& b = batch();
    for (size_t i = 0; i < before.size() && i < b.run.rows.size(); ++i) {
      const RowOutcome& row = b.run.rows[i];
      const std::string& oldPath = before[i];
      const std::string newPath =
          oldPath.substr(0, oldPath.rfind('/') + 1) + codepage::gbkToUtf8(b.plan.rows[i].newName);
      switch (row.status) {
        case RowStatus::Success:
          EXPECT_TRUE(now.count(newPath)) << "reported renamed, not there: " << newPath;
          if (newPath != oldPath) {
            EXPECT_FALSE(now.count(oldPath)) << "still there: " << oldPath;
          }
          break;
        case RowStatus::Unknown:
          ++unknown;
          break;
        default:
          // Not renamed: the file is still where it was (its new name may be another file's).
          EXPECT_TRUE(now.count(oldPath) || oldPath.find('?') != std::string::npos)
              << wordOf(row.status) << " but moved: " << oldPath << " errno "
              << row.errorNumber.value_or(0) << " note " << wordOf(row.note);
      }
    }
    return unknown;
  }
  /// The files the account holds now (UTF-8 paths).
  std::set<std::string> files() const {
    const nlohmann::json now = sim.state();
    std::set<std::string> paths;
    for (const auto& file : now["files"]) paths.insert(file["path"].get<std::string>());
    return paths;
  }
  /// The bodies of the requests whose path is `path`.
  std::vector<std::string> bodiesTo(const std::string& path) const {
    std::vector<std::string> bodies;
    for (const auto& request : sim.requests())
      if (request["path"] == path) bodies.push_back(request["body"].get<std::string>());
    return bodies;
  }
  int requestsTo(const std::string& path) const { return static_cast<int>(bodiesTo(path).size()); }
};

}  // namespace netdisk::testing
