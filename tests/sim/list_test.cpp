// The folder listing: what a folder holds directly, by name, a page at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

// Builds a list request in ascending name order. `encodedDir` must already be percent-encoded,
// e.g. "%2Fd" for "/d", and the session's API query goes last.
std::string listTarget(const SimSession& s, const std::string& encodedDir, int page,
                       int num = 1000) {
  return "/api/list?order=name&desc=0&showempty=0&web=1&page=" + std::to_string(page) +
         "&num=" + std::to_string(num) + "&dir=" + encodedDir + s.apiQuery();
}

TEST(SimList, AFolderListsWhatItHoldsDirectlyByNameInPages) {
  // Files deeper than /d and outside it check that only direct children are listed: /d/sub should
  // appear as one folder entry and deep.txt not at all.
  std::vector<std::string> data = {"/d/sub/deep.txt", "/d2/other.txt", "/top.txt"};
  // Names count down from f1499 to f0000, so they are added in the reverse of name order and the
  // listing has to sort them; %04d zero-pads so text order matches number order.
  for (int i = 0; i < 1500; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "/d/f%04d.txt", 1499 - i);
    data.push_back(name);
  }
  SimProcess sim = SimProcess::withFiles(data, {"--quiet"});
  const SimSession s = sim.login();
  const auto page1 = nlohmann::json::parse(sim.get(listTarget(s, "%2Fd", 1), s.cookie).body);
  const auto page2 = nlohmann::json::parse(sim.get(listTarget(s, "%2Fd", 2), s.cookie).body);
  EXPECT_EQ(page1["errno"], 0);
  // 1501 entries at 1000 per page leave 501 for page 2.
  ASSERT_EQ(page1["list"].size(), 1000u);
  ASSERT_EQ(page2["list"].size(), 501u);  // 1500 files and the folder "sub"
  EXPECT_EQ(page1["list"][0]["path"], "/d/f0000.txt");
  EXPECT_EQ(page1["list"][0]["server_filename"], "f0000.txt");
  // Index 500 of page 2 is entry 1501, the last; "sub" sorts after every "f…" name.
  EXPECT_EQ(page2["list"][500]["path"], "/d/sub");
  EXPECT_EQ(page2["list"][500]["isdir"], 1);
  // The root, and an entry's fs_id as the search gives it.
  const auto root = nlohmann::json::parse(sim.get(listTarget(s, "%2F", 1), s.cookie).body);
  std::vector<std::string> paths;
  for (const auto& item : root["list"]) paths.push_back(item["path"]);
  // Folders that exist only through their files, /d and /d2, are listed at the root next to
  // /top.txt, and nothing deeper is.
  EXPECT_EQ(paths, (std::vector<std::string>{"/d", "/d2", "/top.txt"}));
}

TEST(SimList, NoSuchFolderIsErrnoMinus9AndASessionIsNeeded) {
  SimProcess sim = SimProcess::withFiles({"/d/a.txt"}, {"--quiet"});
  const SimSession s = sim.login();
  // A missing folder, a file's path, a name without a leading slash and an empty dir must each
  // answer -9.
  for (const char* dir : {"%2Fnone", "%2Fd%2Fa.txt", "d", ""}) {
    const auto answer = nlohmann::json::parse(sim.get(listTarget(s, dir, 1), s.cookie).body);
    EXPECT_EQ(answer["errno"], -9) << dir;
  }
  // The API query still carries the session values, so only the missing cookie makes the answer
  // -6.
  const auto anonymous = nlohmann::json::parse(sim.get(listTarget(s, "%2Fd", 1), "").body);
  EXPECT_EQ(anonymous["errno"], -6);
}

}  // namespace
}  // namespace netdisk::testing

