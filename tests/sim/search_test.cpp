// The search interface: session checks, matching, paging, order and the answer's exact text.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>

#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

// Builds the search query the web client sends. The key is inserted as given, so callers pass it
// already percent-encoded, and apiQuery() appends the session values.
std::string searchTarget(const SimSession& s, const std::string& encodedKey, int page,
                         int num = 100) {
  return "/api/search?recursion=1&order=time&desc=1&showempty=0&web=1&page=" +
         std::to_string(page) + "&num=" + std::to_string(num) + "&key=" + encodedKey + s.apiQuery();
}

// Collects each list item's path in answer order; the body must be JSON with a "list" array.
std::vector<std::string> listedPaths(const std::string& body) {
  const nlohmann::json answer = nlohmann::json::parse(body);
  std::vector<std::string> paths;
  for (const auto& item : answer["list"]) {
    paths.push_back(item["path"].get<std::string>());
  }
  return paths;
}

// 250 matching names plus 5 unrelated ones (i = 0, 50, 100, 150, 200). Pages of 100 give 100, 100,
// 50, then none, with has_more 1, 1, 0, 0. The key "match" finds "Match", so matching ignores
// case.
TEST(SimSearch, PagesOf250MatchesAre100_100_50NewestFirst) {
  std::vector<std::string> data;
  for (int i = 0; i < 250; ++i) {
    char name[64];
    std::snprintf(name, sizeof(name), "/课程/第%03d讲 Match.txt", i);
    data.push_back(name);
    if (i % 50 == 0) data.push_back("/其他/unrelated " + std::to_string(i) + ".txt");
  }
  SimProcess sim = SimProcess::withFiles(data, {"--quiet"});
  const SimSession s = sim.login();

  std::vector<std::string> all;
  const std::vector<std::pair<size_t, int>> expected = {{100, 1}, {100, 1}, {50, 0}, {0, 0}};
  for (int page = 1; page <= 4; ++page) {
    const SimResponse r = sim.get(searchTarget(s, "match", page), s.cookie);
    ASSERT_EQ(r.status, 200);
    const auto answer = nlohmann::json::parse(r.body);
    EXPECT_EQ(answer["errno"], 0);
    EXPECT_EQ(answer["list"].size(), expected[page - 1].first) << "page " << page;
    EXPECT_EQ(answer["has_more"], expected[page - 1].second) << "page " << page;
    for (const auto& p : listedPaths(r.body)) all.push_back(p);
  }
  // The data lists the newest file first, so the pages give back its order.
  std::vector<std::string> matching;
  for (const auto& p : data) {
    if (p.find("Match") != std::string::npos) matching.push_back(p);
  }
  EXPECT_EQ(all, matching);

  // With 7 per page, page 3 starts at match index (3 − 1) × 7 = 14.
  const auto small = nlohmann::json::parse(sim.get(searchTarget(s, "match", 3, 7), s.cookie).body);
  EXPECT_EQ(small["list"][0]["path"], matching[14]);
}

// Each case lacks or spoils one session value: no cookie, a foreign BDUSS, a zero token, another
// app_id, no bdstoken, no app_id. All still answer HTTP 200 and report the failure as errno -6.
TEST(SimSearch, WrongOrMissingSessionValuesGiveErrnoMinus6) {
  SimProcess sim = SimProcess::withFiles({"/a.txt"}, {"--quiet"});
  const SimSession s = sim.login();
  const std::string ok = "&channel=chunlei&web=1&app_id=250528&bdstoken=" + s.bdstoken;
  const std::string start = "/api/search?page=1&num=100&key=a";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {start + ok, ""},
      {start + ok, "BDUSS=0123"},
      {start + "&app_id=250528&bdstoken=" + std::string(32, '0'), s.cookie},
      {start + "&app_id=250529&bdstoken=" + s.bdstoken, s.cookie},
      {start + "&bdstoken=" + s.bdstoken, s.cookie},
      {start + "&app_id=250528", s.cookie},
  };
  for (const auto& [target, cookie] : cases) {
    const SimResponse r = sim.get(target, cookie);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(nlohmann::json::parse(r.body)["errno"], -6) << target << " / " << cookie;
  }
  // The same suffix with the real cookie finds the file, so the failures above come from the
  // spoiled values alone.
  EXPECT_EQ(nlohmann::json::parse(sim.get(start + ok, s.cookie).body)["list"].size(), 1u);
}

