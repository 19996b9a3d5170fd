#include "text/codepage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace netdisk::codepage {
namespace {

// "中文" in GBK and in UTF-8.
const std::string kZhongWenGbk = "\xD6\xD0\xCE\xC4";
const std::string kZhongWenUtf8 = "\xE4\xB8\xAD\xE6\x96\x87";

TEST(CodepageTest, UnitToGbkGivesOneOrTwoBytesOrNothing) {
  struct Case {
    char16_t unit;
    std::string gbk;  // empty: no GBK form
  };
  const Case cases[] = {
      {u'a', "a"},
      {0x0000, std::string(1, '\0')},
      {0x4E2D, "\xD6\xD0"},  // 中
      {0x3000, "\xA1\xA1"},  // ideographic space
      {0x2019, "\xA1\xAF"},  // right single quotation mark
      {0x20AC, "\x80"},      // euro sign: the single byte of code page 936
      {0x00E9, "\xA8\xA6"},  // é
      // The user-defined areas map onto the Private Use Area as Windows maps them.
      {0xE000, "\xAA\xA1"},
      {0xE233, "\xAF\xFE"},
      {0xE234, "\xF8\xA1"},
      {0xE4C5, "\xFE\xFE"},
      {0xE4C6, "\xA1\x40"},
      {0xE765, "\xA7\xA0"},
      {0xD800, ""},  // lone surrogates
      {0xDFFF, ""},
      {0xFFFD, ""},
      {0x0E01, ""},  // Thai: not in GBK
  };
  for (const Case& c : cases) {
    const GbkChar g = unitToGbk(c.unit);
    EXPECT_EQ(std::string(g.bytes, g.size), c.gbk) << "unit " << std::hex << int(c.unit);
  }
}

// Every unit with a GBK form comes back from gbkToUtf16 as itself, and its form is one
// character as characterSize steps: one byte below 0x80 and for the euro sign, else two.
TEST(CodepageTest, EveryMappableUnitRoundTrips) {
  int mapped = 0;
  for (unsigned u = 1; u < 0x10000; ++u) {
    const GbkChar g = unitToGbk(static_cast<char16_t>(u));
    if (g.size == 0) continue;
    ++mapped;
    ASSERT_EQ(g.size, u < 0x80 || u == 0x20AC ? 1 : 2) << std::hex << u;
    ASSERT_EQ(characterSize(std::string_view(g.bytes, g.size), 0), g.size) << std::hex << u;
    const std::u16string back = gbkToUtf16(std::string_view(g.bytes, g.size));
    ASSERT_EQ(back, std::u16string(1, static_cast<char16_t>(u))) << std::hex << u;
    ASSERT_EQ(gbkToUtf8(std::string_view(g.bytes, g.size)),
              utf16ToUtf8(std::u16string(1, static_cast<char16_t>(u))))
        << std::hex << u;
  }
  EXPECT_GT(mapped, 21000);  // GBK holds some 21 886 characters
}

// Characters as code page 936 reads them: one unit each, and characterSize gives the bytes of
// each, so that the units map back to byte offsets.
TEST(CodepageTest, GbkToUtf16GivesOneUnitPerCharacter) {
  struct Case {
    std::string gbk;
    std::u16string utf16;
    std::vector<size_t> sizes;  // characterSize at each character start
  };
  const Case cases[] = {
      {"", u"", {}},
      {"a" + kZhongWenGbk + "b", u"a中文b", {1, 2, 2, 1}},
      {"a\xD6", u"a?", {1, 1}},                         // lead byte that ends the text
      {"\xD6\x22x", u"?\"x", {1, 1, 1}},                // no trail byte: the quote stands alone
      {"\xD6\x7F\xD6\x40", u"?\x7F\u8AE4", {1, 1, 2}},  // 0x7F is no trail byte, 0x40 is
      {"\xD6\x5C", u"\u8B00", {2}},                     // a trail byte 0x5C (謀)
      {"\xFF\xFFz", u"??z", {1, 1, 1}},                 // 0xFF is no lead byte
      {"\x80\x41",
       u"\u20AC"
       u"A",
       {1, 1}},  // the euro sign is one byte
      {"\x80\x80\xD6\xD0", u"\u20AC\u20AC中", {1, 1, 2}},
      {"\x81\x20", u"? ", {1, 1}},
      {"\xA1\xAF", u"\u2019", {2}},  // ’
  };
  for (const Case& c : cases) {
    EXPECT_EQ(gbkToUtf16(c.gbk), c.utf16) << c.gbk;
    std::vector<size_t> sizes;
    for (size_t i = 0; i < c.gbk.size(); i += sizes.back())
      sizes.push_back(characterSize(c.gbk, i));
    EXPECT_EQ(sizes, c.sizes) << c.gbk;
    EXPECT_EQ(utf16ToUtf8(gbkToUtf16(c.gbk)), gbkToUtf8(c.gbk)) << c.gbk;
  }
}

// Runs of ASCII of every length between characters of two bytes (and now and then the euro
// sign's one byte), so that the block-wise paths meet a character at every offset of a block
// and hand over the tail.
TEST(CodepageTest, LongMixedTextsConvertBothWays) {
  std::string gbk;
  std::u16string utf16;
  for (int run = 0; run < 40; ++run) {
    gbk += std::string(static_cast<size_t>(run), 'a' + run % 26) + kZhongWenGbk +
           (run % 3 == 0 ? "\x80" : "");
    utf16 += std::u16string(static_cast<size_t>(run), u'a' + run % 26) + u"中文" +
             (run % 3 == 0 ? u"\u20AC" : u"");
    ASSERT_EQ(gbkToUtf16(gbk), utf16) << run;
    ASSERT_EQ(utf16ToGbk(utf16), gbk) << run;
    ASSERT_EQ(gbkToUtf16(gbk + "x\xD6"), utf16 + u"x?") << run;
    ASSERT_EQ(utf16ToGbk(utf16 + u"\u0E01x"), gbk + "?x") << run;
  }
}

TEST(CodepageTest, GbkToUtf8ReadsLikeWindows) {
  struct Case {
    std::string gbk;
    std::string utf8;
  };
  const Case cases[] = {
      {"", ""},
      {"a " + kZhongWenGbk, "a " + kZhongWenUtf8},
      {"\x80"
       "100",
       "\xE2\x82\xAC"
       "100"},                // the euro sign is one byte
      {"\xD6\x22x", "?\"x"},  // lead byte without a trail byte: "?", then the byte
      {"\xD6", "?"},
      {"\xFF"
       "a",
       "?a"},
  };
  for (const Case& c : cases) EXPECT_EQ(gbkToUtf8(c.gbk), c.utf8) << c.gbk;
}

TEST(CodepageTest, Utf8ToGbkSubstitutesQuestionMarks) {
  struct Case {
    std::string utf8;
    std::string gbk;
    bool lossless;
  };
  const Case cases[] = {
      {"", "", true},
      {"x/" + kZhongWenUtf8, "x/" + kZhongWenGbk, true},
      {"\xE2\x82\xAC", "\x80", true},  // euro
      {"a\xF0\x9F\x98\x80"
       "b",
       "a?b", false},                  // beyond the BMP: one "?"
      {"\xE0\xB8\x81", "?", false},    // Thai
      {"\xC3", "?", false},            // cut off
      {"\xE4\xB8", "?", false},        // cut off after two bytes
      {"\xC0\xAF", "??", false},       // overlong
      {"\xED\xA0\x80", "???", false},  // encoded surrogate
      {"\xFF"
       "a",
       "?a", false},
  };
  for (const Case& c : cases) {
    bool lossless = !c.lossless;
    EXPECT_EQ(utf8ToGbk(c.utf8, &lossless), c.gbk) << c.utf8;
    EXPECT_EQ(lossless, c.lossless) << c.utf8;
  }
}

TEST(CodepageTest, Utf16ToGbkSubstitutesQuestionMarks) {
  bool lossless = false;
  EXPECT_EQ(utf16ToGbk(u"a中文", &lossless), "a" + kZhongWenGbk);
  EXPECT_TRUE(lossless);
  EXPECT_EQ(utf16ToGbk(u"a\U0001F600b", &lossless), "a?b");
  EXPECT_FALSE(lossless);
  EXPECT_EQ(utf16ToGbk(std::u16string{u'a', 0xDC00, 0xD800, u'b'}, &lossless), "a??b");
  EXPECT_FALSE(lossless);
}

TEST(CodepageTest, Utf8AndUtf16ConvertBothWays) {
  const std::u16string text = u"a\u00E9\u4E2D\U0001F600\uFFFF";
  const std::string utf8 = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBF";
  EXPECT_EQ(utf16ToUtf8(text), utf8);
  EXPECT_EQ(utf8ToUtf16(utf8), text);
  // Lone surrogates and invalid bytes become U+FFFD.
  EXPECT_EQ(utf16ToUtf8(std::u16string{0xD800, u'x', 0xDC00}), "\xEF\xBF\xBDx\xEF\xBF\xBD");
  EXPECT_EQ(utf8ToUtf16("\x80x\xF4\x90\x80\x80"), u"\uFFFDx\uFFFD\uFFFD\uFFFD\uFFFD");
  EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98"), u"\uFFFD");
}

}  // namespace
}  // namespace netdisk::codepage