namespace netdisk::testing {
namespace {

// The expected tree holds seven files under six folders, and d_00000 has four child folders,
// d_00001 to d_00004.
TEST(SimList, AGeneratedTreeIsFourWideAndTheSameEachTime) {
  const std::vector<std::string> expected = {"/树/d_00000/d_00001/d_00005/f_000006.txt",
                                             "/树/d_00000/d_00001/f_000002.txt",
                                             "/树/d_00000/d_00002/f_000003.txt",
                                             "/树/d_00000/d_00003/f_000004.txt",
                                             "/树/d_00000/d_00004/f_000005.txt",
                                             "/树/d_00000/f_000001.txt",
                                             "/树/d_00000/f_000007.txt"};
  // Two separate processes must give the same paths, so the tree can't depend on anything that
  // differs between runs.
  for (int run = 0; run < 2; ++run) {
    SimProcess sim({"--tree", "7:6", "--quiet"});
    EXPECT_EQ(sim.filePaths(), expected);
  }
}

}  // namespace
}  // namespace netdisk::testing

namespace netdisk::testing {
namespace {

TEST(SimList, AFolderListsInTheOrderAsked) {
  SimProcess sim =
      SimProcess::withFiles({"/o/b.txt", "/o/a.txt", "/o/c.txt", "/o/d/"}, {"--quiet"});
  const SimSession s = sim.login();
  // Returns one numeric field from each listed item, in the order the server gave.
  const auto values = [&](const std::string& order, int desc, const char* field) {
    const std::string target = "/api/list?order=" + order + "&desc=" + std::to_string(desc) +
                               "&showempty=0&web=1&page=1&num=1000&dir=%2Fo" + s.apiQuery();
    std::vector<long long> seen;
    const nlohmann::json answer = nlohmann::json::parse(sim.get(target, s.cookie).body);
    for (const auto& item : answer["list"]) seen.push_back(item[field].get<long long>());
    return seen;
  };
  // Each order name is paired with the field it sorts by: "time" sorts on server_mtime.
  for (const auto& [order, field] : {std::pair{"size", "size"}, {"time", "server_mtime"}}) {
    SCOPED_TRACE(order);
    std::vector<long long> up = values(order, 0, field);
    ASSERT_EQ(up.size(), 4u);
    EXPECT_TRUE(std::is_sorted(up.begin(), up.end()));
    std::vector<long long> down = values(order, 1, field);
    // Reversing the descending list must give the ascending one; values are compared, not items,
    // so ties cannot break this.
    std::reverse(down.begin(), down.end());
    EXPECT_EQ(down, up);
  }
}

}  // namespace
}  // namespace netdisk::testing

namespace netdisk::testing {
namespace {

// Files given one content key hold the same: equal md5 and size, whatever their names; a file
// without a key holds its own.
TEST(SimList, EqualContentsGiveEqualMd5) {
  // Text after the 0x1F byte is the content key; the path comes before it.
  SimProcess sim = SimProcess::withFiles({"/a/1.jpg\x1f"
                                          "photo",
                                          "/b/copy of 1.jpg\x1f"
                                          "photo",
                                          "/a/2.jpg\x1f"
                                          "other",
                                          "/a/3.jpg", "/a/4.jpg"},
                                         {"--quiet"});
  std::map<std::string, nlohmann::json> files;
  const nlohmann::json state = sim.state();
  for (const auto& file : state["files"]) files[file["path"]] = file;
  // Five distinct paths give five map entries; a clash or an extra entry would change the count.
  ASSERT_EQ(files.size(), 5u);
  EXPECT_EQ(files["/a/1.jpg"]["md5"], files["/b/copy of 1.jpg"]["md5"]);
  EXPECT_EQ(files["/a/1.jpg"]["size"], files["/b/copy of 1.jpg"]["size"]);
  std::set<std::string> md5s;
  for (const char* path : {"/a/1.jpg", "/a/2.jpg", "/a/3.jpg", "/a/4.jpg"})
    md5s.insert(files[path]["md5"].get<std::string>());
  // Two different keys and two files with no key must give four distinct md5 values.
  EXPECT_EQ(md5s.size(), 4u);
  // The same keys give the same md5 in another run.
  SimProcess again = SimProcess::withFiles({"/x.jpg\x1f"
                                            "photo"},
                                           {"--quiet"});
  const nlohmann::json other = again.state();
  // That run has one file, so element 0 is /x.jpg.
  EXPECT_EQ(other["files"][0]["md5"], files["/a/1.jpg"]["md5"]);
}

}  // namespace
}  // namespace netdisk::testing
