#include "text/unicode_escape.h"

#include <gtest/gtest.h>

#include "text/codepage.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

TEST(DecodeUnicodeEscapes, Table) {
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"lower-case digits", R"(\u4e2d\u6587.txt)", gbk("中文.txt")},
      {"upper-case digits and U", R"(\u4E2D\U6587.txt)", gbk("中文.txt")},
      {"no escape", "plain.txt", "plain.txt"},
      {"ASCII escape", R"(a\u0041b)", "aAb"},
      {"space decodes to nothing", R"(a\u0020b)", "ab"},
      {"surrogate pair decodes to nothing", R"(\ud83d\ude00x.png)", "x.png"},
      {"two digits at the end are deleted", R"(ab\u12)", "ab"},
      {"non-hex digits are deleted", R"(\uZZZZx)", "x"},
      {"repeated sequence", R"(\u4e2d-\u4e2d)", gbk("中-中")},
      {"backslash on a trail byte is no escape", "\x81\\u0041", "\x81\\u0041"},
      // A decoded backslash forms a new sequence, which the later visit of that sequence
      // replaces too: every sequence is replaced everywhere in the working copy.
      {"replacement everywhere", R"(\u005cu0041 \u0041)", "A A"},
      {"cut-off escape after a decoded one", R"(\u0041\u)", "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUnicodeEscapes(c.input), c.expected) << c.name;
}

TEST(DecodeUnicodeEscapes, LongRunsOfRepeatedEscapes) {
  // Emoji (surrogate halves) decode to nothing; every escape is still visited in order.
  std::string emoji;
  std::string mixed;
  Text expected;
  for (int i = 0; i < 20000; ++i) {
    emoji += R"(\ud83d\ude00)";
    mixed += R"(\u4e2d\ud83d\ude00)";
    expected += gbk("中");
  }
  EXPECT_EQ(decodeUnicodeEscapes(emoji + ".png"), ".png");
  EXPECT_EQ(decodeUnicodeEscapes(mixed + " x"), expected + " x");
}

TEST(ConvertRadix, Table) {
  const struct {
    std::string digits;
    int from;
    int to;
    std::string expected;
    std::string convertedDigits;
  } cases[] = {
      {"FF", 16, 10, "255", "FF"},
      {"255", 10, 16, "FF", "255"},
      {"ff", 16, 10, "255", "FF"},
      {"0", 16, 10, "0", "0"},
      {"", 16, 10, "0", ""},
      {"0000", 16, 10, "0", "0000"},
      {"00ff", 16, 16, "00FF", "00FF"},
      {"ZZ", 36, 10, "1295", "ZZ"},
      {"1295", 10, 36, "ZZ", "1295"},
      {"101", 2, 10, "5", "101"},
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF", 16, 10, "340282366920938463463374607431768211455",
       "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {"340282366920938463463374607431768211456", 10, 16, "100000000000000000000000000000000",
       "340282366920938463463374607431768211456"},
      {gbk("ＦＦ"), 16, 10, "255", "FF"},
      {gbk("ａｂ１"), 16, 10, "2737", "AB1"},
      // Every full-width form U+FF01-U+FF5E becomes its ASCII character, the ideographic
      // space a space.
      {gbk("－１"), 10, 10, gbk("参数错误--1不是一个有效的十进制数！"), "-1"},
      {gbk("＋ｆ～　＄＠［］｛｝！"), 16, 10, gbk("参数错误-+F~ $@[]{}!不是一个有效的十六进制数！"),
       "+F~ $@[]{}!"},
      {gbk("１０￥"), 10, 10, gbk("参数错误-10￥不是一个有效的十进制数！"), gbk("10￥")},
      {"1G", 16, 10, gbk("参数错误-1G不是一个有效的十六进制数！"), "1G"},
      {"12", 2, 10, gbk("参数错误-12不是一个有效的二进制数！"), "12"},
      {"a!", 10, 16, gbk("参数错误-A!不是一个有效的十进制数！"), "A!"},
      {"!", 36, 10, gbk("参数错误-!不是一个有效的三十六进制数！"), "!"},
      {"!", 20, 10, gbk("参数错误-!不是一个有效的二十进制数！"), "!"},
      {gbk("中"), 16, 10, gbk("参数错误-中不是一个有效的十六进制数！"), gbk("中")},
      {"ff", 37, 10, gbk("参数错误-进制只能在2-36之间"), "ff"},
      {"ff", 16, 1, gbk("参数错误-进制只能在2-36之间"), "ff"},
  };
  for (const auto& c : cases) {
    Text digits = c.digits;
    EXPECT_EQ(convertRadix(digits, c.from, c.to), c.expected) << c.digits << " " << c.from;
    EXPECT_EQ(digits, c.convertedDigits) << c.digits << " " << c.from;
  }
}

TEST(CodePointToLocal, Table) {
  EXPECT_EQ(codePointToLocal(0x4E2D), gbk("中"));
  EXPECT_EQ(codePointToLocal(0x41), "A");
  EXPECT_EQ(codePointToLocal(0x10041), "A");  // only the low 16 bits count
  EXPECT_EQ(codePointToLocal(0x20), "");
  EXPECT_EQ(codePointToLocal(0), "");
  EXPECT_EQ(codePointToLocal(0xD83D), "");  // half of a surrogate pair has no GBK form
  EXPECT_EQ(codePointToLocal(-1), "");      // U+FFFF
}

