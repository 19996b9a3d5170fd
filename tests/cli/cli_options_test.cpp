/*
 * Checks the option parser and the two origin helpers it depends on. plainOrigin reduces a URL to
 * its scheme, lower-cased host and port, or to the empty string. isLoopbackOrigin decides whether
 * an origin names the local machine. parseOptions fills a CliOptions and returns an error text,
 * which is empty on success. The parse cases show that a pace scale other than 1 is accepted only
 * when every host in use is loopback.
 */
#include "cli/cli_options.h"
#include "web/origins.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace netdisk::cli {
namespace {

TEST(CliOptionsTest, OriginsAreCheckedAndNormalised) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
      {"HTTPS://Pan.Example.COM", "https://pan.example.com"},
      {"http://[::1]:9000", "http://[::1]:9000"},
      {"http://127.0.0.1:8080/disk", ""},
      {"http://127.0.0.1/?a=1", ""},
      {"ftp://127.0.0.1", ""},
      {"127.0.0.1:8080", ""},
      {"", ""},
  };
  // The input URL is streamed after a mismatch, so the failure names the case that broke.
  for (const auto& [url, origin] : cases) EXPECT_EQ(plainOrigin(url), origin) << url;
}

TEST(CliOptionsTest, LoopbackOrigins) {
  for (const char* origin : {"http://127.0.0.1:1", "http://127.8.9.10", "http://localhost:5",
                             "http://LOCALHOST", "http://[::1]:80"})
    EXPECT_TRUE(isLoopbackOrigin(origin)) << origin;
  for (const char* origin : {"https://pan.baidu.com", "http://128.0.0.1", "http://10.0.0.1",
                             "http://127.0.0.1.example.com", "http://localhost.example.com"})
    EXPECT_FALSE(isLoopbackOrigin(origin)) << origin;
}

struct ParseCase {
  std::vector<std::string> argv;
  bool ok;
  const char* errorPart;  // part of the error text when refused
};

// With loopback hosts, scales 0 and 0.25 pass. Scale 1 passes even with the default remote hosts.
// Scale 0.5 is refused as soon as either host is remote, including a remote static host behind a
// loopback web host. Values above 1, negative values, nan and trailing text all fall outside 0 to
// 1.
TEST(CliOptionsTest, ParsesOrRefusesTheCommandLine) {
  const std::string sim = "http://127.0.0.1:8080";
  const std::vector<ParseCase> cases = {
      {{"cli", "--web-host", sim, "--pace-scale", "0", "whoami"}, true, ""},
      {{"cli", "--web-host=" + sim, "--static-host=" + sim, "--pace-scale=0.25", "x"}, true, ""},
      {{"cli", "--pace-scale", "1", "whoami"}, true, ""},
      {{"cli", "--pace-scale", "0.5", "whoami"}, false, "loopback"},
      {{"cli", "--web-host", sim, "--static-host", "https://example.com", "--pace-scale", "0.5"},
       false,
       "loopback"},
      {{"cli", "--pace-scale", "1.5"}, false, "from 0 to 1"},
      {{"cli", "--pace-scale", "-0.1"}, false, "from 0 to 1"},
      {{"cli", "--pace-scale", "nan"}, false, "from 0 to 1"},
      {{"cli", "--pace-scale", "0.5x"}, false, "from 0 to 1"},
      {{"cli", "--pace-scale"}, false, "needs a value"},
      {{"cli", "--pace", "careful", "whoami"}, true, ""},
      {{"cli", "--pace=service", "whoami"}, true, ""},
      {{"cli", "--pace", "fast"}, false, "service or careful"},
      {{"cli", "--pace"}, false, "needs a value"},
      {{"cli", "--web-host", "pan.baidu.com"}, false, "origin"},
      {{"cli", "--cookies="}, false, "file name"},
      {{"cli", "--verbose", "whoami"}, false, "unknown option"},
  };
  for (const ParseCase& c : cases) {
    CliOptions options;
    const std::string error = parseOptions(c.argv, options);
    // argv[1] is the first option, which is enough to tell the cases apart in the failure message.
    EXPECT_EQ(error.empty(), c.ok) << c.argv[1] << ": " << error;
    // For accepted cases errorPart is "", and find("") returns 0, so this check always passes
    // there; for refused cases the error must contain the part.
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
}

TEST(CliOptionsTest, OptionsAndTheCommandWithItsArguments) {
  CliOptions options;
  // Parsing stops at the first word that is not an option. "search" becomes the command, and
  // everything after it, including "--pages" and "-x", goes to args unparsed.
  ASSERT_EQ(parseOptions({"cli", "--web-host", "http://localhost:81/", "--cookies", "c.txt",
                          "--pace-scale", "0.1", "search", "--pages", "2", "-x"},
                         options),
            "");
  EXPECT_EQ(options.hosts.web, "http://localhost:81");
  // The static host was never given, so it takes the web host in its normalised form, without the
  // trailing slash.
  EXPECT_EQ(options.hosts.staticContent, "http://localhost:81");  // follows the web host
  EXPECT_EQ(options.cookiesFile, "c.txt");
  EXPECT_DOUBLE_EQ(options.paceScale, 0.1);
  EXPECT_EQ(options.pace, PaceMode::Service);  // the default
  EXPECT_EQ(options.command, "search");
  EXPECT_EQ(options.args, (std::vector<std::string>{"--pages", "2", "-x"}));

  CliOptions defaults;
  // With only a command given, both hosts fall back to the remote defaults and the pace scale
  // stays at 1.
  ASSERT_EQ(parseOptions({"cli", "whoami"}, defaults), "");
  EXPECT_EQ(defaults.hosts.web, "https://pan.baidu.com");
  EXPECT_EQ(defaults.hosts.staticContent, "https://nd-static.bdstatic.com");
  EXPECT_DOUBLE_EQ(defaults.paceScale, 1.0);
}

}  // namespace
}  // namespace netdisk::cli
