// The search command with the real HTTP client against netdisk-sim over loopback; what the
// simulator recorded (/__requests) and holds (/__state) is the reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "batch/rename_batch.h"
#include "search/search_command.h"
#include "session/login_command.h"
#include "support/fake_shell.h"
#include "support/fake_view.h"
#include "support/sim_process.h"
#include "text/codepage.h"
#include "web/cookie_store.h"
#include "web/curl_http_client.h"
#include "web/percent_encoding.h"

namespace netdisk::testing {
namespace {

// A client logged in through the simulator's form and set up by the search's own login branch.
struct SimSearch {
  SimProcess sim;
  CookieStore cookies;
  FakeShell shell;  // pauses return at once: pacing scaled to nothing
  FakeView view;
  CurlHttpClient http{cookies, shell};
  AppState state;
  ServiceHosts hosts;
  CommandContext ctx{state, view, shell, http, hosts};

  explicit SimSearch(const std::vector<std::string>& utf8Paths,
                     std::vector<std::string> simArgs = {"--quiet"})
      : sim(SimProcess::withFiles(utf8Paths, std::move(simArgs))) {
    hosts.web = hosts.staticContent = sim.baseUrl();
    http.setTimeLimits(5000, 5000);
    // A run that would never end is stopped, and its status then tells.
    shell.onPause = [this](int) { shell.stop = shell.pauses.size() > 60; };
    shell.onLoginWindow = [this](AppState& s) {
      http.send(sim.baseUrl() + "/login", "post", "username=demo&password=demo");
      s.loggedIn = 1;
    };
    searchCommand(ctx);  // not logged in: the login window and the short bootstrap, no search
    sim.reset(/*keepSessions=*/true);
  }

  void search(const std::string& keyword, const std::string& pagesBox) {
    view.setText(Field::Keyword, codepage::utf8ToGbk(keyword));
    view.setText(Field::Pages, pagesBox);
    searchCommand(ctx);
  }

  // The targets of the search requests the simulator received, in order.
  std::vector<std::string> searchTargets() const {
    std::vector<std::string> targets;
    for (const auto& r : sim.requests())
      if (r["path"] == "/api/search") targets.push_back(r["target"]);
    return targets;
  }

  // The simulator's files, GBK path to GBK name.
  std::map<Text, Text> stateFiles() const {
    std::map<Text, Text> files;
    const nlohmann::json state = sim.state();  // kept alive while its members are read
    for (const auto& f : state["files"])
      files[codepage::utf8ToGbk(f["path"].get<std::string>())] =
          codepage::utf8ToGbk(f["name"].get<std::string>());
    return files;
  }
};

std::string searchTarget(const SimSearch& s, int page, const std::string& utf8Key) {
  return "/api/search?recursion=1&order=time&desc=1&showempty=0&web=1&page=" +
         std::to_string(page) + "&num=100&key=" + encodeSearchKey(codepage::utf8ToGbk(utf8Key)) +
         "&channel=chunlei&web=1&app_id=250528&bdstoken=" + s.state.bdstoken + "&clienttype=0";
}

std::vector<std::string> numberedFiles(int count, const char* pattern) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) {
    char path[128];
    std::snprintf(path, sizeof path, pattern, i);
    paths.push_back(path);
    if (i % 40 == 0) paths.push_back("/其他/无关 " + std::to_string(i) + ".txt");
  }
  return paths;
}

// Every row is a file of the simulator, listed once, and the arrays follow the rows.
void expectRowsAreRealFiles(const SimSearch& s) {
  const std::map<Text, Text> files = s.stateFiles();
  std::set<Text> seen;
  ASSERT_EQ(s.state.foundPaths.size(), static_cast<size_t>(s.view.rowCount()));
  ASSERT_EQ(s.state.foundNames.size(), static_cast<size_t>(s.view.rowCount()));
  for (int r = 0; r < s.view.rowCount(); ++r) {
    const Text path = s.view.cell(r, kPathColumn);
    const auto file = files.find(path);
    ASSERT_NE(file, files.end()) << "row " << r << " is no file: " << codepage::gbkToUtf8(path);
    EXPECT_EQ(s.view.cell(r, kNameColumn), file->second) << codepage::gbkToUtf8(path);
    EXPECT_EQ(s.view.cell(r, kStatusColumn), codepage::utf8ToGbk("等待"));
    EXPECT_EQ(s.state.foundPaths[r], path);
    EXPECT_EQ(s.state.foundNames[r], file->second);
    EXPECT_TRUE(seen.insert(path).second) << "listed twice: " << codepage::gbkToUtf8(path);
  }
}

