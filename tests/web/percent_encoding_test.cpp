#include "web/percent_encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace netdisk {
namespace {

// "a b/c" followed by 中 (GBK D6 D0, UTF-8 E4 B8 AD).
const std::string kSample = "a b/c\xD6\xD0";

TEST(PercentEncodeTest, FlagsChooseBytesAndSafeCharacters) {
  struct Case {
    std::string text;
    bool keepSafe;
    bool asUtf8;
    std::string encoded;
  };
  const Case cases[] = {
      {kSample, true, true, "a%20b%2Fc%E4%B8%AD"},
      {kSample, false, true, "%61%20%62%2F%63%E4%B8%AD"},
      {kSample, true, false, "a%20b%2Fc%D6%D0"},
      {kSample, false, false, "%61%20%62%2F%63%D6%D0"},
      {"1.5-2", true, false, "1.5-2"},
      {"x_y~z*", true, true, "x%5Fy%7Ez%2A"},
      {"AZaz09", true, false, "AZaz09"},
      {"\n\x01", true, true, "%0A%01"},
      {"\xFF\xFF", true, false, "%FF%FF"},
      {"\x80"
       "1",
       true, true, "%E2%82%AC1"},  // the euro sign of code page 936
      {"", true, true, ""},
      {"", false, false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(percentEncode(c.text, c.keepSafe, c.asUtf8), c.encoded)
        << c.text << " keepSafe=" << c.keepSafe << " asUtf8=" << c.asUtf8;
  EXPECT_EQ(percentEncode(kSample), "%61%20%62%2F%63%D6%D0");
}

TEST(PercentEncodeTest, LocalToUtf8ConvertsGbk) {
  EXPECT_EQ(localToUtf8(kSample), "a b/c\xE4\xB8\xAD");
  EXPECT_EQ(localToUtf8("\xA1\xAF"), "\xE2\x80\x99");  // ’
  EXPECT_EQ(localToUtf8(""), "");
}

TEST(EncodeSearchKeyTest, EscapesEveryUtf8Byte) {
  struct Case {
    std::string text;
    std::string encoded;
  };
  const Case cases[] = {
      {kSample, "%61%20%62%2F%63%E4%B8%AD"},
      {"\n", "%0A"},
      {"Az9", "%41%7A%39"},
      {"\x80", "%E2%82%AC"},  // the euro sign of code page 936
      {"", ""},
      // Input the conversion rejects gives the empty key.
      {"ab\xD6", ""},     // double-byte character cut off at the end
      {"\xFF\xFF", ""},   // no such GBK code
      {"a\x81\x20", ""},  // lead byte without a trail byte
  };
  for (const Case& c : cases) EXPECT_EQ(encodeSearchKey(c.text), c.encoded) << c.text;
  // A rejected input leaves nothing behind for the next key.
  EXPECT_EQ(encodeSearchKey("\xD6\xD0"
                            "x"),
            "%E4%B8%AD%78");
}

}  // namespace
}  // namespace netdisk
