#include "text/regex_matcher.h"

#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// The search command's pattern over its answers.
constexpr std::string_view kSearchPattern = R"re(path":"(.+?)","server_filename":"(.+?)")re";

TEST(RegexMatcher, DefaultsIgnoreCaseMultilineGlobalAndDotStopsAtLineBreaks) {
  RegexMatcher m;
  ASSERT_TRUE(m.execute("^b.", "B1\nb2\r\nb\nbx"));
  ASSERT_EQ(m.matchCount(), 3);
  EXPECT_EQ(m.matchText(1), "B1");
  EXPECT_EQ(m.matchText(2), "b2");
  EXPECT_EQ(m.matchText(3), "bx");  // "b" alone at a line end: "." takes no line break

  ASSERT_TRUE(m.execute("a.c", "a\rc a\nc abc"));
  ASSERT_EQ(m.matchCount(), 1);
  EXPECT_EQ(m.matchText(1), "abc");
}

TEST(RegexMatcher, OptionsWhenGiven) {
  RegexMatcher m;
  ASSERT_TRUE(m.execute("b", "ABab", true));
  EXPECT_EQ(m.matchCount(), 1);
  ASSERT_TRUE(m.execute("^b", "a\nb", std::nullopt, false));
  EXPECT_EQ(m.matchCount(), 0);
  ASSERT_TRUE(m.execute("b$", "ab\n", std::nullopt, false));  // "$" only at the very end
  EXPECT_EQ(m.matchCount(), 0);
  ASSERT_TRUE(m.execute("b", "bbb", std::nullopt, std::nullopt, false));
  EXPECT_EQ(m.matchCount(), 1);
}

TEST(RegexMatcher, NoMatchIsSuccessWithZeroMatches) {
  RegexMatcher m;
  EXPECT_TRUE(m.execute("x", "abc"));
  EXPECT_EQ(m.matchCount(), 0);
  EXPECT_EQ(m.subMatchCount(), 0);
  EXPECT_EQ(m.replace("y"), "abc");
}

TEST(RegexMatcher, InvalidPatternFails) {
  RegexMatcher m;
  EXPECT_EQ(m.pattern(), "");
  EXPECT_EQ(m.replace("x"), "");
  ASSERT_TRUE(m.execute("(a)", "a"));
  for (const char* bad : {"(", "a)", "[b", "a{2,1}", "(?<n>a)(?<n>b)", "\\"}) {
    EXPECT_FALSE(m.execute(bad, "a(b)")) << bad;
    EXPECT_EQ(m.pattern(), bad);
    EXPECT_EQ(m.matchCount(), 0);
    EXPECT_EQ(m.subMatchCount(), 0);
    EXPECT_EQ(m.matchText(1), "");
    EXPECT_EQ(m.subMatchText(1, 1), "");
    EXPECT_EQ(m.replace("x"), "");
  }
}

TEST(RegexMatcher, QuoteMarkerOnlyWhenAsked) {
  const Text pattern = "a" + gbk("#引号") + "b";
  RegexMatcher m;
  ASSERT_TRUE(m.execute(pattern, "a\"b", std::nullopt, std::nullopt, std::nullopt, true));
  EXPECT_EQ(m.matchCount(), 1);
  EXPECT_EQ(m.pattern(), "a\"b");
  ASSERT_TRUE(m.execute(pattern, "a\"b " + pattern));
  ASSERT_EQ(m.matchCount(), 1);
  EXPECT_EQ(m.matchText(1), pattern);
  EXPECT_EQ(m.pattern(), pattern);
  ASSERT_TRUE(m.execute(pattern, "a\"b", std::nullopt, std::nullopt, std::nullopt, false));
  EXPECT_EQ(m.matchCount(), 0);
}