TEST(SearchSimTest, LoginBranchSetsTheSessionUpWithoutSearching) {
  SimProcess sim = SimProcess::withFiles({"/报告.txt"}, {"--quiet"});
  CookieStore cookies;
  FakeShell shell;
  FakeView view;
  CurlHttpClient http{cookies, shell};
  AppState state;
  ServiceHosts hosts{sim.baseUrl(), sim.baseUrl()};
  CommandContext ctx{state, view, shell, http, hosts};
  view.setText(Field::Keyword, codepage::utf8ToGbk("报告"));
  view.setText(Field::Pages, "5");
  shell.onLoginWindow = [&](AppState& s) {
    http.send(sim.baseUrl() + "/login", "post", "username=demo&password=demo");
    s.loggedIn = 1;
  };
  searchCommand(ctx);

  // The login form redirects to the home page; then the bootstrap's two requests, no report.
  std::vector<std::string> paths;
  for (const auto& r : sim.requests()) paths.push_back(r["path"]);
  EXPECT_EQ(paths,
            (std::vector<std::string>{"/login", "/disk/home", "/disk/home",
                                      "/box-static/disk-system-cdn/js/prefetch_5b01cf1.js"}));
  EXPECT_EQ(state.appId, "250528");
  EXPECT_FALSE(state.bdstoken.empty());
  EXPECT_EQ(view.text(Field::Welcome), "demo");
  EXPECT_EQ(view.rowCount(), 0);
  EXPECT_EQ(view.text(Field::Status), "");
}

TEST(SearchSimTest, PagesBoxBoundsThePagesFetched) {
  struct Case {
    int files;
    const char* pagesBox;
    std::vector<int> pages;
    int rows;
  };
  const Case cases[] = {
      {250, "3", {1, 2}, 200},    {150, "3", {1, 2}, 150}, {250, "1", {}, 0},
      {200, "0", {1, 2, 3}, 200},  // whole pages and no count: the empty page ends the run
      {200, "x", {1, 2, 3}, 200},
  };
  for (const Case& c : cases) {
    SimSearch s(numberedFiles(c.files, "/课程/第%03d讲 年度报告.txt"));
    s.search("年度报告", c.pagesBox);
    std::vector<std::string> expected;
    for (int page : c.pages) expected.push_back(searchTarget(s, page, "年度报告"));
    EXPECT_EQ(s.searchTargets(), expected) << c.files << " files, box " << c.pagesBox;
    EXPECT_EQ(s.view.rowCount(), c.rows) << c.files << " files, box " << c.pagesBox;
    EXPECT_EQ(s.view.text(Field::Status), codepage::utf8ToGbk("查找完毕！"));
    expectRowsAreRealFiles(s);
  }
}

TEST(SearchSimTest, EmptyPagesBoxFetchesNothing) {
  SimSearch s(numberedFiles(5, "/a/报告%d.txt"));
  s.search("报告", "");
  EXPECT_TRUE(s.searchTargets().empty());
  ASSERT_EQ(s.shell.boxes.size(), 1u);
  EXPECT_EQ(s.shell.boxes[0].message, codepage::utf8ToGbk("请填写页数"));
}

TEST(SearchSimTest, SecondClickListsTheSameFilesAgainFromPageOne) {
  SimSearch s(numberedFiles(150, "/课程/第%03d讲 资料.txt"));
  s.search("资料", "5");
  const std::vector<FakeView::Row> first = s.view.rows();
  s.search("资料", "5");
  const std::string p1 = searchTarget(s, 1, "资料"), p2 = searchTarget(s, 2, "资料");
  EXPECT_EQ(s.searchTargets(), (std::vector<std::string>{p1, p2, p1, p2}));
  EXPECT_EQ(s.view.rows(), first);
  expectRowsAreRealFiles(s);
}