TEST(HexToNumber, Table) {
  EXPECT_EQ(hexToNumber("FF"), 255);
  EXPECT_EQ(hexToNumber("ff"), 255);
  EXPECT_EQ(hexToNumber("4e2d"), 0x4E2D);
  EXPECT_EQ(hexToNumber(""), 0);
  EXPECT_EQ(hexToNumber("G"), -2);
  EXPECT_EQ(hexToNumber("1G"), 14);
  EXPECT_EQ(hexToNumber("7FFFFFFFFFFFFFFF"), 0x7FFFFFFFFFFFFFFF);
}

TEST(PercentUnescapeFallback, Table) {
  const struct {
    std::string input;
    std::string expected;
    int positions;  // positions examined, one pump each
  } cases[] = {
      {"%41%42", "AB", 2},
      {"a%41b", "aAb", 3},
      {"%u4e2dx", gbk("中x"), 2},
      {"%u4e2d", gbk("中"), 1},
      {"%uabcd", "%uabcd", 6},  // the decimal reading of "abcd" is 0: a literal "%"
      {"50%", "50%", 3},
      {"a%4", "a%4", 3},
      {"%2F", "/", 1},
      {gbk("中%41"), gbk("中A"), 3},
      {"", "", 0},
  };
  for (const auto& c : cases) {
    int pumps = 0;
    EXPECT_EQ(percentUnescapeFallback(c.input, [&] { ++pumps; }), c.expected) << c.input;
    EXPECT_EQ(pumps, c.positions) << c.input;
  }
}

TEST(ScriptUnescape, Table) {
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"escaped slashes", R"(\/a\/b.txt)", "/a/b.txt"},
      {"double backslash", R"(a\\b)", R"(a\b)"},
      {"percent escape", "%41.txt", "A.txt"},
      {"percent u escape", "%u4e2d", gbk("中")},
      {"other percent signs stay", "50%-%zz", "50%-%zz"},
      {"backslash u becomes percent u", R"(\/\u6211\u7684\/a.txt)", gbk("/我的/a.txt")},
      {"CR LF kept", "a\r\nb", "a\r\nb"},
      {"leading CR dropped", "\rab", "ab"},
      {"apostrophe survives", "it's", "it's"},
      {"right quotation mark becomes apostrophe", gbk("it’s"), "it's"},
      {"escape characters", R"(a\tb\"c\qd)", "a\tb\"cqd"},
      {"hex and octal escapes", R"(\x41\101)", "AA"},
      {"line continuation", "a\\\nb", "ab"},
      {"backslash before a protected CR LF", "a\\\r\nb", "a\r\nb"},
      {"Chinese text", gbk("我的资源/中文 文件.txt"), gbk("我的资源/中文 文件.txt")},
      {"empty", "", ""},
      // Not a valid literal body: the fallback decodes the prepared text instead, so the
      // escaped slash stays as it is while the percent escape is still decoded.
      {"raw line feed goes to the fallback", "\\/%41\nb", "\\/A\nb"},
      {"lone CR goes to the fallback", "a\rb%41", "a\rbA"},
      {"trailing backslash goes to the fallback", "it's%41\\", "it'sA\\"},
      {"bad hex escape goes to the fallback", R"(\xZ1%u4e2d)", gbk(R"(\xZ1中)")},
      // The euro sign is one byte 0x80, while the preparation and the restoration step over
      // it with the byte after it: that byte is neither prepared nor restored.
      {"euro sign", "\x80%41\x80" + gbk("中"),
       "\x80"
       "A\x80" +
           gbk("中")},
      {"euro sign hides an apostrophe: the fallback", "\x80'%41", "\x80'A"},
      {"euro sign hides right quotation marks", "\x80" + gbk("’’"), "\x80" + gbk("’’")},
  };
  for (const auto& c : cases) EXPECT_EQ(scriptUnescape(c.input), c.expected) << c.name;
}

// ASCII texts without line breaks are decoded byte by byte without the UTF-16 round trip; the
// quirks of the preparation, the two script stages and the restoration must stay the same.
TEST(ScriptUnescape, AsciiTextsKeepEveryStage) {
  const struct {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"escaped backslash before u: the u escape still decodes", R"(\\u4e2d)", gbk("中")},
      {"upper-case U converts when a lower-case one occurs", R"(\U4e2d\u6587)", gbk("中文")},
      {"upper-case U alone is an escaped U", R"(\U4e2d)", "U4e2d"},
      {"escaped percent still unescapes", R"(\%41)", "A"},
      {"hex escape after a percent", R"(%\x41)", "%A"},
      {"escaped hex digit completes a percent escape", R"(%4\e)", "N"},
      {"escaped hex digit completes a percent u escape", R"(\u4e2\d)", gbk("中")},
      {"percent before a u escape", R"(%\u4e2d)", "%" + gbk("中")},
      {"escaped apostrophes", R"(\'x\')", "'x'"},
      {"control escapes", R"(\b\f\v)", "\b\f\v"},
      {"short percent u stays", "%u4e2", "%u4e2"},
      {"braced u escape is no percent escape", R"(\u{41})", "%u{41}"},
      {"NUL units are left out", "a%00b%u0000c", "abc"},
      {"decoded right quotation mark becomes apostrophe", "it%u2019s", "it's"},
      {"line marker in the text becomes CR LF", "a{$}b", "a\r\nb"},
      {"decoded line marker becomes CR LF", "a%7B$%7Db", "a\r\nb"},
      {"surrogate pair is one question mark", "%ud83d%ude00!", "?!"},
      {"unit without a GBK form", "%uD800", "?"},
      {"two-byte character", "%u00b7", gbk("·")},
  };
  for (const auto& c : cases) EXPECT_EQ(scriptUnescape(c.input), c.expected) << c.name;
}

}  // namespace
}  // namespace netdisk