TEST(RegexMatcher, MatchesAndGroupsAreOneBased) {
  RegexMatcher m;
  ASSERT_TRUE(m.execute("(a)|(b)", "ab"));
  ASSERT_EQ(m.matchCount(), 2);
  EXPECT_EQ(m.subMatchCount(), 2);
  EXPECT_EQ(m.subMatchText(1, 1), "a");
  EXPECT_EQ(m.subMatchText(1, 2), "");  // took no part in the match
  EXPECT_EQ(m.subMatchText(2, 2), "b");
  for (const auto& [match, group] : {std::pair{0, 1}, {3, 1}, {-1, 1}, {1, 0}, {1, 3}, {1, -1}})
    EXPECT_EQ(m.subMatchText(match, group), "") << match << "," << group;
  EXPECT_EQ(m.matchText(0), "");
  EXPECT_EQ(m.matchText(3), "");
}

TEST(RegexMatcher, ChineseCharactersAreWholeCharacters) {
  RegexMatcher m;
  ASSERT_TRUE(m.execute("^.$", gbk("中")));
  ASSERT_EQ(m.matchCount(), 1);
  EXPECT_EQ(m.matchText(1), gbk("中"));
  ASSERT_TRUE(m.execute("(.)(.)", gbk("中文a")));
  ASSERT_EQ(m.matchCount(), 1);
  EXPECT_EQ(m.subMatchText(1, 1), gbk("中"));
  EXPECT_EQ(m.subMatchText(1, 2), gbk("文"));
  ASSERT_TRUE(m.execute(gbk("文(.+?)件"), gbk("中文名称文件")));
  EXPECT_EQ(m.subMatchText(1, 1), gbk("名称文"));
}

TEST(RegexMatcher, PositionsAreByteOffsetsIntoTheLocalText) {
  RegexMatcher m;
  const Text subject = gbk("中文ab,c中d 中文c中d");
  ASSERT_TRUE(m.execute("c(.)d", subject));
  ASSERT_EQ(m.matchCount(), 2);
  int position = 99;
  EXPECT_EQ(m.matchText(1, &position), "c" + gbk("中") + "d");
  EXPECT_EQ(position, 7);
  EXPECT_EQ(m.subMatchText(1, 1, &position), gbk("中"));
  EXPECT_EQ(position, 8);
  EXPECT_EQ(m.subMatchText(2, 1, &position), gbk("中"));
  EXPECT_EQ(position, 17);
  EXPECT_EQ(subject.substr(17, 2), gbk("中"));
  position = 99;
  m.matchText(1);  // no position asked: nothing written
  EXPECT_EQ(position, 99);
  m.matchText(5, &position);
  EXPECT_EQ(position, -1);
}

TEST(RegexMatcher, ReplaceUsesScriptReplacementSyntax) {
  RegexMatcher m;
  ASSERT_TRUE(m.execute("(\\w)(\\d)?-", "a1-b-c"));
  EXPECT_EQ(m.replace("[$2$1]"), "[1a][b]c");
  EXPECT_EQ(m.replace("$&$&"), "a1-a1-b-b-c");
  EXPECT_EQ(m.replace("$$1"), "$1$1c");
  EXPECT_EQ(m.replace("<$`>"), "<><a1->c");
  EXPECT_EQ(m.replace("<$'>"), "<b-c><c>c");
  EXPECT_EQ(m.replace("$10$3$"), "a0$3$b0$3$c");  // no group 10: group 1 and a 0
  EXPECT_EQ(m.replace(), "c");
  EXPECT_EQ(m.replace(gbk("中")), gbk("中中c"));

  ASSERT_TRUE(m.execute("x*", "axb"));  // empty matches step one character on
  EXPECT_EQ(m.matchCount(), 4);
  EXPECT_EQ(m.replace("-"), "-a--b-");

  ASSERT_TRUE(m.execute("b", "abcb", std::nullopt, std::nullopt, false));
  EXPECT_EQ(m.replace("X"), "aXcb");
}

TEST(RegexMatcher, ScriptEscapesInPatterns) {
  RegexMatcher m;
  ASSERT_TRUE(m.execute("\\u0041\\x42", "zAB"));
  EXPECT_EQ(m.matchCount(), 1);
  ASSERT_TRUE(m.execute("(a)|\\1b", "b"));  // an unset back reference matches empty
  EXPECT_EQ(m.matchCount(), 1);
  ASSERT_TRUE(m.execute("a[^]b", "a\nb"));
  EXPECT_EQ(m.matchCount(), 1);
}

