/*
 * Tests the search command with in-memory HTTP fakes instead of a live service. PagedAccount
 * serves 100 numbered files per page, reading the page number from the URL, and can first return
 * scripted bodies, transport failures or login-page text. EndlessAccount always reports more
 * pages. SearchFixture wires an active session, fake pacer, prompts, login and progress, and a
 * PagedAccount into one CommandContext. Its run passes the keyword to searchCommand converted to
 * GBK. The tests check the pages requested, the SearchEnd, the listed rows, the pauses, retries,
 * login renewal, stopping and the GBK end text.
 */
#include "search/search_command.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "search_answer.h"
#include "support/fake_http.h"
#include "support/fake_ports.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

using testing::AccountFile;

// An account of `fileCount` matching files, answering each search page by its page number as
// the service does (has_more), or without has_more (`saysMore` false).
class PagedAccount : public HttpClient {
 public:
  // m_fileCount is the total number of matching files across all pages.
  explicit PagedAccount(int fileCount) : m_fileCount(fileCount) {}

  // Every URL is recorded, including non-search requests such as login bootstrap fetches, so
  // urls.size() counts all requests while pagesAsked keeps only the search pages.
  HttpAnswer get(const std::string& url) override {
    urls.push_back(url);
    // A run that would never end fails the test instead of hanging it.
    if (urls.size() > 300) throw std::runtime_error("the search does not end");
    // Script entries are used up front to back, one per request. An empty string is a transport
    // failure with status 0, "page" falls through to the generated page for this URL, and any
    // other text is returned verbatim with status 200.
    if (!script.empty()) {
      const std::string body = script.front();
      script.erase(script.begin());
      if (body.empty()) return {0, {}, HttpFailure::Transport};
      if (body != "page") return {200, body, HttpFailure::None};
    }
    // stoi reads the digits after "&page=" and stops at the following '&'.
    const int page = std::stoi(url.substr(url.find("&page=") + 6));
    std::vector<AccountFile> files;
    // Example: with 250 files, page 2 lists files 100 to 199, page 3 lists 200 to 249, and any
    // later page lists nothing.
    for (int i = (page - 1) * 100; i < m_fileCount && i < page * 100; ++i)
      files.push_back(
          {"/docs/file" + std::to_string(i) + ".txt", "file" + std::to_string(i) + ".txt"});
    std::string body = testing::searchAnswer(files);
    // "1" while files remain beyond this page. With 250 files, page 2 gives 200 < 250, so "1", and
    // page 3 gives 300, so "0". With 200 files, page 2 already gives "0".
    const std::string more = page * 100 < m_fileCount ? "1" : "0";
    // The 12 characters "has_more":0 are replaced either with the real flag or with an unrelated
    // key, so in the saysMore false case the answer carries no has_more at all.
    body.replace(body.find("\"has_more\":0"), 12, saysMore ? "\"has_more\":" + more : "\"x\":0");
    return {200, body, HttpFailure::None};
  }
  // Method and body are ignored, so a POST also uses up a script entry and is recorded in urls.
  HttpAnswer send(const std::string& url, std::string_view, std::string_view) override {
    return get(url);
  }

  std::vector<int> pagesAsked() const {
    std::vector<int> pages;
    for (const std::string& url : urls)
      if (url.find("&page=") != std::string::npos)
        pages.push_back(std::stoi(url.substr(url.find("&page=") + 6)));
    return pages;
  }

  std::vector<std::string> urls;
  std::vector<std::string> script;  // answers before the account's ("page": the account's)
  bool saysMore = true;

 private:
  int m_fileCount;
};

struct SearchFixture {
  // The session is active with fixed values, so no login is needed; SendsTheExactUrlOfEveryPage
  // expects these values in the URL tail.
  explicit SearchFixture(int fileCount) : http(fileCount) {
    state.session = Session::Active;
    state.sessionValues.appId = "250528";
    state.sessionValues.bdstoken = "0123abcd";
  }
  SearchResult run(int pages = 0, const std::string& keyword = "file") {
    // pages 0 means no page limit: the cases below then run until the service has no more.
    return searchCommand(ctx, {codepage::utf8ToGbk(keyword), pages});
  }

  AppState state;
  testing::FakePacer pacer;
  testing::FakePrompts prompts;
  testing::FakeLogin login;
  testing::RecordingProgress progress;
  PagedAccount http;
  ServiceHosts hosts{"http://sim:1", "http://sim:1"};
  CommandContext ctx{state, pacer, prompts, login, progress, http, hosts};
};

struct PagingCase {
  int files;
  int pages;
  bool saysMore;
  std::vector<int> pagesAsked;
  SearchEnd end;
};

