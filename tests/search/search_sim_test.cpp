// The search command with the real HTTP client against netdisk-sim over loopback; what the
// simulator recorded (/__requests) and holds (/__state) is the reference.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "search/search_command.h"
#include "support/sim_client.h"
#include "web/percent_encoding.h"

namespace netdisk::testing {
namespace {

// Builds on SimClient, whose sim, state, login and ctx these helpers use; requests and state are
// read back from the running simulator.
struct SimSearch : SimClient {
  using SimClient::SimClient;

  SearchResult search(const std::string& keyword, int pages = 0) {
    return searchCommand(ctx, {codepage::utf8ToGbk(keyword), pages});
  }

  // The pages of the search requests the simulator received, in order.
  std::vector<int> pagesAsked() const {
    // The simulator's request log accumulates over the whole test, so two searches in one test
    // show both searches' pages in sequence.
    std::vector<int> pages;
    for (const auto& r : sim.requests()) {
      if (r["path"] != "/api/search") continue;
      const std::string target = r["target"];
      pages.push_back(std::stoi(target.substr(target.find("&page=") + 6)));
    }
    return pages;
  }

  // The listed rows as UTF-8: name and path.
  std::vector<std::pair<std::string, std::string>> rows() const {
    std::vector<std::pair<std::string, std::string>> out;
    // Rows are stored in GBK and converted here so they can be compared with the simulator's UTF-8
    // state.
    for (const ListedFile& row : state.listing.rows())
      out.emplace_back(codepage::gbkToUtf8(row.name), codepage::gbkToUtf8(row.path));
    return out;
  }

  // The simulator's files and folders, UTF-8 path to UTF-8 name.
  std::map<std::string, std::string> entries() const {
    std::map<std::string, std::string> all;
    const nlohmann::json now = sim.state();
    // Folders are included too, so a folder in the listing also counts as a real entry; the map is
    // keyed by path.
    for (const char* kind : {"files", "folders"})
      for (const auto& f : now[kind]) all[f["path"]] = f["name"];
    return all;
  }