// The key is percent-decoded as UTF-8 before matching, and case is ignored beyond ASCII, so Ä and
// ä match each other.
TEST(SimSearch, KeyIsDecodedUtf8MatchedWithoutRegardToCase) {
  SimProcess sim = SimProcess::withFiles(
      {"/d/ReadMe.TXT", "/d/readme.md", "/e/README", "/d/ÄBC.txt", "/d/äbc.doc",
       "/剧/第01集 示例.mp4", "/剧/第02集 示例.mp4", "/d/a+b.txt", "/d/a b.txt"},
      {"--quiet"});
  const SimSession s = sim.login();
  const std::vector<std::pair<std::string, size_t>> cases = {
      {"readme", 3},
      {"READme", 3},
      {"%C3%A4bc", 2},              // äbc
      {"%C3%84BC", 2},              // ÄBC
      {"%E7%AC%AC01%E9%9B%86", 1},  // 第01集
      {"%E7%A4%BA%E4%BE%8B", 2},    // 示例
      {"a%2Bb", 1},
      {"a+b", 1},  // '+' is a space in a query
      {"nothing", 0},
  };
  for (const auto& [key, count] : cases) {
    const SimResponse r = sim.get(searchTarget(s, key, 1), s.cookie);
    EXPECT_EQ(nlohmann::json::parse(r.body)["list"].size(), count) << key;
  }
  // An empty key is answered with errno 2 rather than a listing of everything.
  EXPECT_EQ(nlohmann::json::parse(sim.get(searchTarget(s, "", 1), s.cookie).body)["errno"], 2);
}

// With --fuzzy, 课程资料 also matches 课程-复习-资料, where its characters appear in order with others
// between. It does not match 资料课程, whose order differs, so the count is 2.
TEST(SimSearch, AFuzzySearchAlsoListsTheKeysCharactersInOrder) {
  SimProcess sim = SimProcess::withFiles(
      {"/d/课程资料.txt", "/d/课程-复习-资料.txt", "/d/资料课程.txt", "/d/РУССКИЙ kw.txt"},
      {"--quiet", "--fuzzy"});
  const SimSession s = sim.login();
  const auto count = [&](const std::string& key) {
    return nlohmann::json::parse(sim.get(searchTarget(s, key, 1), s.cookie).body)["list"].size();
  };
  EXPECT_EQ(count("%E8%AF%BE%E7%A8%8B%E8%B5%84%E6%96%99"), 2u);  // 课程资料: also 课程-复习-资料
  EXPECT_EQ(count("%D1%80%D1%83%D1%81%D1%81%D0%BA%D0%B8%D0%B9"), 1u);  // русский, any case
}

