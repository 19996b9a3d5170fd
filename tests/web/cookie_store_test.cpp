/*
 * Tests CookieStore, which takes cookies from three sources and exports them in two forms. The
 * sources are Set-Cookie values tied to the URL that answered, single Netscape-format lines, and
 * whole cookie files. The exports are tab-separated Netscape lines and URL/Set-Cookie pairs. Each
 * test builds a fresh store, feeds it through one or more of the import paths and compares the
 * exported lines, so the line format is the yardstick for every import. The last test checks that
 * the change listener stays silent for cookies handed to the store directly.
 */
#include "web/cookie_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace netdisk {
namespace {

using Lines = std::vector<std::string>;

// One Set-Cookie value received from a URL and the one line it must export as. The line's fields
// are domain, subdomain flag, path, secure flag, expiry (0 for a session cookie), name and value,
// with "#HttpOnly_" prefixed to an HttpOnly cookie's domain.
struct SetCookieCase {
  const char* url;
  const char* setCookie;
  const char* line;  // as exported
};

// A cookie without Domain belongs to the answering host alone, one without Path to the URL's
// directory.
const SetCookieCase kSetCookieCases[] = {
    {"http://127.0.0.1:8080/disk/home", "BDUSS=abc; HttpOnly",
     "#HttpOnly_127.0.0.1\tFALSE\t/disk\tFALSE\t0\tBDUSS\tabc"},
    {"http://127.0.0.1:8080/", "STOKEN=x1", "127.0.0.1\tFALSE\t/\tFALSE\t0\tSTOKEN\tx1"},
    {"http://localhost/a/b/c.js", "k=v; path=/", "localhost\tFALSE\t/\tFALSE\t0\tk\tv"},
    {"https://pan.example.com/disk/home", "S=1; Domain=.example.com; Path=/; Secure",
     ".example.com\tTRUE\t/\tTRUE\t0\tS\t1"},
    {"https://pan.example.com/", "T=2; Path=/api", "pan.example.com\tFALSE\t/api\tFALSE\t0\tT\t2"},
};

TEST(CookieStoreTest, SetCookieValuesGetTheOriginOfTheirUrl) {
  for (const SetCookieCase& c : kSetCookieCases) {
    // A new store for each case, so each export holds exactly the one line of that case.
    CookieStore store;
    store.addSetCookie(c.url, c.setCookie);
    EXPECT_EQ(store.netscapeLines(), Lines{c.line}) << c.url << " " << c.setCookie;
  }
}

TEST(CookieStoreTest, AnAnswerSetsNoCookieForAnotherSite) {
  // A Domain attribute is kept only when the answering host lies inside it: an unrelated domain, a
  // bare text suffix of the host ("ample.com" for pan.example.com) and a sibling subdomain are all
  // dropped.
  const char* const kForeign[] = {"X=1; Domain=.evil.com", "X=1; Domain=ample.com",
                                  "X=1; Domain=other.example.com"};
  for (const char* value : kForeign) {
    CookieStore store;
    store.addSetCookie("https://pan.example.com/", value);
    EXPECT_TRUE(store.netscapeLines().empty()) << value;
  }
  // Domain matching ignores case, so host pan.EXAMPLE.com with Domain Example.COM still yields one
  // cookie.
  CookieStore store;
  store.addSetCookie("https://pan.EXAMPLE.com/", "X=1; Domain=Example.COM");
  EXPECT_EQ(store.netscapeLines().size(), 1u);
}

TEST(CookieStoreTest, SetCookieExportsComeBackAsTheSameCookies) {
  CookieStore store;
  for (const SetCookieCase& c : kSetCookieCases) store.addSetCookie(c.url, c.setCookie);
  // A loaded line with a leading-dot domain, HttpOnly and a fixed expiry, so the round trip also
  // covers attributes that no case above sets.
  store.addNetscapeLine("#HttpOnly_.example.com\tTRUE\t/\tFALSE\t4102444800\tBDUSS\tsecret");
  const Lines lines = store.netscapeLines();

  CookieStore copy;
  // Each exported pair fed back through addSetCookie must rebuild the very same lines, in the same
  // order.
  for (const auto& [url, value] : store.setCookies()) copy.addSetCookie(url, value);
  EXPECT_EQ(copy.netscapeLines(), lines);
  // The domain cookie comes out as a URL on the bare domain, with Path, Domain, Expires and
  // HttpOnly spelled as attributes.
  const std::pair<std::string, std::string> lasting = {
      "http://example.com/",
      "BDUSS=secret; Path=/; Domain=.example.com; Expires=Fri, 01 Jan 2100 00:00:00 GMT; HttpOnly"};
  const auto exported = store.setCookies();
  EXPECT_NE(std::find(exported.begin(), exported.end(), lasting), exported.end());
}

TEST(CookieStoreTest, ExpiryOfASetCookieValueIsKept) {
  CookieStore store;
  store.addSetCookie("http://127.0.0.1/", "E=1; Expires=Fri, 01 Jan 2100 00:00:00 GMT");
  // The Expires attribute becomes the expiry column in seconds instead of the 0 of a session
  // cookie.
  EXPECT_EQ(store.netscapeLines(), Lines{"127.0.0.1\tFALSE\t/\tFALSE\t4102444800\tE\t1"});
  store.addSetCookie("http://127.0.0.1/", "E=1; Max-Age=0");  // expired: removed
  EXPECT_TRUE(store.netscapeLines().empty());
}

TEST(CookieStoreTest, NetscapeLinesRoundTrip) {
  const Lines lines = {
      "#HttpOnly_.example.com\tTRUE\t/\tFALSE\t4102444800\tBDUSS\tsecret",
      "127.0.0.1\tFALSE\t/\tFALSE\t0\tSID\tabc",
      "pan.example.com\tFALSE\t/disk\tTRUE\t0\tX\ty=z",
  };
  CookieStore store;
  // The trailing CR LF is stripped from each added line, so lines read from a CRLF file export
  // unchanged.
  for (const std::string& line : lines) store.addNetscapeLine(line + "\r\n");
  EXPECT_EQ(store.netscapeLines(), lines);

  store.addNetscapeLine("127.0.0.1\tFALSE\t/\tFALSE\t0\tSID\tnew");  // same cookie replaced
  // The replaced cookie keeps its place at index 1, and the count stays at 3 rather than growing.
  EXPECT_EQ(store.netscapeLines()[1], "127.0.0.1\tFALSE\t/\tFALSE\t0\tSID\tnew");
  EXPECT_EQ(store.netscapeLines().size(), 3u);
}

TEST(CookieStoreTest, LineBreaksCannotSmuggleASecondCookie) {
  CookieStore store;
  // A value carrying a CR LF and a further header is not split into two cookies. A Netscape line
  // with an embedded newline is likewise not split. A text that is no URL yields no cookie at all.
  store.addSetCookie("http://127.0.0.1/", "A=1\r\nSet-Cookie: B=2");
  store.addNetscapeLine("127.0.0.1\tFALSE\t/\tFALSE\t0\tA\t1\n127.0.0.1\tFALSE\t/\tFALSE\t0\tB\t2");
  store.addSetCookie("not a url", "C=3");
  EXPECT_TRUE(store.netscapeLines().empty());
}

TEST(CookieStoreTest, LoadsACookieFileAsCurlAndBrowsersWriteIt) {
  const std::string path = ::testing::TempDir() + "cookie_store_test.txt";
  {
    std::ofstream file(path, std::ios::binary);
    file << "# Netscape HTTP Cookie File\r\n"
            "# https://curl.se/docs/http-cookies.html\n"
            "\n"
            "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tNDSESSION\ts1\n"
            "127.0.0.1\tFALSE\t/\tFALSE\t0\tSTOKEN\tt1\r\n"
            "a line that is no cookie\n";
  }
  CookieStore store;
  // The comment header, the blank line and the line that is no cookie are skipped; the
  // "#HttpOnly_" line is read as a cookie, not a comment, and the CRLF line end is stripped.
  EXPECT_EQ(store.loadNetscapeFile(path), 2);
  EXPECT_EQ(store.netscapeLines(), (Lines{"#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tNDSESSION\ts1",
                                          "127.0.0.1\tFALSE\t/\tFALSE\t0\tSTOKEN\tt1"}));
  std::remove(path.c_str());
  // Once the file is gone, loading returns -1 instead of a count.
  EXPECT_EQ(store.loadNetscapeFile(path), -1);
}

TEST(CookieStoreTest, OwnImportsAreNoNewsForTheListener) {
  CookieStore store;
  int calls = 0;
  store.setChangeListener([&] { ++calls; });
  store.addSetCookie("http://127.0.0.1/", "A=1");
  store.addNetscapeLine("127.0.0.1\tFALSE\t/\tFALSE\t0\tB\t2");
  // Neither the imports nor the end of an exchange with only imports behind it count as news for
  // the listener.
  store.noteExchangeFinished();
  EXPECT_EQ(calls, 0);
}

}  // namespace
}  // namespace netdisk
