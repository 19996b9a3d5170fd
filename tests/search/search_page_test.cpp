// Search answers read into listed files: every row is the account's file byte for byte, or is
// refused before anything is sent; never another file.
#include "search/search_page.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "awkward_paths.h"
#include "listing/listed_file.h"
#include "search_answer.h"
#include "text/codepage.h"

namespace netdisk::testing {
namespace {

TEST(ReadSearchPage, ListsEveryFileAsTheAccountHoldsIt) {
  const std::vector<AccountFile> files = {
      {"/资料/年度报告.docx", "年度报告.docx"},
      {"/my docs/a b  c.txt", "a b  c.txt"},
      {"/x/it's mine.txt", "it's mine.txt"},
      {"/x/50%41off %u4e2d.txt", "50%41off %u4e2d.txt"},  // percent signs that look like escapes
      {"/引用/他说‘你好’ {$} x.txt", "他说‘你好’ {$} x.txt"},
      {"/dir\\x/KW z.txt", "KW z.txt"},  // a backslash in a folder: not a slash
      {"/dir\\/KW z.txt", "KW z.txt"},   // a backslash before the slash
      {"/q/say \"hi\".txt", "say \"hi\".txt"},
      {"/€/€'.txt", "€'.txt"},
      {"/Café/résumé.txt", "résumé.txt"},
      {"/謀[亄]|/謀\\.txt", "謀\\.txt"},  // GBK trail bytes \ [ ] { } | and a real backslash
  };
  for (const bool raw : {false, true}) {
    const std::vector<ListedEntry> found = readSearchPage(searchAnswer(files, raw));
    ASSERT_EQ(found.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(codepage::gbkToUtf8(found[i].name), files[i].name) << raw;
      EXPECT_EQ(codepage::gbkToUtf8(found[i].path), files[i].path) << raw;
      EXPECT_TRUE(found[i].exact);
      EXPECT_EQ(pathProblemOf(found[i].name, found[i].path, found[i].exact), PathProblem::None)
          << files[i].path;
    }
  }
}

TEST(ReadSearchPage, ANameGbkCannotHoldIsListedButNeverSendable) {
  const std::vector<ListedEntry> found =
      readSearchPage(searchAnswer({{"/相册/smile😀.png", "smile😀.png"}, {"/¥/b", "b"}}));
  ASSERT_EQ(found.size(), 2u);
  for (const ListedEntry& entry : found) EXPECT_FALSE(entry.exact) << entry.path;
  EXPECT_EQ(found[0].name, codepage::utf8ToGbk("smile?.png"));
}

TEST(ReadSearchPage, ABrokenAnswerListsNothing) {
  const std::string whole = searchAnswer({{"/a/b.txt", "b.txt"}, {"/a/c.txt", "c.txt"}});
  for (const std::string& body : {whole.substr(0, whole.size() / 2), std::string("garbage"),
                                  std::string(), std::string(R"({"errno":-6,"request_id":1})")}) {
    EXPECT_TRUE(readSearchPage(body).empty()) << body;
  }
}

// Random files made of awkward pieces, written as the service and as a raw UTF-8 answer write
// them: every row is the file itself, or (only for pieces GBK lacks) refused.
TEST(ReadSearchPage, RandomAwkwardFilesAreListedExactlyOrRefused) {
  std::mt19937 random(20240607);
  const auto next = [&](size_t n) { return static_cast<size_t>(random() % n); };
  int exactRows = 0;
  for (int i = 0; i < 20000; ++i) {
    bool exact = false;
    const AccountFile file = awkwardFile(next, exact);
    const std::vector<ListedEntry> rows = readSearchPage(searchAnswer({file}, i % 2 == 1));
    ASSERT_EQ(rows.size(), 1u) << file.path;
    const ListedEntry& row = rows[0];
    ASSERT_EQ(row.exact, exact) << file.path;
    if (exact) {
      ASSERT_EQ(codepage::gbkToUtf8(row.path), file.path);
      ASSERT_EQ(codepage::gbkToUtf8(row.name), file.name) << file.path;
      // A folder named "." or ".." makes a path that is not canonical: never sent.
      const bool dotSegment = ("/" + file.path + "/").find("/./") != std::string::npos ||
                              ("/" + file.path + "/").find("/../") != std::string::npos;
      ASSERT_EQ(pathProblemOf(row.name, row.path, row.exact),
                dotSegment ? PathProblem::NotCanonical : PathProblem::None)
          << file.path;
      ++exactRows;
    }
  }
  EXPECT_GT(exactRows, 5000);
}

}  // namespace
}  // namespace netdisk::testing
