/*
 * Tests that fileExists and wasRenamed settle a file's presence from the search API over scripted
 * HTTP answers. A yes or no comes only from a complete, error-free answer; a lost, cut-off,
 * refused or full-page answer gives nullopt. wasRenamed asks again up to lookupAttempts times,
 * pausing lookupPauseMs between tries, and a stop ends it after the first try.
 */
#include "batch/account_lookup.h"

#include <gtest/gtest.h>

#include "batch_fixture.h"

namespace netdisk {
namespace {

using testing::FakeBatch;

// Builds a search body with errno 0, one entry a path and has_more 0. Each slash is escaped as
// "\/", which JSON allows, and the name is the text after the last slash: "/d/a.txt" gives path
// "\/d\/a.txt" and server_filename "a.txt".
std::string searchAnswer(const std::vector<std::string>& paths) {
  std::string answer = R"({"errno":0,"list":[)";
  for (size_t i = 0; i < paths.size(); ++i) {
    if (i > 0) answer += ",";
    std::string escaped;
    for (char c : paths[i]) escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    const std::string name = paths[i].substr(paths[i].rfind('/') + 1);
    answer += R"({"path":")" + escaped + R"(","server_filename":")" + name + R"("})";
  }
  return answer + R"(],"has_more":0})";
}

TEST(AccountLookup, TellsPresenceOnlyFromACompleteAnswer) {
  std::vector<std::string> fullPage;
  // One hundred entries, none of them /d/a.txt: the expected nullopt shows such a page is not
  // taken as the whole answer, even with has_more 0.
  for (int i = 0; i < 100; ++i) fullPage.push_back("/d/other" + std::to_string(i) + "_a.txt");
  const struct {
    const char* label;
    std::string answer;
    std::optional<bool> exists;
  } cases[] = {
      {"listed", searchAnswer({"/d/x_a.txt", "/d/a.txt"}), true},
      {"not listed", searchAnswer({"/d/x_a.txt", "/e/a.txt"}), false},
      {"a full page without it", searchAnswer(fullPage), std::nullopt},
      {"cut off", searchAnswer({"/d/a.txt"}).substr(0, 40), std::nullopt},
      {"error", R"({"errno":-6,"list":[]})", std::nullopt},
      {"lost", "", std::nullopt},
  };
  // A fresh fake for each case. "not listed" holds a.txt in /e, and /d/x_a.txt only ends like it,
  // so the match is on the whole path.
  for (const auto& c : cases) {
    FakeBatch f;
    f.http.answers = {c.answer};
    EXPECT_EQ(fileExists(f.ctx, "/d/a.txt"), c.exists) << c.label;
    ASSERT_EQ(f.http.requests.size(), 1u);
    EXPECT_NE(f.http.requests[0].url.find("/api/search?"), std::string::npos);
    // The key parameter is expected with every byte, the dot too, percent-encoded and bounded by
    // "&" on both sides.
    EXPECT_NE(f.http.requests[0].url.find("&key=%61%2E%74%78%74&"), std::string::npos);
  }
}

TEST(AccountLookup, AsksAgainUntilAnAnswerIsComplete) {
  FakeBatch f;
  BatchSettings settings;
  settings.lookupAttempts = 3;
  // Lost, cut off, then the new path listed and the old one gone.
  f.http.answers = {"", R"({"errno":0,"list":[)", searchAnswer({"/d/Na.txt"}), searchAnswer({})};
  EXPECT_EQ(wasRenamed(f.ctx, "/d/a.txt", "Na.txt", settings), true);
  // Two pauses, one after each incomplete answer; a complete answer is not followed by a pause.
  EXPECT_EQ(f.shell.pauses, (std::vector<int>{settings.lookupPauseMs, settings.lookupPauseMs}));

  FakeBatch g;
  // Every answer is lost, so all three attempts are spent and the result stays unknown.
  g.http.fallback = "";
  EXPECT_EQ(wasRenamed(g.ctx, "/d/a.txt", "Na.txt", settings), std::nullopt);
  EXPECT_EQ(g.http.requests.size(), 3u);

  // A stop cuts every pause short: the lookup is not repeated back to back.
  FakeBatch h;
  // The stop is set before the call: one request is made, and no pause or repeat follows.
  h.shell.stop = true;
  EXPECT_EQ(wasRenamed(h.ctx, "/d/a.txt", "Na.txt", settings), std::nullopt);
  EXPECT_EQ(h.http.requests.size(), 1u);
  EXPECT_TRUE(h.shell.pauses.empty());
}

}  // namespace
}  // namespace netdisk
