// Listed paths and names against the files they stand for: a row is either the account's file
// byte for byte, or the batch commands refuse to send it. A row that passes that check with
// another path would rename or delete another file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "awkward_paths.h"
#include "batch/row_check.h"
#include "search/search_page.h"
#include "search_answer.h"
#include "text/codepage.h"

namespace netdisk::testing {
namespace {

// The one row that an answer listing `file` gives.
FoundFile listedRow(const AccountFile& file) {
  RegexMatcher matcher;
  const std::vector<FoundFile> found = readSearchPage(matcher, searchAnswer({file}));
  EXPECT_EQ(found.size(), 1u) << file.path;
  return found.empty() ? FoundFile{} : found[0];
}

TEST(ListedFieldsTest, AwkwardFilesAreListedExactly) {
  const std::vector<AccountFile> files = {
      // Each pair differs in one character that a slip of the unescape turns into the other.
      {"/f\xE2\x82\xAC'/x \xE6\x97\x85.txt", "x \xE6\x97\x85.txt"},             // /f€'/x 旅.txt
      {"/f\xE2\x82\xAC\xE2\x80\x99/x \xE6\x97\x85.txt", "x \xE6\x97\x85.txt"},  // /f€’/x 旅.txt
      {"/\xE2\x82\xAC\xE4\xBA\x84$}/a", "a"},            // /€亄$}/a: 亄 ends in "{"
      {"/\xE2\x82\xAC\xE5\x95\x8A\xEE\x87\x96/b", "b"},  // € 啊 U+E1D6: "’" across two characters
      {"/\xE2\x82\xAC/\xE2\x82\xAC'", "\xE2\x82\xAC'"},
      {"/\xE2\x82\xAC\xE2\x82\xAC%41/\xE2\x82\xAC\xE6\x97\x85 %u4e2d.txt",
       "\xE2\x82\xAC\xE6\x97\x85 %u4e2d.txt"},
      {"/''/'{$}'/\xE2\x80\x99'.txt", "\xE2\x80\x99'.txt"},
  };
  for (const AccountFile& file : files) {
    const FoundFile row = listedRow(file);
    EXPECT_EQ(codepage::gbkToUtf8(row.path), file.path);
    EXPECT_EQ(codepage::gbkToUtf8(row.name), file.name) << file.path;
    EXPECT_TRUE(rowIsSendable(row.name, row.path)) << file.path;
  }
}

// Non-ASCII arrives as UTF-8 instead of escapes: the euro sign is then the raw byte 0x80.
TEST(ListedFieldsTest, RawEuroSignsAreKept) {
  const std::string answer =
      "{\"path\":\"\\/f\xE2\x82\xAC'\\/\xE2\x82\xAC\xE6\x97\x85\xE2\x82\xAC\","
      "\"server_filename\":\"\xE2\x82\xAC\xE6\x97\x85\xE2\x82\xAC\"}";
  RegexMatcher matcher;
  const std::vector<FoundFile> found = readSearchPage(matcher, answer);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(codepage::gbkToUtf8(found[0].path),
            "/f\xE2\x82\xAC'/\xE2\x82\xAC\xE6\x97\x85\xE2\x82\xAC");
  EXPECT_EQ(codepage::gbkToUtf8(found[0].name), "\xE2\x82\xAC\xE6\x97\x85\xE2\x82\xAC");
}

// Random files made of awkward pieces, written as the service writes its answers: every row is
// the file itself, or (only for pieces GBK lacks or the pattern cuts at) refused.
TEST(ListedFieldsTest, RandomAwkwardFilesAreListedExactlyOrRefused) {
  std::mt19937 random(20240607);
  const auto next = [&](size_t n) { return static_cast<size_t>(random() % n); };
  int exactRows = 0;
  for (int i = 0; i < 20000; ++i) {
    bool exact = false;
    const AccountFile file = awkwardFile(next, exact);
    const FoundFile row = listedRow(file);
    const bool sendable = rowIsSendable(row.name, row.path);
    if (exact) {
      ASSERT_EQ(codepage::gbkToUtf8(row.path), file.path);
      ASSERT_EQ(codepage::gbkToUtf8(row.name), file.name) << file.path;
      ASSERT_TRUE(sendable) << file.path;
      ++exactRows;
    } else if (sendable) {
      ASSERT_EQ(row.path, codepage::utf8ToGbk(file.path)) << file.path;
    }
  }
  EXPECT_GT(exactRows, 5000);
}

}  // namespace
}  // namespace netdisk::testing