// {250, 2} stops while has_more is still 1, which gives PagesLeft. {150, 5} gets has_more 0 on
// page 2 and ends Done before its limit. Without has_more, 300 files fill three full pages, so an
// empty page 4 is needed to end the search, while with 250 files the 50-row page 3 ends it.
TEST(SearchCommand, FetchesThePagesAskedForUntilTheServiceHasNoMore) {
  const PagingCase cases[] = {
      {250, 3, true, {1, 2, 3}, SearchEnd::Done},
      {250, 2, true, {1, 2}, SearchEnd::PagesLeft},
      {250, 1, true, {1}, SearchEnd::PagesLeft},
      {150, 5, true, {1, 2}, SearchEnd::Done},
      {300, 0, true, {1, 2, 3}, SearchEnd::Done},
      {0, 0, true, {1}, SearchEnd::Done},
      {300, 10000, true, {1, 2, 3}, SearchEnd::Done},
      // Without has_more a short page is the last, and a page with nothing new ends it.
      {300, 0, false, {1, 2, 3, 4}, SearchEnd::Done},
      {250, 0, false, {1, 2, 3}, SearchEnd::Done},
  };
  for (const PagingCase& c : cases)
    for (const PaceMode mode : {PaceMode::Service, PaceMode::Careful}) {
      SearchFixture f(c.files);
      f.state.paceMode = mode;
      f.http.saysMore = c.saysMore;
      const SearchResult result = f.run(c.pages);
      EXPECT_EQ(f.http.pagesAsked(), c.pagesAsked) << c.files << " files, " << c.pages;
      EXPECT_EQ(result.end, c.end) << c.files << " files, " << c.pages;
      // Example: 250 files over two pages asked gives min(250, 200) = 200 rows, in file order.
      const size_t rows = std::min<size_t>(c.files, 100 * c.pagesAsked.size());
      ASSERT_EQ(f.state.listing.size(), rows);
      for (size_t r = 0; r < rows; ++r) {
        const ListedFile& row = f.state.listing.row(r);
        EXPECT_EQ(row.name, "file" + std::to_string(r) + ".txt");
        EXPECT_EQ(row.path, "/docs/" + row.name);
      }
      // At the careful pace five seconds between pages, none after the last; at the service's,
      // none (nothing here limits the requests).
      const size_t pauses = mode == PaceMode::Careful ? c.pagesAsked.size() - 1 : 0;
      EXPECT_EQ(f.pacer.pauses, std::vector<int>(pauses, 5000));
      EXPECT_EQ(f.progress.lastCounts.done, rows);
    }
}

// A page limit of 2147483647 must still end at the last page: 0 files take one request and 300
// files take three; the bound of four allows one request more.
TEST(SearchCommand, AHugePageCountStillEndsWithTheMatches) {
  for (const int files : {0, 300}) {
    SearchFixture f(files);
    f.run(2147483647);
    EXPECT_LE(f.http.urls.size(), 4u) << files;
    EXPECT_EQ(f.state.listing.size(), static_cast<size_t>(files));
  }
}

// An account whose search never ends: every page brings 1 000 new files and says more follow.
class EndlessAccount : public HttpClient {
 public:
  // Each call counts one page. The page label between "&page=" and "&num" prefixes every name, so
  // names such as "7_42" never repeat across pages.
  HttpAnswer get(const std::string& url) override {
    ++pages;
    const std::string page =
        url.substr(url.find("&page=") + 6, url.find("&num") - url.find("&page=") - 6);
    std::string body = R"({"errno":0,"has_more":1,"list":[)";
    for (int i = 0; i < 1000; ++i) {
      if (i > 0) body += ',';
      const std::string name = page + "_" + std::to_string(i);
      body += R"({"path":"/e/)" + name + R"(","server_filename":")" + name + R"(","isdir":0})";
    }
    return {200, body + "]}", HttpFailure::None};
  }
  HttpAnswer send(const std::string& url, std::string_view, std::string_view) override {
    return get(url);
  }
  int pages = 0;
};

// The search must end on its own bound with PageLimit after exactly 1000 pages, holding
// kMostSearchRows rows. The end text, converted from GBK, must mention the limit.
TEST(SearchCommand, ASearchThatNeverEndsStopsAtItsBoundAndSaysSo) {
  AppState state;
  state.session = Session::Active;
  testing::FakePacer pacer;
  testing::FakePrompts prompts;
  testing::FakeLogin login;
  testing::RecordingProgress progress;
  EndlessAccount http;
  ServiceHosts hosts{"http://sim:1", "http://sim:1"};
  CommandContext ctx{state, pacer, prompts, login, progress, http, hosts};
  const SearchResult result = searchCommand(ctx, {"e", 0});
  EXPECT_EQ(result.end, SearchEnd::PageLimit);
  EXPECT_EQ(state.listing.size(), kMostSearchRows);
  EXPECT_EQ(http.pages, 1000);
  EXPECT_NE(codepage::gbkToUtf8(searchEndText(result, state.listing.size())).find("查找上限"),
            std::string::npos);
}