#if !defined(_WIN32)
#include <iconv.h>

// The checked-in table is the one glibc's iconv gives: every double-byte code reads as iconv
// reads it (the user-defined areas aside, which iconv leaves unmapped), and every unit goes back
// as iconv writes it. Names then convert identically wherever the program runs.
TEST(CodepageTest, TheTableIsTheCodePageGlibcGives) {
  iconv_t toUtf16 = iconv_open("UTF-16LE", "CP936");
  iconv_t fromUtf16 = iconv_open("CP936", "UTF-16LE");
  ASSERT_NE(toUtf16, reinterpret_cast<iconv_t>(-1));
  ASSERT_NE(fromUtf16, reinterpret_cast<iconv_t>(-1));
  const auto convert = [](iconv_t cd, std::string in) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char out[8];
    char* inPtr = in.data();
    char* outPtr = out;
    size_t inLeft = in.size(), outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || inLeft != 0)
      return std::string();
    return std::string(out, sizeof out - outLeft);
  };
  int differences = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail == 0x7F) continue;
      const std::string code{static_cast<char>(lead), static_cast<char>(trail)};
      const std::string utf16 = convert(toUtf16, code);
      const std::u16string ours = netdisk::codepage::gbkToUtf16(code);
      if (utf16.size() == 2) {
        const auto unit = static_cast<char16_t>(static_cast<unsigned char>(utf16[0]) |
                                                static_cast<unsigned char>(utf16[1]) << 8);
        differences += ours != std::u16string(1, unit);
      } else {
        // iconv has no mapping: ours is a user-defined unit, or "?" for the code unread.
        differences +=
            ours.size() != 1 || ((ours[0] < 0xE000 || ours[0] > 0xF8FF) && ours[0] != u'?');
      }
    }
  }
  for (unsigned unit = 0x80; unit < 0x10000; ++unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) continue;
    const std::string in{static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
    const std::string gbk = convert(fromUtf16, in);
    const netdisk::codepage::GbkChar ours =
        netdisk::codepage::unitToGbk(static_cast<char16_t>(unit));
    if (!gbk.empty())
      differences += std::string(ours.bytes, ours.size) != gbk;
    else
      differences += ours.size != 0 && (unit < 0xE000 || unit > 0xF8FF);
  }
  iconv_close(toUtf16);
  iconv_close(fromUtf16);
  EXPECT_EQ(differences, 0);
}
#endif