TEST(SimSearch, AnswerEscapesLikeTheServiceAndKeepsPathBesideName) {
  SimProcess sim = SimProcess::withFiles(
      {"/文档/引号\"名.txt", "/back\\slash/x\\y.txt", "/旅行/📷照片.jpg", "/课程资料/plain.txt"},
      {"--quiet"});
  const SimSession s = sim.login();
  const auto body = [&](const std::string& key) {
    return sim.get(searchTarget(s, key, 1), s.cookie).body;
  };
  const std::string quote = body("%E5%90%8D");
  EXPECT_NE(quote.find(R"("path":"\/\u6587\u6863\/\u5f15\u53f7\"\u540d.txt",)"
                       R"("server_filename":"\u5f15\u53f7\"\u540d.txt")"),
            std::string::npos)
      << quote;
  const std::string backslash = body("x%5Cy");
  EXPECT_NE(backslash.find(R"("path":"\/back\\slash\/x\\y.txt","server_filename":"x\\y.txt")"),
            std::string::npos)
      << backslash;
  const std::string emoji = body("%F0%9F%93%B7");
  EXPECT_NE(emoji.find(R"("server_filename":"\ud83d\udcf7\u7167\u7247.jpg")"), std::string::npos)
      << emoji;
  for (const std::string& text : {quote, backslash, emoji}) {
    for (const unsigned char c : text) EXPECT_LT(c, 0x80) << text;
  }
  // Parsed back, the escapes give the original names.
  EXPECT_EQ(listedPaths(backslash), std::vector<std::string>{"/back\\slash/x\\y.txt"});
  EXPECT_EQ(listedPaths(emoji), std::vector<std::string>{"/旅行/📷照片.jpg"});

  // Members in the service's order; a folder has no md5; the client's pattern finds each entry.
  const std::string folders = body("%E8%AF%BE%E7%A8%8B");  // 课程
  // ordered_json keeps members in the order they were sent, so the key list checks the
  // serialization order too.
  const auto folder = nlohmann::ordered_json::parse(folders)["list"][0];
  std::vector<std::string> keys;
  for (const auto& item : folder.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"category", "fs_id", "isdir", "local_ctime",
                                            "local_mtime", "path", "server_filename",
                                            "server_ctime", "server_mtime", "size"}));
  EXPECT_EQ(folder["isdir"], 1);
  const auto file = nlohmann::ordered_json::parse(body("plain"))["list"][0];
  keys.clear();
  for (const auto& item : file.items()) keys.push_back(item.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"category", "fs_id", "isdir", "local_ctime",
                                            "local_mtime", "md5", "path", "server_filename",
                                            "server_ctime", "server_mtime", "size"}));
  // Mirrors a lazy client pattern. It only works if server_filename directly follows path, and it
  // is matched against the escaped text, not the parsed names.
  const std::regex pattern(R"re(path":"(.+?)","server_filename":"(.+?)")re");
  const std::string both = body("%E7%85%A7");  // 照
  std::smatch m;
  ASSERT_TRUE(std::regex_search(both, m, pattern)) << both;
  EXPECT_EQ(m[1].str(), R"(\/\u65c5\u884c\/\ud83d\udcf7\u7167\u7247.jpg)");
  EXPECT_EQ(m[2].str(), R"(\ud83d\udcf7\u7167\u7247.jpg)");
}

// In the demo data, "集 示例", with the space encoded, finds exactly 40 episodes in number order. The
// course key finds at least three folders.
TEST(SimSearch, DemoAccountHasTheSharedKeywordFiles) {
  SimProcess sim({"--demo", "--quiet"});
  const SimSession s = sim.login();
  const auto episodes =
      nlohmann::json::parse(sim.get(searchTarget(s, "%E9%9B%86%20%E7%A4%BA%E4%BE%8B", 1), s.cookie)
                                .body)["list"];  // "集 示例"
  ASSERT_EQ(episodes.size(), 40u);
  EXPECT_EQ(episodes[0]["server_filename"], "第01集 示例.mp4");
  EXPECT_EQ(episodes[39]["server_filename"], "第40集 示例.mp4");
  const auto course = nlohmann::json::parse(
      sim.get(searchTarget(s, "%E8%AF%BE%E7%A8%8B%E8%B5%84%E6%96%99", 1), s.cookie).body)["list"];
  int folders = 0;
  for (const auto& item : course) folders += item["isdir"].get<int>();
  EXPECT_GE(folders, 3);
  EXPECT_GE(sim.state()["files"].size(), 250u);
}

// 2500 generated files are added to the demo data. The key file_00100 matches file_001000 to
// file_001009, and consecutive numbers land in consecutive folders. A second, temporary demo
// simulator supplies the count the generated files are added to.
TEST(SimSearch, GeneratedFilesSpreadOverFoldersAndAddToOtherData) {
  SimProcess sim({"--files", "2500", "--demo", "--quiet"});
  const SimSession s = sim.login();
  const auto found = nlohmann::json::parse(
      sim.get(searchTarget(s, "file_00100", 1), s.cookie).body)["list"];  // 1000..1009
  ASSERT_EQ(found.size(), 10u);
  EXPECT_EQ(found[0]["path"], "/批量/folder_001/file_001000 文档.txt");
  EXPECT_EQ(found[1]["path"], "/批量/folder_002/file_001001 文档.txt");
  EXPECT_EQ(sim.state()["files"].size(),
            2500u + SimProcess({"--demo", "--quiet"}).state()["files"].size());
}

}  // namespace
}  // namespace netdisk::testing