TEST(RegexMatcher, CopiesShareTheLastExecute) {
  RegexMatcher m;
  ASSERT_TRUE(m.execute("(b)", "abcb"));
  RegexMatcher copy(m);
  EXPECT_EQ(copy.matchCount(), 2);
  EXPECT_EQ(copy.subMatchText(2, 1), "b");
  EXPECT_EQ(copy.pattern(), "(b)");
  ASSERT_TRUE(m.execute("c", "c"));
  EXPECT_EQ(copy.matchCount(), 2);  // the copy keeps what it shared
  copy = m;
  EXPECT_EQ(copy.matchCount(), 1);
}

TEST(RegexMatcher, PositionsAfterManyCharactersAndAnInvalidCode) {
  // Past tens of thousands of characters, with and without a two-byte code that has no mapping
  // (it reads as one "?" but takes two bytes).
  Text prefix;
  for (int i = 0; i < 40000; ++i) prefix += gbk("中a");
  RegexMatcher m;
  int position = 0;
  for (const Text& middle : {Text(), Text("\x81\x20")}) {
    const Text subject = prefix + middle + "x" + gbk("中") + "x";
    ASSERT_TRUE(m.execute("x", subject));
    ASSERT_EQ(m.matchCount(), 2);
    m.matchText(1, &position);
    EXPECT_EQ(position, static_cast<int>(prefix.size() + middle.size()));
    m.matchText(2, &position);
    EXPECT_EQ(position, static_cast<int>(prefix.size() + middle.size() + 3));
  }
}

// Bytes that code page 936 reads on their own: 0xFF and a lead byte without a valid trail
// byte are "?" each, and the byte after such a lead byte is a character of its own.
TEST(RegexMatcher, InvalidGbkSubjectDoesNotBreakMatching) {
  RegexMatcher m;
  const Text subject =
      "a\xFF\x30"
      "b\x81\x22"
      "b\xFF";
  ASSERT_TRUE(m.execute("b.?", subject));
  ASSERT_EQ(m.matchCount(), 2);
  int position = 0;
  EXPECT_EQ(m.matchText(1, &position), "b?");
  EXPECT_EQ(position, 3);
  EXPECT_EQ(m.matchText(2, &position), "b?");
  EXPECT_EQ(position, 6);
  ASSERT_TRUE(m.execute("\"", subject));
  ASSERT_EQ(m.matchCount(), 1);
  EXPECT_EQ(m.matchText(1, &position), "\"");
  EXPECT_EQ(position, 5);
  ASSERT_TRUE(m.execute(".", "\x81"));
  EXPECT_EQ(m.matchCount(), 1);
}

// The euro sign is the single byte 0x80: one character to the pattern, one byte to the
// positions, and never taken together with the byte after it.
TEST(RegexMatcher, EuroSignIsOneByte) {
  RegexMatcher m;
  const Text subject = "a\x80\"b\x80\x80" + gbk("中") + "\x80";
  ASSERT_TRUE(m.execute(".", subject));
  ASSERT_EQ(m.matchCount(), 8);
  const Text characters[] = {"a", "\x80", "\"", "b", "\x80", "\x80", gbk("中"), "\x80"};
  const int positions[] = {0, 1, 2, 3, 4, 5, 6, 8};
  for (int i = 1; i <= 8; ++i) {
    int position = -9;
    EXPECT_EQ(m.matchText(i, &position), characters[i - 1]) << i;
    EXPECT_EQ(position, positions[i - 1]) << i;
  }

  ASSERT_TRUE(m.execute("(.)\"", subject));
  ASSERT_EQ(m.matchCount(), 1);
  int position = -9;
  EXPECT_EQ(m.subMatchText(1, 1, &position), "\x80");
  EXPECT_EQ(position, 1);

  ASSERT_TRUE(m.execute("\\u20AC", subject));
  EXPECT_EQ(m.matchCount(), 4);
  EXPECT_EQ(m.replace("E"), "aE\"bEE" + gbk("中") + "E");

  // A path and a name whose last character is the euro sign, right before the closing quote.
  ASSERT_TRUE(m.execute(kSearchPattern, gbk(R"({"path":"\\x€","server_filename":"x€"},)"
                                            R"({"path":"\\y","server_filename":"y"})")));
  ASSERT_EQ(m.matchCount(), 2);
  EXPECT_EQ(m.subMatchText(1, 1), "\\\\x\x80");
  EXPECT_EQ(m.subMatchText(1, 2), "x\x80");
  EXPECT_EQ(m.subMatchText(2, 2), "y");
}

