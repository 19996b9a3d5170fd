#include "search/search_command.h"

#include <gtest/gtest.h>

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "search_answer.h"
#include "support/fake_http.h"
#include "support/fake_shell.h"
#include "support/fake_view.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

using testing::AccountFile;

// An account of `fileCount` matching files, answering each search page by its page number.
class PagedAccount : public HttpClient {
 public:
  explicit PagedAccount(int fileCount) : m_fileCount(fileCount) {}

  std::string get(const std::string& url) override {
    urls.push_back(url);
    // A run that would never end fails the test instead of hanging it.
    if (urls.size() > 60) throw std::runtime_error("the search does not end");
    const size_t at = url.find("&page=");
    if (at == std::string::npos) return {};
    const int page = std::stoi(url.substr(at + 6));
    std::vector<AccountFile> files;
    for (int i = (page - 1) * 100; i < m_fileCount && i < page * 100; ++i)
      files.push_back(
          {"/docs/file" + std::to_string(i) + ".txt", "file" + std::to_string(i) + ".txt"});
    return testing::searchAnswer(files);
  }
  std::string send(const std::string& url, std::string_view, std::string_view) override {
    return get(url);
  }

  std::vector<int> pagesAsked() const {
    std::vector<int> pages;
    for (const std::string& url : urls)
      pages.push_back(std::stoi(url.substr(url.find("&page=") + 6)));
    return pages;
  }

  std::vector<std::string> urls;

 private:
  int m_fileCount;
};

struct SearchFixture {
  explicit SearchFixture(int fileCount) : http(fileCount) {
    state.loggedIn = 1;
    state.appId = "250528";
    state.bdstoken = "0123abcd";
    hosts.web = "http://sim:1";
    view.setText(Field::Keyword, "file");
  }
  void run() {
    CommandContext ctx{state, view, shell, http, hosts};
    searchCommand(ctx);
  }

  AppState state;
  testing::FakeView view;
  testing::FakeShell shell;
  PagedAccount http;
  ServiceHosts hosts;
};

const Text kFinished = codepage::utf8ToGbk("查找完毕！");
const Text kSearching = codepage::utf8ToGbk("搜索中。。。");
const Text kWaiting = codepage::utf8ToGbk("等待");

struct PagingCase {
  int files;
  const char* pagesBox;
  std::vector<int> pagesAsked;
  int rows;
};

void PrintTo(const PagingCase& c, std::ostream* os) {
  *os << c.files << " files, pages box \"" << c.pagesBox << "\"";
}

class SearchPagingTest : public ::testing::TestWithParam<PagingCase> {};

