/*
 * These tests check how the keyword is searched again to learn which listed paths still exist.
 * relistKeyword asks /api/search for pages of 100 and marks each listed path Present if a page
 * holds it, Gone if a short page ends the results without it, and Unknown when no complete answer
 * settles it. Refused or cut-off answers are asked again after relistPauseMs, up to lookupAttempts
 * tries. The number of pages has a bound set by how many files are listed, and a stop or an empty
 * keyword sends no request at all.
 */
#include "batch/keyword_relist.h"

#include <gtest/gtest.h>

#include "batch_fixture.h"
#include "gbk.h"
#include "search/search_answer.h"

namespace netdisk {
namespace {

using testing::AccountFile;
using testing::FakeBatch;
using testing::gbk;
using testing::searchAnswer;
using P = Presence;

// The name is everything after the last '/', so "/d/a3.txt" gives name "a3.txt".
AccountFile file(const std::string& path) { return {path, path.substr(path.rfind('/') + 1)}; }

// Calling numbered("a", 3) gives /d/a0.txt, /d/a1.txt and /d/a2.txt.
std::vector<AccountFile> numbered(const std::string& stem, int count) {
  std::vector<AccountFile> files;
  for (int i = 0; i < count; ++i) files.push_back(file("/d/" + stem + std::to_string(i) + ".txt"));
  return files;
}

// Matching is by full path: in the first case, "/e/a1.txt" on a short page does not keep
// "/d/a1.txt", which is marked Gone. The full page of 100 is at the bound for three listed files,
// so only a3 is known.
TEST(KeywordRelist, TellsFromTheKeywordsPagesWhichListedFilesAreLeft) {
  const BatchSettings settings;
  const std::vector<Text> listed = {"/d/a1.txt", gbk("/d/文件a.txt"), "/d/a3.txt"};
  std::vector<AccountFile> fullPage = numbered("other_a", 99);
  fullPage.push_back(file("/d/a3.txt"));
  const struct {
    const char* label;
    std::vector<std::string> answers;  // then every further answer is lost
    std::vector<Presence> expected;
    std::vector<int> pauses;
  } cases[] = {
      {"a short page ends the listing: what it lacks is gone",
       {searchAnswer({file("/d/文件a.txt"), file("/e/a1.txt")})},
       {P::Gone, P::Present, P::Gone},
       {}},
      {"refused and cut-off pages are asked again, paced as the search",
       {R"({"errno":-6,"request_id":1})", searchAnswer({file("/d/a1.txt")}).substr(0, 30),
        searchAnswer({file("/d/a1.txt")})},
       {P::Present, P::Gone, P::Gone},
       {settings.relistPauseMs, settings.relistPauseMs}},
      {"no complete answer at all: nothing is known",
       {},
       {P::Unknown, P::Unknown, P::Unknown},
       std::vector<int>(settings.lookupAttempts - 1, settings.relistPauseMs)},
      {"a full last page within the bound: an unseen file may lie beyond it",
       {searchAnswer(fullPage)},
       {P::Unknown, P::Unknown, P::Present},
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    FakeBatch f;
    f.http.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(relistKeyword(f.ctx, "a", listed, settings), c.expected);
    EXPECT_EQ(f.shell.pauses, c.pauses);
    // When no answer is queued, every attempt is lost, so lookupAttempts requests are made;
    // otherwise one request is made per queued answer.
    const size_t expectedRequests = c.answers.empty() ? settings.lookupAttempts : c.answers.size();
    ASSERT_EQ(f.http.requests.size(), expectedRequests);
    for (const auto& request : f.http.requests) {
      EXPECT_NE(request.url.find("/api/search?"), std::string::npos);
      // Retries ask page 1 again, and the key is sent percent-encoded, with 'a' as %61.
      EXPECT_NE(request.url.find("&page=1&num=100&key=%61&"), std::string::npos) << request.url;
    }
  }
}

// Of the 250 listed files, 230 remain: pages of 100, 100 and 30 are returned, and the short third
// page marks indexes 230 to 249 as Gone.
TEST(KeywordRelist, FetchesAtMostOnePageMoreThanTheListFills) {
  // 250 listed files: pages 1 to 3 at most, here ended by the short third page.
  std::vector<Text> listed;
  for (const AccountFile& f : numbered("a", 250)) listed.push_back(f.path);
  const std::vector<AccountFile> left = numbered("a", 230);  // the last 20 were deleted
  FakeBatch f;
  f.http.answers = {searchAnswer(std::vector<AccountFile>(left.begin(), left.begin() + 100)),
                    searchAnswer(std::vector<AccountFile>(left.begin() + 100, left.begin() + 200)),
                    searchAnswer(std::vector<AccountFile>(left.begin() + 200, left.end()))};
  const std::vector<Presence> presence = relistKeyword(f.ctx, "a", listed, {});
  for (size_t i = 0; i < listed.size(); ++i)
    EXPECT_EQ(presence[i], i < 230 ? P::Present : P::Gone) << i;
  ASSERT_EQ(f.http.requests.size(), 3u);
  for (int page = 1; page <= 3; ++page) {
    EXPECT_NE(f.http.requests[page - 1].url.find("&page=" + std::to_string(page) + "&"),
              std::string::npos);
  }

  // Every page full: the bound ends the listing and the unseen files stay unknown.
  FakeBatch g;
  // Every page is full of other names, so the search stops at the bound of three pages and no
  // listed path can be called Gone.
  g.http.fallback = searchAnswer(numbered("other_a", 100));
  const std::vector<Presence> unknown = relistKeyword(g.ctx, "a", listed, {});
  EXPECT_EQ(unknown, std::vector<Presence>(listed.size(), P::Unknown));
  EXPECT_EQ(g.http.requests.size(), 3u);
}

// Both calls return Unknown for the one path without touching HTTP: f because it is already
// stopped, g because its keyword is empty.
TEST(KeywordRelist, SendsNothingAfterAStopOrWithoutAKeyword) {
  FakeBatch f;
  f.shell.stop = true;
  EXPECT_EQ(relistKeyword(f.ctx, "a", {"/d/a.txt"}, {}), std::vector<Presence>{P::Unknown});
  FakeBatch g;
  EXPECT_EQ(relistKeyword(g.ctx, "", {"/d/a.txt"}, {}), std::vector<Presence>{P::Unknown});
  EXPECT_TRUE(f.http.requests.empty() && g.http.requests.empty());
}

}  // namespace
}  // namespace netdisk