// Compiled patterns are shared between executes with the same pattern and options: each
// option must take part, whatever ran before.
TEST(RegexMatcher, EveryOptionCountsForTheSamePattern) {
  const struct {
    std::optional<bool> caseSensitive, multiline;
    int matches;
  } cases[] = {
      {std::nullopt, std::nullopt, 2},  // "^b" after the line break, and "B" folded
      {false, true, 2},
      {true, true, 1},
      {false, false, 1},
      {true, false, 0},
  };
  RegexMatcher m;
  for (int round = 0; round < 2; ++round) {
    for (int k = 0; k < 5; ++k) {
      const auto& c = cases[round == 0 ? k : 4 - k];  // each compiled after every other one
      ASSERT_TRUE(m.execute("^b", "B\nb", c.caseSensitive, c.multiline));
      EXPECT_EQ(m.matchCount(), c.matches) << round << " " << k;
    }
  }
}

TEST(RegexMatcher, SearchPatternOverAnAnswer) {
  const Text answer = gbk(R"({"list":[{"path":"\\我的\\a.txt","server_filename":"a.txt","size":1},)"
                          R"({"PATH":"\\b \\c.txt","SERVER_FILENAME":"c.txt"}]})");
  RegexMatcher m;
  ASSERT_TRUE(m.execute(kSearchPattern, answer));
  ASSERT_EQ(m.matchCount(), 2);
  EXPECT_EQ(m.subMatchText(1, 1), gbk(R"(\\我的\\a.txt)"));
  EXPECT_EQ(m.subMatchText(1, 2), "a.txt");
  EXPECT_EQ(m.subMatchText(2, 1), R"(\\b \\c.txt)");
  EXPECT_EQ(m.subMatchText(2, 2), "c.txt");
}

TEST(RegexMatcher, FiftyThousandMatchesInFiveMebibytes) {
  Text subject;
  subject.reserve(5u << 20);
  const Text folder = gbk(R"(\\我的资源\\)");
  for (int i = 0; i < 50000; ++i) {
    const std::string n = std::to_string(i);
    subject += R"({"fs_id":)" + n + R"(,"path":")" + folder + "file_" + n +
               R"(.txt","server_filename":"file_)" + n + R"(.txt","size":1024,"isdir":0},)";
  }
  subject += std::string((5u << 20) - std::min<size_t>(subject.size(), 5u << 20), ' ');
  ASSERT_GE(subject.size(), 5u << 20);

  RegexMatcher m;
  ASSERT_TRUE(m.execute(kSearchPattern, subject));
  ASSERT_EQ(m.matchCount(), 50000);
  EXPECT_EQ(m.subMatchCount(), 2);
  EXPECT_EQ(m.subMatchText(1, 1), folder + "file_0.txt");
  int position = 0;
  EXPECT_EQ(m.subMatchText(50000, 2, &position), "file_49999.txt");
  EXPECT_EQ(subject.substr(static_cast<size_t>(position), 14), "file_49999.txt");
  EXPECT_EQ(subject.rfind("file_49999.txt"), static_cast<size_t>(position));
}

TEST(RegexMatcher, MatchingThatExceedsTheLimitsKeepsTheMatchesFoundSoFar) {
  // Each repetition of a capturing alternation needs backtracking memory; two million of them
  // exceed the JIT stack and the interpreter's heap limit, which ends the search.
  std::string subject = "xx";
  for (int i = 0; i < 1000000; ++i) subject += "ab";
  RegexMatcher m;
  ASSERT_TRUE(m.execute("x|(a|b)*", subject));
  EXPECT_EQ(m.matchCount(), 2);
  EXPECT_EQ(m.matchText(2), "x");
}

}  // namespace
}  // namespace netdisk