// Of the four entries, the one with byte 0xFF in its name and the one whose fs_id 1e999 lies
// beyond double range are both skipped. The rows around them keep their order, and malformed
// counts both, as the end text reports.
TEST(SearchCommand, AnEntryThatCannotBeReadIsLeftOutAndCounted) {
  SearchFixture f(0);
  // The second entry's name is not UTF-8: the whole answer does not parse as JSON.
  f.http.script = {
      "{\"errno\":0,\"has_more\":0,\"list\":["
      "{\"path\":\"/a/KW 1\",\"server_filename\":\"KW 1\",\"isdir\":0},"
      "{\"path\":\"/a/KW \xFF\",\"server_filename\":\"KW \xFF\",\"isdir\":0},"
      "{\"path\":\"/a/KW 3\",\"server_filename\":\"KW 3\",\"fs_id\":1e999},"
      "{\"path\":\"/a/KW 4\",\"server_filename\":\"KW 4\",\"isdir\":0}]}"};
  const SearchResult result = f.run(0, "KW");
  EXPECT_EQ(result.end, SearchEnd::Done);
  ASSERT_EQ(f.state.listing.size(), 2u);
  EXPECT_EQ(f.state.listing.row(0).path, "/a/KW 1");
  EXPECT_EQ(f.state.listing.row(1).path, "/a/KW 4");
  EXPECT_EQ(result.malformed, 2u);
  EXPECT_EQ(codepage::gbkToUtf8(searchEndText(result, 2)),
            "查找完毕！共 2 个（2 个条目无法读取，已略过）");
}

// 150 files take two requests that differ only in the page number. The keyword, passed in GBK, is
// sent as percent-encoded UTF-8 with the space as %20, followed by the session's app id and
// bdstoken.
TEST(SearchCommand, SendsTheExactUrlOfEveryPage) {
  SearchFixture f(150);
  f.run(0, "年度 报告");
  const std::string tail = "&channel=chunlei&web=1&app_id=250528&bdstoken=0123abcd&clienttype=0";
  const std::string head =
      "http://sim:1/api/search?recursion=1&order=time&desc=1&showempty=0&web=1&page=";
  const std::string key = "&num=100&key=%E5%B9%B4%E5%BA%A6%20%E6%8A%A5%E5%91%8A";
  EXPECT_EQ(f.http.urls,
            (std::vector<std::string>{head + "1" + key + tail, head + "2" + key + tail}));
}

