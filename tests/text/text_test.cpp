/*
 * Checks the byte-level text helpers findText, replaceText, textBetween and replacePairs against
 * tables of named cases, some of them GBK text built from UTF-8 literals. Positions are 1-based
 * and -1 means not found, as the expected values show. Cases with lead bytes such as 0x81 check
 * two rules: a match never starts on the trail byte of a two-byte character, and case folding
 * leaves such bytes alone. Each row's name is streamed into its failure message, so a failing row
 * can be told apart from the rest of its table.
 */
#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>

#include "text/codepage.h"

namespace netdisk {
namespace {

// The functions under test take GBK bytes, so Chinese cases are written in UTF-8 and converted
// here. For example, in "文件名中文.txt" three two-byte characters come first, so "中文" starts at byte
// 7.
Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// Concatenates piece times times; a count of zero or less gives an empty string.
std::string repeat(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// A start of nullopt searches from the first byte; expected is the 1-based position of the match,
// or -1.
struct FindCase {
  const char* name;
  std::string text;
  std::string search;
  std::optional<int> start;
  bool ignoreCase;
  int expected;
};

// Starts below one act as one, even INT_MIN, and starts past the end give -1. An empty search
// gives 1 in a non-empty text when the start is within it, and -1 otherwise.
TEST(FindText, Table) {
  const FindCase cases[] = {
      {"first occurrence", "abcabc", "c", std::nullopt, false, 3},
      {"from a start position", "abcabc", "c", 4, false, 6},
      {"start at the occurrence", "abcabc", "c", 3, false, 3},
      {"start below one means one", "abc", "a", -5, false, 1},
      {"smallest start means one", "abc", "a", INT_MIN, false, 1},
      {"largest start is past the end", "abc", "a", INT_MAX, false, -1},
      {"start beyond the end", "abc", "a", 4, false, -1},
      {"absent", "abc", "d", std::nullopt, false, -1},
      {"search longer than the text", "ab", "abc", std::nullopt, false, -1},
      {"empty search in a text", "abc", "", 2, false, 1},
      {"empty search in an empty text", "", "", std::nullopt, false, -1},
      {"empty search past the end", "abc", "", 9, false, -1},
      {"exact case by default", "ABC", "b", std::nullopt, false, -1},
      {"ignore case", "ABC", "b", std::nullopt, true, 2},
      {"ignore case, upper-case search", "abc", "BC", std::nullopt, true, 2},
      {"partial match then match", "aaab", "aab", std::nullopt, false, 2},
      {"overlapping prefix", "abababc", "ababc", std::nullopt, false, 3},
      // A one-byte search never matches the second byte of a two-byte character.
      {"trail byte 0x5C alone", "\x81\x5C", "\x5C", std::nullopt, false, -1},
      {"0x5C after the character", "\x81\x5C\x5C", "\x5C", std::nullopt, false, 3},
      {"candidate on a trail byte, then a real one", "\x81\\u\\u", "\\u", std::nullopt, false, 4},
      // The start position is not moved to a character boundary: stepping begins there.
      {"start on a trail byte", "\x81\x5C\x5C", "\x5C", 2, false, 2},
      // Case folding never touches the bytes of a two-byte character.
      {"trail byte not folded", "\x81\x41", "\x81\x61", std::nullopt, true, -1},
      {"trail byte A is not a", "\x81\x41", "a", std::nullopt, true, -1},
      {"same two bytes match", "x\x81\x61", "\x81\x61", std::nullopt, true, 2},
      {"Chinese text", gbk("文件名中文.txt"), gbk("中文"), std::nullopt, false, 7},
      // Needles longer than 16 bytes take another search path; the same rules hold there.
      {"long needle, ignore case", "xxABCDEFGHIJKLMNOPQ\x81\x41", "abcdefghijklmnopq\x81\x41",
       std::nullopt, true, 3},
      {"long needle, trail byte not folded", "xxABCDEFGHIJKLMNOPQ\x81\x41",
       "abcdefghijklmnopq\x81\x61", std::nullopt, true, -1},
      {"long needle, never on a trail byte", "\x81\\abcdefghijklmnopq\\abcdefghijklmnopq",
       "\\abcdefghijklmnopq", std::nullopt, false, 20},
      // Texts of 17 bytes and more are scanned sixteen starts at a time; the same rules hold.
      {"long text, folded second letter",
       "\\x" + std::string(20, '-') + "\\U" + std::string(20, '-'), "\\u", std::nullopt, true, 23},
      {"long text, exact case", "\\U" + std::string(20, '-') + "\\u" + std::string(20, '-'), "\\u",
       std::nullopt, false, 23},
      {"long text, never on a trail byte", repeat("\x81\\u", 8) + "\\u" + std::string(16, '-'),
       "\\u", std::nullopt, false, 25},
  };
  // The name goes into the message because EXPECT_EQ alone would not show which row of the table
  // failed.
  for (const FindCase& c : cases)
    EXPECT_EQ(findText(c.text, c.search, c.start, c.ignoreCase), c.expected) << c.name;
}

// A replacement of nullopt deletes each match. A count of nullopt or below zero replaces all
// matches and 0 replaces none. When caseSensitive is false, ASCII case is ignored.
struct ReplaceCase {
  const char* name;
  std::string text;
  std::string find;
  std::optional<std::string> replacement;
  std::optional<int> start;
  std::optional<int> count;
  bool caseSensitive;
  std::string expected;
};

TEST(ReplaceText, Table) {
  // std::nullopt converts to either of the optional fields, so one name serves for replacement,
  // start and count.
  const auto none = std::nullopt;
  // Example "start and count": in "aaaaa", from byte 2 and at most 2 times, bytes 2 and 3 are
  // replaced, giving "axxaa". Inserted text is never searched again, so the three a's of "aaa"
  // become six.
  const ReplaceCase cases[] = {
      {"no rescan of inserted text", "aaa", "a", "aa", none, none, false, "aaaaaa"},
      {"no overlap", "aaaa", "aa", "b", none, none, false, "bb"},
      {"count 1", "aaaa", "aa", "b", none, 1, false, "baa"},
      {"count 0 changes nothing", "aaaa", "a", "b", none, 0, false, "aaaa"},
      {"negative count means all", "aaaa", "a", "b", none, -3, false, "bbbb"},
      {"count above the occurrences", "abab", "a", "x", none, 9, false, "xbxb"},
      {"ignores ASCII case by default", "Hello hello", "hello", "bye", none, none, false,
       "bye bye"},
      {"case-sensitive", "Hello hello", "hello", "bye", none, none, true, "Hello bye"},
      {"absent replacement deletes", "a-b-c", "-", none, none, none, false, "abc"},
      {"from a start position", "abab", "a", "x", 3, none, false, "abxb"},
      {"start and count", "aaaaa", "a", "x", 2, 2, false, "axxaa"},
      {"start beyond the end", "abc", "a", "x", 4, none, false, "abc"},
      {"start below one", "abc", "a", "x", -1, none, false, "xbc"},
      {"smallest start", "abc", "a", "x", INT_MIN, none, false, "xbc"},
      {"empty find", "abc", "", "x", none, none, false, "abc"},
      {"empty text", "", "a", "x", none, none, false, ""},
      {"two-byte character not folded", "\x81\x41", "\x81\x61", "x", none, none, false, "\x81\x41"},
      {"trail byte 0x5C left alone", "\x81\x5C", "\x5C", "/", none, none, false, "\x81\x5C"},
      {"0x5C after the character", "\x81\x5C\x5C", "\x5C", "/", none, none, false, "\x81\x5C/"},
      {"start on a trail byte steps from there", "\x81\x5C\x5C", "\x5C", "/", 2, none, false,
       "\x81//"},
      {"lone lead byte at the end", "ab\x81", "b", "x", none, none, false, "ax\x81"},
      {"Chinese text", gbk("新建文件夹(新建)"), gbk("新建"), gbk("旧"), none, none, false,
       gbk("旧文件夹(旧)")},
  };
  for (const ReplaceCase& c : cases) {
    // replaceText takes an optional view. An empty optional stays empty, and a value views the
    // row's own string, which outlives the call.
    std::optional<std::string_view> replacement;
    if (c.replacement) replacement = *c.replacement;
    EXPECT_EQ(replaceText(c.text, c.find, replacement, c.start, c.count, c.caseSensitive),
              c.expected)
        << c.name;
  }
}

// Each block is 50 a's and a b. The 21-byte needle matches the last 21 bytes of each block,
// leaving 30 a's and an X, so 31 bytes per block and 62000 in all.
TEST(ReplaceText, LongRepetitiveTextIsReplacedCompletely) {
  // Many near-matches ("aaa...ab" searched in runs of a) must neither be missed nor overlap.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += std::string(50, 'a') + "b";
  const Text out = replaceText(text, std::string(20, 'a') + "b", "X");
  EXPECT_EQ(out.size(), 2000u * 31u);
  EXPECT_EQ(out.substr(0, 31), std::string(30, 'a') + "X");
  // No b left proves that every one of the 2000 blocks was matched once.
  EXPECT_EQ(findText(out, "b"), -1);
}

struct BetweenCase {
  const char* name;
  std::string text;
  std::string startMarker;
  std::string endMarker;
  std::string expected;
};

// The markers are compared in exact case. The end marker is searched only after the whole start
// marker, so "ab" then "b" in "abc" finds nothing. A missing marker or an empty end marker gives
// an empty result, while an empty start marker reads from the first byte.
TEST(TextBetween, Table) {
  const BetweenCase cases[] = {
      {"first start, first end after it", "abc[12]def[34]", "[", "]", "12"},
      {"end marker absent", "id=7", "id=", ";", ""},
      {"end marker right after the start marker", "aab", "a", "a", ""},
      {"end marker never overlaps the start marker", "abc", "ab", "b", ""},
      {"exact case", "Key=5;", "Key=", ";", "5"},
      {"exact case, wrong case not found", "Key=5;", "key=", ";", ""},
      {"empty start marker", "abc;def", "", ";", "abc"},
      {"empty end marker", "abc;def", "a", "", ""},
      {"start marker absent", "abc;def", "x", ";", ""},
      {"start marker ends the text", "abc", "c", "a", ""},
      {"session token", "initPrefetch('0f3a', 'demo')", "initPrefetch('", "'", "0f3a"},
      {"Chinese value", gbk("<title>百度网盘-全部文件</title>"), "<title>", "</title>",
       gbk("百度网盘-全部文件")},
  };
  for (const BetweenCase& c : cases)
    EXPECT_EQ(textBetween(c.text, c.startMarker, c.endMarker), c.expected) << c.name;
}

TEST(ReplacePairs, AppliesPairsInOrderOnEachOthersOutput) {
  EXPECT_EQ(replacePairs("Hello hello", {{"hello", "bye"}}), "bye bye");
  EXPECT_EQ(replacePairs("Hello hello", {{"hello", "bye"}}, std::nullopt, std::nullopt, true),
            "Hello bye");
  // Each pair works on the previous pair's output: "ab" becomes "bb", then "cc".
  EXPECT_EQ(replacePairs("ab", {{"a", "b"}, {"b", "c"}}), "cc");
  // A pair with an empty find changes nothing and does not stop the later pairs.
  EXPECT_EQ(replacePairs("a-b_c", {{"-", ""}, {"", "x"}, {"_", "+"}}), "ab+c");
  // The path rewrite of the search: three backslashes first, then two.
  EXPECT_EQ(replacePairs(R"(\\\a\\b)", {{R"(\\\)", R"(\/\)"}, {R"(\\)", R"(\/)"}}), R"(\/\a\/b)");
}

TEST(ReplacePairs, CountAndStartApplyToEachPair) {
  // Count applies per pair: "aaaa" becomes "baaa", then the first remaining a becomes c, giving
  // "bcaa".
  EXPECT_EQ(replacePairs("aaaa", {{"a", "b"}, {"a", "c"}}, 1), "bcaa");
  EXPECT_EQ(replacePairs("aaaa", {{"a", "b"}}, std::nullopt, 3), "aabb");
  // A start of 0 acts as 1, so every byte is replaced.
  EXPECT_EQ(replacePairs("aaaa", {{"a", "b"}}, std::nullopt, 0), "bbbb");  // 0 means 1
  // With start 2, count 1 and exact case, the a at byte 3 becomes b ("aAbA"), then the A at byte 2
  // becomes c.
  EXPECT_EQ(replacePairs("aAaA", {{"a", "b"}, {"A", "c"}}, 1, 2, true), "acbA");
}

}  // namespace
}  // namespace netdisk