TEST(SearchSimTest, EveryRowEqualsTheFileByteForByte) {
  const std::vector<std::string> paths = {
      "/资料/年度 报告 k9.docx",
      "/资料/两个  空格 k9 .txt",
      "/a/b/c/深层/目录/k9.tar.gz.bak",
      "/x/Tom's k9 notes.txt",
      "/x/100% k9.txt",
      "/x/k9 %41 %u4e2d %E4%B8%AD.txt",
      "/x/Ｋ９全角 k9 ‘引号’.txt",
      "/k9.v1.2.3",
      "/x/{$} k9 {$}.txt",
      "/其他/不相关.txt",
  };
  SimSearch s(paths);
  s.search("k9", "0");
  EXPECT_EQ(s.searchTargets(), std::vector<std::string>{searchTarget(s, 1, "k9")});
  EXPECT_EQ(s.view.rowCount(), static_cast<int>(paths.size()) - 1);
  expectRowsAreRealFiles(s);
}

// Folders whose names differ only in "'" and "’" after a euro sign (and one whose second
// character's trail byte is "{"): every file is listed with its own path, and renaming the
// rows renames each file in its own folder, never its twin.
TEST(SearchSimTest, EuroSignFoldersRenameOnlyTheirOwnFiles) {
  SimSearch s({"/f€'/x 旅.txt", "/f€’/x 旅.txt", "/€亄$}/x 旅.txt"});
  s.search("旅", "0");
  ASSERT_EQ(s.view.rowCount(), 3);
  expectRowsAreRealFiles(s);

  s.view.setText(Field::Replacement, codepage::utf8ToGbk("游"));
  s.sim.reset(/*keepSessions=*/true);
  renameCommand(s.ctx, RenameMode::Replace);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(s.view.cell(r, kStatusColumn), codepage::utf8ToGbk("成功")) << r;
  std::set<Text> paths;
  for (const auto& [path, name] : s.stateFiles()) paths.insert(path);
  EXPECT_EQ(paths, (std::set<Text>{codepage::utf8ToGbk("/f€'/x 游.txt"),
                                   codepage::utf8ToGbk("/f€’/x 游.txt"),
                                   codepage::utf8ToGbk("/€亄$}/x 游.txt")}));
  size_t renames = 0;
  for (const auto& r : s.sim.requests()) renames += r["path"] == "/api/filemanager";
  EXPECT_EQ(renames, 3u);
}

TEST(SearchSimTest, NameOutsideGbkIsListedWithoutCrash) {
  SimSearch s({"/相册/旅行📷照片.jpg", "/相册/旅行 日记.txt"});
  s.search("旅行", "0");
  ASSERT_EQ(s.view.rowCount(), 2);
  EXPECT_EQ(s.view.cell(1, kPathColumn), codepage::utf8ToGbk("/相册/旅行 日记.txt"));
  // GBK cannot hold the emoji: the row shows what the decoders make of its escapes.
  EXPECT_EQ(s.view.cell(0, kNameColumn), codepage::utf8ToGbk("旅行照片.jpg"));
  EXPECT_EQ(codepage::gbkToUtf8(s.view.cell(0, kPathColumn)), "/相册/旅行?照片.jpg");
  EXPECT_EQ(s.view.text(Field::Status), codepage::utf8ToGbk("查找完毕！"));
}

TEST(SearchSimTest, FaultsListOnlyRealFilesAndTheRunEnds) {
  for (const char* kind : {"500", "drop", "garbage", "truncate"}) {
    for (const char* pagesBox : {"0", "8"}) {
      SimSearch s(numberedFiles(450, "/批量/第%03d个 文件.txt"),
                  {"--quiet", "--fail-rate", "0.4", "--fail-kind", kind, "--seed", "7"});
      s.search("文件", pagesBox);
      SCOPED_TRACE(std::string(kind) + ", box " + pagesBox);
      EXPECT_EQ(s.view.text(Field::Status), codepage::utf8ToGbk("查找完毕！"));
      EXPECT_LE(s.searchTargets().size(), 7u);
      expectRowsAreRealFiles(s);
      if (std::string(pagesBox) == "8") {
        EXPECT_LT(s.view.rowCount(), 450);  // the faults did hit
      }
    }
  }
}

}  // namespace
}  // namespace netdisk::testing