TEST(SearchCommand, AFailedPageIsTriedAgainAfterAWait) {
  SearchFixture f(150);
  // Page 1 is generated, then page 2 meets a transport failure and an unparseable body, then the
  // script is empty and page 2 is generated.
  f.http.script = {"page", "", "garbage"};  // page 2 fails twice, then comes
  const SearchResult result = f.run();
  EXPECT_EQ(result.end, SearchEnd::Done);
  EXPECT_EQ(f.http.pagesAsked(), (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(f.state.listing.size(), 150u);
  EXPECT_EQ(f.pacer.pauses, (std::vector<int>{8000, 16000}));  // 10 s doubling, -20 %
}

// With 350 files, the two served pages are followed by four failing tries of page 3; the fifth
// scripted failure is never used. The 200 rows already listed are kept and the end text names page
// 3.
TEST(SearchCommand, APageThatKeepsFailingEndsTheSearchAndKeepsTheRowsSoFar) {
  SearchFixture f(350);
  f.http.script = {"page", "page", "", "", "", "", ""};
  const SearchResult result = f.run();
  EXPECT_EQ(result.end, SearchEnd::PageFailed);
  EXPECT_EQ(result.pagesFetched, 2);
  EXPECT_EQ(f.state.listing.size(), 200u);
  EXPECT_EQ(f.http.urls.size(), 6u);  // two pages, then four tries of the third
  EXPECT_EQ(searchEndText(result, 200), codepage::utf8ToGbk("第 3 页未能取得，已列出的结果保留"));

  SearchFixture refused(350);
  // An errno answer is not retried: one request, PageFailed and the service's error number.
  refused.http.script = {R"({"errno":2,"request_id":1})"};
  const SearchResult refusal = refused.run();
  EXPECT_EQ(refusal.end, SearchEnd::PageFailed);
  EXPECT_EQ(refusal.errorNumber, 2);
  EXPECT_EQ(refused.http.urls.size(), 1u);
}

// Page 2 first answers errno -6. The next two bodies feed the session setup after the login, the
// first carrying token tok2. Page 2 is then fetched again with the new bdstoken, and the search
// goes on to page 3 and all 250 rows.
TEST(SearchCommand, AnExpiredLoginIsRenewedAndTheSamePageFetchedAgain) {
  SearchFixture f(250);
  f.http.script = {"page", R"({"errno":-6})", "initPrefetch('tok2', 'u')",
                   "ei&web=1&app_id=250528,s(n,r,a,c,o"};
  f.login.onLogin = [] { return true; };
  const SearchResult result = f.run();
  EXPECT_EQ(result.end, SearchEnd::Done);
  EXPECT_EQ(f.state.listing.size(), 250u);
  EXPECT_EQ(f.http.urls.back().find("bdstoken=tok2") != std::string::npos, true);
  EXPECT_EQ(f.http.pagesAsked().back(), 3);

  // When no renewal follows the refusal, the search ends at once with LoginExpired. The 100 rows
  // of page 1 are kept and the listing is marked incomplete.
  SearchFixture gone(250);
  gone.http.script = {"page", R"({"errno":-6})"};
  EXPECT_EQ(gone.run().end, SearchEnd::LoginExpired);
  EXPECT_EQ(gone.http.urls.size(), 2u);  // nothing after the refusal
  EXPECT_EQ(gone.state.listing.size(), 100u);
  EXPECT_TRUE(gone.state.listing.incomplete());
}

// The stop is requested when the first page's rows are added, so page 2 is never asked for under
// either pace. A search that runs to its end leaves the listing complete.
TEST(SearchCommand, AStopEndsTheRunAfterTheCurrentPage) {
  for (const PaceMode mode : {PaceMode::Service, PaceMode::Careful}) {
    SearchFixture f(1000);
    f.state.paceMode = mode;
    f.progress.onRowsAdded = [&] { f.pacer.stop = true; };
    EXPECT_EQ(f.run().end, SearchEnd::Stopped);
    EXPECT_EQ(f.http.pagesAsked(), (std::vector<int>{1}));
    EXPECT_EQ(f.state.listing.size(), 100u);
    EXPECT_TRUE(f.state.listing.incomplete());  // what acts on it says so
  }
  SearchFixture whole(150);
  EXPECT_EQ(whole.run().end, SearchEnd::Done);
  EXPECT_FALSE(whole.state.listing.incomplete());
}

// At the careful pace a new search waits a second, the list already cleared; at the service's
// it begins at once.
TEST(SearchCommand, ASecondSearchClearsTheListingAndBeginsAfterASecond) {
  SearchFixture f(150);
  f.state.paceMode = PaceMode::Careful;
  f.run();
  f.state.listing.select(0, false);
  f.pacer.pauses.clear();
  // 99 is a sentinel: if the 1000 ms pause never happens, the check below fails.
  size_t rowsDuringFirstPause = 99;
  f.pacer.onPause = [&](int ms) {
    if (ms == 1000) rowsDuringFirstPause = f.state.listing.size();
  };
  f.run();
  EXPECT_EQ(rowsDuringFirstPause, 0u);
  EXPECT_EQ(f.pacer.pauses.front(), 1000);
  EXPECT_EQ(f.state.listing.size(), 150u);
  EXPECT_TRUE(f.state.listing.row(0).selected);
  // clears counts one listing clear per search, two after two runs and three after the third.
  EXPECT_EQ(f.progress.clears, 2);
  f.state.paceMode = PaceMode::Service;
  f.pacer.pauses.clear();
  f.run();
  EXPECT_TRUE(f.pacer.pauses.empty());
  EXPECT_EQ(f.progress.clears, 3);
}

// With no session, the login is requested exactly once. If it is declined, no request is sent and
// the end is NotLoggedIn. If it is accepted, the scripted bodies feed the session setup, which
// takes bdstoken tok42 from the first, and then the 10 files are listed.
TEST(SearchCommand, WithoutASessionLogsInFirstThenSearches) {
  for (bool userLogsIn : {false, true}) {
    SearchFixture f(10);
    f.state.session = Session::None;
    f.login.onLogin = [&] { return userLogsIn; };
    f.http.script = {"initPrefetch('tok42', 'alice')", "xei&web=1&app_id=777,s(n,r,a,c,o",
                     R"({"errno":0})"};
    const SearchResult result = f.run();
    EXPECT_EQ(f.login.reasons.size(), 1u);
    if (!userLogsIn) {
      EXPECT_EQ(result.end, SearchEnd::NotLoggedIn);
      EXPECT_TRUE(f.http.urls.empty());
      continue;
    }
    EXPECT_EQ(result.end, SearchEnd::Done);
    EXPECT_EQ(f.state.sessionValues.bdstoken, "tok42");
    EXPECT_EQ(f.state.listing.size(), 10u);
  }
}

}  // namespace
}  // namespace netdisk
