#include "web/utf8_decoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace netdisk {
namespace {

TEST(DecodeUtf8Test, DecodesThreeByteSequencesAndTurnsSlashes) {
  struct Case {
    std::string answer;
    std::string text;
  };
  const Case cases[] = {
      {"", ""},
      {"a b/c\xE4\xB8\xAD", "a b\\c\xD6\xD0"},
      {"\\/", "\\\\"},           // JSON's escaped slash
      {"\xC3\xA9", "\xC3\xA9"},  // two-byte sequences are copied
      {"plain ASCII, no slashes!", "plain ASCII, no slashes!"},
      {"\xE2\x80\x99", "\xA1\xAF"},  // ’
      {"\xE2\x82\xAC", "\x80"},      // the euro sign: one byte in code page 936
      // The unit is taken from the bytes whatever they are, cut to 16 bits.
      {"\xE0\xB8\x81", "?"},          // U+0E01 (Thai) has no GBK form
      {"\xED\xA0\x80", "?"},          // a surrogate
      {"\xE0\x81\x81", "A"},          // overlong form of U+0041
      {"\xF0\x9F\x98\x80", "?\x80"},  // a four-byte sequence: three bytes, then one copied
      {"\xE0\x80\x80"
       "x",
       "x"},  // U+0000 gives nothing
      {"\xE4\x41\x41"
       "z",
       "\xA1\xA2z"},                   // bad continuation bytes still make a unit: U+3001
      {std::string("a\0b", 3), "ab"},  // a NUL byte is dropped
  };
  for (const Case& c : cases) EXPECT_EQ(decodeUtf8(c.answer), c.text) << c.answer;
}

TEST(DecodeUtf8Test, CutOffSequenceBecomesQuestionMark) {
  const std::string full = "{\"n\":\"\xE4\xB8\xAD\xE6\x96\x87\"}";
  const std::string decoded = "{\"n\":\"\xD6\xD0\xCE\xC4\"}";
  for (size_t cut = 0; cut <= full.size(); ++cut) {
    std::string expected;
    if (cut <= 6)
      expected = decoded.substr(0, cut);
    else if (cut < 9)
      expected = decoded.substr(0, 6) + "?";
    else if (cut == 9)
      expected = decoded.substr(0, 8);
    else if (cut < 12)
      expected = decoded.substr(0, 8) + "?";
    else
      expected = decoded.substr(0, cut - 2);
    // A heap buffer of exactly `cut` bytes, so that a read past the end shows under ASan.
    const std::vector<char> answer(full.begin(), full.begin() + static_cast<long>(cut));
    EXPECT_EQ(decodeUtf8(std::string_view(answer.data(), answer.size())), expected)
        << "cut at " << cut;
  }
}

TEST(DecodeUtf8Test, LongInputTakesBothFastAndSlowPaths) {
  // Runs of ASCII longer than the eight-byte steps, with work bytes at every offset.
  std::string answer;
  std::string expected;
  for (int i = 0; i < 40; ++i) {
    answer += std::string(i % 11, 'x') + "/" + std::string(i % 7, 'y') + "\xE4\xB8\xAD";
    expected += std::string(i % 11, 'x') + "\\" + std::string(i % 7, 'y') + "\xD6\xD0";
    if (i % 5 == 0) answer += '\0';
  }
  EXPECT_EQ(decodeUtf8(answer), expected);
}

}  // namespace
}  // namespace netdisk
