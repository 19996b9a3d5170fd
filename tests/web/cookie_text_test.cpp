/*
 * Tests readCookieText, which takes pasted text and turns it into Set-Cookie values tied to the
 * given web URL, or into an error message. The text may be a Cookie request header, with or
 * without its "Cookie:" prefix, or a Netscape cookie file. Each case gives either the values
 * expected, in order, or a fragment the error must contain.
 */
#include "web/cookie_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace netdisk {
namespace {

const std::string kWeb = "https://pan.example";

// One pasted text and its expected outcome; a non-empty error fragment also demands that no
// cookies come back.
struct Case {
  const char* name;
  std::string text;
  std::vector<std::string> values;  // the Set-Cookie values read, in order
  const char* error;                // a part of the error; empty when cookies are read
};

TEST(CookieTextTest, ReadsAFileOrAHeaderAndRefusesAnythingElse) {
  const std::string file =
      "# Netscape HTTP Cookie File\n"
      "\n"
      "#HttpOnly_.pan.example\tTRUE\t/\tTRUE\t4102444800\tBDUSS\tabc\n"
      "pan.example\tFALSE\t/\tFALSE\t0\tSTOKEN\txyz\r\n";
  // Header pairs become "name=value; Path=/" on kWeb, with spaces and a trailing semicolon dropped
  // and only the first "=" splitting name from value. The error cases cover a file line of fewer
  // than seven fields, reported by its line number, and a file whose only cookie has the expiry
  // 1000. They also cover a text of 300 KiB, which is refused for its length.
  const std::vector<Case> cases = {
      {"a Cookie header pasted with its line end",
       "Cookie: BDUSS=abc; STOKEN=xyz\r\n",
       {"BDUSS=abc; Path=/", "STOKEN=xyz; Path=/"},
       ""},
      {"the header's pairs alone, with spaces",
       "  BDUSS=abc ;STOKEN=x=y;  ",
       {"BDUSS=abc; Path=/", "STOKEN=x=y; Path=/"},
       ""},
      {"a file with an HttpOnly line and CRLF", file, {}, ""},
      {"a pair without =", "Cookie: BDUSS", {}, "Cookie 格式不对"},
      {"a name with a space", "BD USS=1", {}, "Cookie 格式不对"},
      {"a value with a quote", "BDUSS=\"1", {}, "Cookie 格式不对"},
      {"several lines without tabs", "BDUSS=1\nSTOKEN=2", {}, "既不是"},
      {"a file line of too few fields", "pan.example\tFALSE\t/\n", {}, "第 1 行"},
      {"only expired cookies", "pan.example\tFALSE\t/\tFALSE\t1000\tBDUSS\tabc\n", {}, "已过期"},
      {"nothing", "  \n", {}, "没有找到"},
      {"a huge paste", std::string(300 * 1024, 'a'), {}, "太长"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CookieText read = readCookieText(c.text, kWeb);
    if (*c.error) {
      EXPECT_TRUE(read.cookies.empty());
      EXPECT_NE(read.error.find(c.error), std::string::npos) << read.error;
      continue;
    }
    EXPECT_TRUE(read.error.empty()) << read.error;
    // The file case lists no values: its two lines, one HttpOnly and one ending in CRLF, must both
    // be read.
    if (c.values.empty()) {
      EXPECT_EQ(read.cookies.size(), 2u);  // the file's two cookies
      continue;
    }
    ASSERT_EQ(read.cookies.size(), c.values.size());
    for (std::size_t i = 0; i < c.values.size(); ++i) {
      EXPECT_EQ(read.cookies[i].url, kWeb);
      EXPECT_EQ(read.cookies[i].value, c.values[i]);
    }
  }
}

}  // namespace
}  // namespace netdisk