TEST_P(SearchPagingTest, FetchesPagesUntilTheCountOrAShortPage) {
  const PagingCase& c = GetParam();
  SearchFixture f(c.files);
  f.view.setText(Field::Pages, c.pagesBox);
  std::vector<std::string> countsSeen;
  f.shell.onPause = [&](int) { countsSeen.push_back(f.view.text(Field::ResultCount)); };
  f.run();

  EXPECT_EQ(f.http.pagesAsked(), c.pagesAsked);
  ASSERT_EQ(f.view.rowCount(), c.rows);
  ASSERT_EQ(f.state.foundNames.size(), static_cast<size_t>(c.rows));
  ASSERT_EQ(f.state.foundPaths.size(), static_cast<size_t>(c.rows));
  for (int r = 0; r < c.rows; ++r) {
    const std::string name = "file" + std::to_string(r) + ".txt";
    EXPECT_EQ(f.view.cell(r, kNameColumn), name);
    EXPECT_EQ(f.view.cell(r, kPathColumn), "/docs/" + name);
    EXPECT_EQ(f.view.cell(r, kStatusColumn), kWaiting);
    EXPECT_EQ(f.state.foundNames[r], name);
    EXPECT_EQ(f.state.foundPaths[r], "/docs/" + name);
  }
  EXPECT_EQ(f.view.text(Field::Status), kFinished);
  // The count is written after every page, before its pause.
  for (size_t i = 0; i < countsSeen.size(); ++i)
    EXPECT_EQ(countsSeen[i], std::to_string(std::min<int>(c.files, 100 * (i + 1))));
  if (!c.pagesAsked.empty()) {
    EXPECT_EQ(f.view.text(Field::ResultCount), std::to_string(c.rows));
  }
  EXPECT_TRUE(f.shell.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(
    PagesBox, SearchPagingTest,
    ::testing::Values(PagingCase{250, "3", {1, 2}, 200}, PagingCase{150, "3", {1, 2}, 150},
                      PagingCase{250, "1", {}, 0}, PagingCase{50, "10", {1}, 50},
                      PagingCase{250, "3页", {1, 2}, 200},
                      // No positive count: a short page or an empty one ends the run.
                      PagingCase{250, "0", {1, 2, 3}, 250}, PagingCase{300, "0", {1, 2, 3, 4}, 300},
                      PagingCase{200, "-4", {1, 2, 3}, 200}, PagingCase{100, "many", {1, 2}, 100},
                      PagingCase{0, "0", {1}, 0}));

TEST(SearchCommandTest, PausesFiveSecondsBetweenPagesButNotAfterTheLast) {
  SearchFixture full(300);
  full.view.setText(Field::Pages, "0");
  full.run();
  EXPECT_EQ(full.shell.pauses, (std::vector<int>{5000, 5000, 5000}));

  SearchFixture counted(500);
  counted.view.setText(Field::Pages, "3");
  counted.run();
  EXPECT_EQ(counted.shell.pauses, (std::vector<int>{5000, 5000}));
}

TEST(SearchCommandTest, SendsTheExactUrlWithTheKeywordReadBeforeEveryPage) {
  SearchFixture f(250);
  f.view.setText(Field::Pages, "3");
  f.view.setText(Field::Keyword, codepage::utf8ToGbk("年度 报告"));
  f.shell.onPause = [&](int) { f.view.setText(Field::Keyword, "a/b"); };
  f.run();
  const std::string tail = "&channel=chunlei&web=1&app_id=250528&bdstoken=0123abcd&clienttype=0";
  EXPECT_EQ(f.http.urls, (std::vector<std::string>{
                             "http://sim:1/api/search?recursion=1&order=time&desc=1&showempty=0"
                             "&web=1&page=1&num=100&key=%E5%B9%B4%E5%BA%A6%20%E6%8A%A5%E5%91%8A" +
                                 tail,
                             "http://sim:1/api/search?recursion=1&order=time&desc=1&showempty=0"
                             "&web=1&page=2&num=100&key=%61%2F%62" +
                                 tail}));
}

TEST(SearchCommandTest, PagesBoxIsReadAnewBeforeEveryPage) {
  SearchFixture f(1000);
  f.view.setText(Field::Pages, "9");
  f.shell.onPause = [&](int) { f.view.setText(Field::Pages, "3"); };
  f.run();
  EXPECT_EQ(f.http.pagesAsked(), (std::vector<int>{1, 2}));
  EXPECT_EQ(f.view.rowCount(), 200);
}

TEST(SearchCommandTest, EmptyPagesBoxAsksForItAndFetchesNothing) {
  SearchFixture f(10);
  f.view.setText(Field::Status, "x");
  f.run();
  ASSERT_EQ(f.shell.boxes.size(), 1u);
  EXPECT_EQ(f.shell.boxes[0].message, codepage::utf8ToGbk("请填写页数"));
  EXPECT_EQ(f.shell.boxes[0].caption, codepage::utf8ToGbk("提示"));
  EXPECT_EQ(f.shell.boxes[0].style, kInformationBox);
  EXPECT_TRUE(f.shell.boxes[0].owned);
  EXPECT_TRUE(f.http.urls.empty());
  EXPECT_EQ(f.view.text(Field::Status), "x");
}

TEST(SearchCommandTest, SecondClickClearsEverythingAndSearchesFromPageOne) {
  SearchFixture f(150);
  f.view.setText(Field::Pages, "5");
  f.run();
  ASSERT_EQ(f.view.rowCount(), 150);
  f.state.newNames = {"renamed"};
  f.view.setCell(0, kStatusColumn, codepage::utf8ToGbk("成功"));
  f.http.urls.clear();
  f.shell.pauses.clear();
  int rowsDuringFirstPause = -1;
  f.shell.onPause = [&](int ms) {
    if (rowsDuringFirstPause < 0 && ms == 1000) {
      rowsDuringFirstPause = f.view.rowCount();
      EXPECT_TRUE(f.state.foundNames.empty() && f.state.foundPaths.empty());
      EXPECT_TRUE(f.state.newNames.empty());
      EXPECT_TRUE(f.http.urls.empty());
    }
  };
  f.run();
  EXPECT_EQ(rowsDuringFirstPause, 0);
  EXPECT_EQ(f.shell.pauses.front(), 1000);
  EXPECT_EQ(f.http.pagesAsked(), (std::vector<int>{1, 2}));
  EXPECT_EQ(f.view.rowCount(), 150);
  EXPECT_EQ(f.state.foundNames.size(), 150u);
  EXPECT_EQ(f.view.cell(0, kStatusColumn), kWaiting);
  EXPECT_TRUE(f.state.newNames.empty());
}

TEST(SearchCommandTest, StopEndsTheRunAfterTheCurrentPage) {
  SearchFixture f(1000);
  f.view.setText(Field::Pages, "0");
  f.shell.onPause = [&](int) { f.shell.stop = true; };
  f.run();
  EXPECT_EQ(f.http.pagesAsked(), (std::vector<int>{1}));
  EXPECT_EQ(f.view.rowCount(), 100);
  EXPECT_EQ(f.view.text(Field::Status), codepage::utf8ToGbk("查找已停止！"));
}

TEST(SearchCommandTest, WithoutSessionOpensLoginThenShortBootstrapOnly) {
  for (bool userLogsIn : {false, true}) {
    SearchFixture f(10);
    f.state.loggedIn = 0;
    f.view.setText(Field::Pages, "3");
    testing::ScriptedHttp http;
    http.answers = {"<title>x</title>initPrefetch('tok42', 'alice')",
                    "xei&web=1&app_id=777,s(n,r,a,c,o"};
    f.shell.onLoginWindow = [&](AppState& s) { s.loggedIn = userLogsIn ? 1 : 0; };
    CommandContext ctx{f.state, f.view, f.shell, http, f.hosts};
    searchCommand(ctx);

    EXPECT_EQ(f.shell.loginWindowsOpened, 1);
    EXPECT_EQ(f.view.rowCount(), 0);
    if (!userLogsIn) {
      EXPECT_TRUE(http.requests.empty());
      continue;
    }
    ASSERT_EQ(http.requests.size(), 2u);  // home page and prefetch script, no report, no search
    EXPECT_EQ(http.requests[0].url, homePageUrl(f.hosts));
    EXPECT_EQ(http.requests[1].url, prefetchScriptUrl(f.hosts));
    EXPECT_EQ(f.state.bdstoken, "tok42");
    EXPECT_EQ(f.state.appId, "777");
  }
}

TEST(SearchCommandTest, BrokenPagesAddNoRowsAndTheRunEnds) {
  SearchFixture f(0);
  // A run that would never end is stopped, and its status then tells.
  f.shell.onPause = [&](int) { f.shell.stop = f.shell.pauses.size() > 60; };
  testing::ScriptedHttp http;
  std::string full = testing::searchAnswer({{"/a/x.txt", "x.txt"}});
  http.answers = {"", "<html>500</html>", full.substr(0, full.size() / 2)};
  for (const char* pages : {"0", "4"}) {
    testing::ScriptedHttp broken = http;
    f.view.deleteAllRows();
    f.view.setText(Field::Pages, pages);
    CommandContext ctx{f.state, f.view, f.shell, broken, f.hosts};
    searchCommand(ctx);
    EXPECT_EQ(f.view.rowCount(), 0) << pages;
    EXPECT_EQ(broken.requests.size(), std::string(pages) == "0" ? 1u : 3u) << pages;
    EXPECT_EQ(f.view.text(Field::Status), kFinished);
  }
}

}  // namespace
}  // namespace netdisk