  // Every row is an entry of the simulator byte for byte, listed once.
  void expectRowsAreRealEntries() const {
    // This checks only that each row is a real entry with the same name and appears once. How many
    // rows there should be is checked by the callers.
    const std::map<std::string, std::string> all = entries();
    std::set<std::string> seen;
    for (const auto& [name, path] : rows()) {
      const auto entry = all.find(path);
      ASSERT_NE(entry, all.end()) << "a row that is no file: " << path;
      EXPECT_EQ(name, entry->second) << path;
      EXPECT_TRUE(seen.insert(path).second) << "listed twice: " << path;
    }
  }
};

// snprintf writes into a 128-byte buffer, and %03d pads the index to three digits. Every 40th
// index adds a non-matching file under /其他, so 250 files bring 7 extra files (indices 0, 40 and so
// on up to 240).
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

TEST(SearchAgainstSim, FetchesThePagesAskedForAndEndsWithTheMatches) {
  struct Case {
    int files;
    int pages;
    std::vector<int> asked;
    SearchEnd end;
  };
  // 200 files fill exactly two pages, and the simulator reports has_more 0 on page 2, so no empty
  // third page is asked for.
  const Case cases[] = {
      {250, 3, {1, 2, 3}, SearchEnd::Done},
      {250, 2, {1, 2}, SearchEnd::PagesLeft},
      {200, 0, {1, 2}, SearchEnd::Done},  // has_more 0 on the second page: no third
      {0, 0, {1}, SearchEnd::Done},
  };
  for (const Case& c : cases) {
    SimSearch s(numberedFiles(c.files, "/课程/第%03d讲 年度报告.txt"), {"--quiet"});
    EXPECT_EQ(s.search("年度报告", c.pages).end, c.end) << c.files << ", " << c.pages;
    EXPECT_EQ(s.pagesAsked(), c.asked) << c.files << ", " << c.pages;
    EXPECT_EQ(s.state.listing.size(), std::min<size_t>(c.files, 100 * c.asked.size()));
    s.expectRowsAreRealEntries();
  }
}

// Only the last path lacks "k9", hence size - 1 rows. The two "/dir" paths differ only by a
// backslash versus a slash, so a row that confused them would fail the byte-for-byte check.
TEST(SearchAgainstSim, EveryRowEqualsItsFileByteForByte) {
  const std::vector<std::string> paths = {
      "/资料/年度 报告 k9.docx",
      "/a/b/c/深层/目录/k9.tar.gz.bak",
      "/x/Tom's k9 notes.txt",
      "/x/k9 %41 %u4e2d %E4%B8%AD.txt",
      "/x/Ｋ９全角 k9 ‘引号’.txt",
      "/x/{$} k9 {$}.txt",
      "/dir\\x/k9 z.txt",  // a backslash in a folder name; /dir/x/k9 z.txt is another file
      "/dir/x/k9 z.txt",
      "/q/say \"k9\".txt",
      "/f€'/k9 旅.txt",
      "/f€’/k9 旅.txt",
      "/謀[亄]|/k9.txt",
      "/Café/k9 résumé.txt",
      "/其他/不相关.txt",
  };
  SimSearch s(paths, {"--quiet"});
  EXPECT_EQ(s.search("k9").end, SearchEnd::Done);
  EXPECT_EQ(s.state.listing.size(), paths.size() - 1);
  s.expectRowsAreRealEntries();
  for (const ListedFile& row : s.state.listing.rows()) EXPECT_EQ(row.problem, PathProblem::None);
}

// The emoji cannot be held in GBK: its row shows '?' in its place and is marked LostCharacter,
// while the other row stays free of problems.
TEST(SearchAgainstSim, ANameOutsideGbkIsListedButNotSendable) {
  SimSearch s({"/相册/旅行📷照片.jpg", "/相册/旅行 日记.txt"}, {"--quiet"});
  s.search("旅行");
  ASSERT_EQ(s.state.listing.size(), 2u);
  EXPECT_EQ(s.state.listing.row(0).problem, PathProblem::LostCharacter);
  EXPECT_EQ(codepage::gbkToUtf8(s.state.listing.row(0).path), "/相册/旅行?照片.jpg");
  EXPECT_EQ(s.state.listing.row(1).problem, PathProblem::None);
}

// The second search starts again from page 1, giving the pages {1, 2, 1, 2}, and lists the same
// rows in the same order.
TEST(SearchAgainstSim, ASecondSearchListsTheSameFilesAgainFromPageOne) {
  SimSearch s(numberedFiles(150, "/课程/第%03d讲 资料.txt"), {"--quiet"});
  s.search("资料", 5);
  const auto first = s.rows();
  s.search("资料", 5);
  EXPECT_EQ(s.pagesAsked(), (std::vector<int>{1, 2, 1, 2}));
  EXPECT_EQ(s.rows(), first);
}

// With a 40% failure rate and a fixed seed, each fault kind must give either all 450 files or
// PageFailed, and never a row that is not a real file.
TEST(SearchAgainstSim, FaultsListOnlyRealFilesAndTheSearchEnds) {
  for (const char* kind : {"500", "drop", "garbage", "truncate"}) {
    SimSearch s(numberedFiles(450, "/批量/第%03d个 文件.txt"),
                {"--quiet", "--fail-rate", "0.4", "--fail-kind", kind, "--seed", "7"});
    const SearchResult result = s.search("文件");
    SCOPED_TRACE(kind);
    // A failed page is tried again: the search ends with every file, or says a page failed.
    if (result.end == SearchEnd::Done) {
      EXPECT_EQ(s.state.listing.size(), 450u);
    } else {
      EXPECT_EQ(result.end, SearchEnd::PageFailed);
    }
    // 450 files make 5 pages, each tried at most 4 times, so at most 20 search requests.
    EXPECT_LE(s.pagesAsked().size(), 5u * 4u);
    s.expectRowsAreRealEntries();
  }
}

TEST(SearchAgainstSim, AnExpiredLoginStopsTheSearchUntilANewLogin) {
  SimSearch s(numberedFiles(450, "/课程/第%03d讲 资料.txt"),
              {"--quiet", "--expire-session-after", "4"});
  const SearchResult result = s.search("资料");
  EXPECT_EQ(result.end, SearchEnd::LoginExpired);
  const size_t pages = s.pagesAsked().size();
  EXPECT_GE(pages, 2u);
  // Every page before the refused one added 100 rows; for example, 3 requests give 200 rows.
  EXPECT_EQ(s.state.listing.size(), 100 * (pages - 1));  // nothing after the refusal
  EXPECT_EQ(s.login.reasons.size(), 1u);

  // Once the login really logs in, a one-page search succeeds and reports PagesLeft. Its listing
  // holds only that page's 100 rows.
  s.login.onLogin = [&] {
    s.logIn();
    return true;
  };
  EXPECT_EQ(s.search("资料", 1).end, SearchEnd::PagesLeft);
  EXPECT_EQ(s.state.listing.size(), 100u);
}

}  // namespace
}  // namespace netdisk::testing
