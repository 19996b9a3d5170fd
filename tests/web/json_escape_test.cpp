#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "text/codepage.h"
#include "web/endpoints.h"

namespace netdisk {
namespace {

// The JSON string that a request body carries for `gbk`: escaped, then converted to UTF-8 as
// the body is, and parsed; nullopt when it is no single valid JSON string.
std::optional<std::string> sentString(std::string_view gbk) {
  const std::string json = "\"" + codepage::gbkToUtf8(jsonEscape(gbk)) + "\"";
  const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
  if (!parsed.is_string()) return std::nullopt;
  return parsed.get<std::string>();
}

TEST(JsonEscape, Table) {
  struct Case {
    const char* label;
    std::string gbk;
    std::string escaped;
  };
  const Case cases[] = {
      {"plain", "/a b/c.txt", "/a b/c.txt"},
      {"quote and backslash", "say \"hi\" \\", "say \\\"hi\\\" \\\\"},
      {"control bytes", "a\tb\x01", "a\\u0009b\\u0001"},
      {"Chinese", "\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
      {"trail byte 0x5C stays", "\xD6\x5C\"", "\xD6\x5C\\\""},  // 謀 and a quote
      {"euro then quote", "\x80\"x", "\x80\\\"x"},
      {"euro then backslash", "\x80\\", "\x80\\\\"},
      {"euro then Chinese", "\x80\xD6\xD0\"", "\x80\xD6\xD0\\\""},
      {"lead byte before a quote", "\xD6\"", "?\\\""},
      {"lead byte before a control byte", "\xD6\n", "?\\u000a"},
      {"lead byte at the end", "a\xD6", "a?"},
      {"0xFF before a backslash", "\xFF\\", "?\\\\"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonEscape(c.gbk), c.escaped) << c.label;
    EXPECT_EQ(sentString(c.gbk), codepage::gbkToUtf8(c.gbk)) << c.label;
  }
}

// Every text of up to four bytes from bytes that play a part (quote, backslash, a control
// byte, 0x7F, trail bytes, the euro sign, lead bytes, 0xFF) is sent as one JSON string that
// holds exactly what the UTF-8 conversion reads in the text: nothing can end the string early.
TEST(JsonEscape, EveryShortTextIsSentAsItself) {
  const std::string alphabet = "\"\\\n\x7F@A\x80\x81\xA1\xAF\xD6\xFE\xFF";
  std::string text;
  int checked = 0;
  const auto visit = [&](const auto& self, size_t length) -> void {
    if (length > 0) {
      ASSERT_EQ(sentString(text), codepage::gbkToUtf8(text)) << ::testing::PrintToString(text);
      ++checked;
    }
    if (length == 4) return;
    for (const char c : alphabet) {
      text.push_back(c);
      self(self, length + 1);
      text.pop_back();
    }
  };
  visit(visit, 0);
  EXPECT_EQ(checked, 13 + 13 * 13 + 13 * 13 * 13 + 13 * 13 * 13 * 13);
}

}  // namespace
}  // namespace netdisk
