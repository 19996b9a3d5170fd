#include "search/search_page.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "search_answer.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

using testing::AccountFile;
using testing::searchAnswer;

TEST(ReadSearchPageTest, ListsEveryFileAsTheAccountHoldsIt) {
  const std::vector<AccountFile> files = {
      {"/资料/年度报告.docx", "年度报告.docx"},
      {"/my docs/a b  c.txt", "a b  c.txt"},
      {"/x/archive.tar.gz.bak", "archive.tar.gz.bak"},
      {"/x/it's mine.txt", "it's mine.txt"},
      {"/x/100% done.txt", "100% done.txt"},
      {"/x/50%41off %u4e2d.txt", "50%41off %u4e2d.txt"},  // percent signs that look like escapes
      {"/一/二/三/深 层 目录/文件.v1.2.txt", "文件.v1.2.txt"},
      {"/root.txt", "root.txt"},
      {"/引用/他说‘你好’ {$} x.txt", "他说‘你好’ {$} x.txt"},  // texts the unescape rewrites
  };
  RegexMatcher matcher;
  const std::vector<FoundFile> found = readSearchPage(matcher, searchAnswer(files));
  ASSERT_EQ(found.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(found[i].name, codepage::utf8ToGbk(files[i].name)) << files[i].name;
    EXPECT_EQ(found[i].path, codepage::utf8ToGbk(files[i].path)) << files[i].path;
  }
}

TEST(ReadSearchPageTest, DecodesEscapesOfEitherCase) {
  const std::string answer =
      R"({"list":[{"path":"\/\u4E2D\/\u6587.TXT","server_filename":"\U6587.TXT"}]})";
  RegexMatcher matcher;
  const std::vector<FoundFile> found = readSearchPage(matcher, answer);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, codepage::utf8ToGbk("文.TXT"));
  EXPECT_EQ(found[0].path, codepage::utf8ToGbk("/中/文.TXT"));

  // Non-ASCII written as UTF-8 instead of escapes.
  const std::vector<FoundFile> raw =
      readSearchPage(matcher, R"({"path":"\/引\/‘x’.txt","server_filename":"‘x’.txt"})");
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0].name, codepage::utf8ToGbk("‘x’.txt"));
  EXPECT_EQ(raw[0].path, codepage::utf8ToGbk("/引/‘x’.txt"));
}

TEST(ReadSearchPageTest, NameOutsideGbkIsListedWithItsPath) {
  RegexMatcher matcher;
  const std::vector<FoundFile> found =
      readSearchPage(matcher, searchAnswer({{"/相册/smile😀.png", "smile😀.png"}, {"/b", "b"}}));
  ASSERT_EQ(found.size(), 2u);
  EXPECT_NE(found[0].name, codepage::utf8ToGbk("smile😀.png"));  // GBK cannot hold it
  EXPECT_EQ(found[0].path.rfind(codepage::utf8ToGbk("/相册/smile"), 0), 0u) << found[0].path;
  EXPECT_EQ(found[1].path, "/b");
}

TEST(ReadSearchPageTest, NameWithDoubleQuoteIsCutBeforeIt) {
  RegexMatcher matcher;
  const std::vector<FoundFile> found =
      readSearchPage(matcher, searchAnswer({{"/x/say \"hi\".txt", "say \"hi\".txt"}}));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].name, "say \\");  // the pattern's group ends at the first quote
  EXPECT_EQ(found[0].path, "/x/say \"hi\".txt");
}

TEST(ReadSearchPageTest, BrokenAnswersListOnlyWholeEntries) {
  const std::vector<AccountFile> files = {
      {"/a/one.txt", "one.txt"}, {"/a/two.txt", "two.txt"}, {"/a/three.txt", "three.txt"}};
  const std::string whole = searchAnswer(files);
  const size_t third = whole.find("three");
  struct Case {
    std::string answer;
    size_t rows;
  };
  const Case cases[] = {
      {"", 0},
      {"<html><body>502 Bad Gateway</body></html>", 0},
      {std::string("\x8F\xFF\x00\xE4\x22path\"", 10) + "\x81\x22,", 0},
      {whole.substr(0, third + 2), 2},                  // cut inside the path
      {whole.substr(0, whole.rfind("three") + 3), 2},   // cut inside the name
      {whole.substr(0, whole.rfind("three") + 9), 2},   // cut before the name's closing quote
      {whole.substr(0, whole.rfind("three") + 10), 3},  // the name is whole
  };
  for (const Case& c : cases) {
    RegexMatcher matcher;
    const std::vector<FoundFile> found = readSearchPage(matcher, c.answer);
    ASSERT_EQ(found.size(), c.rows) << c.answer;
    for (size_t i = 0; i < found.size(); ++i) {
      EXPECT_EQ(found[i].name, files[i].name);
      EXPECT_EQ(found[i].path, files[i].path);
    }
  }
}

TEST(PageCountOfTest, ReadsLeadingDigits) {
  struct Case {
    const char* text;
    int count;
  };
  const Case cases[] = {
      {"3", 3},
      {"0", 0},
      {"", 0},
      {"abc", 0},
      {"12页", 12},
      {"-2", -2},
      {"-", 0},
      {"--2", 0},
      {" 3", 0},
      {"007", 7},
      {"99999999999", INT_MAX},
      {"-99999999999", INT_MIN},
      {"2147483647", INT_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(pageCountOf(c.text), c.count) << c.text;
}

}  // namespace
}  // namespace netdisk
