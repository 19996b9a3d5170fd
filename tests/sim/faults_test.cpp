// Fault options: each kind of failure, where it applies, and that a seed repeats it.
#include <gtest/gtest.h>

#include <chrono>

#include "raw_http.h"
#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

// apiQuery appends the session's query parameters, which the simulator needs to treat this as an
// authenticated API call.
std::string searchTarget(const SimSession& s) {
  return "/api/search?page=1&num=100&key=a" + s.apiQuery();
}

// A hand-built request with Connection: close, for rawExchange, which returns the bytes as
// received, so a dropped or cut answer is visible as such.
std::string rawGet(const std::string& target, const std::string& cookie) {
  return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie +
         "\r\nConnection: close\r\n\r\n";
}

// Login still works at a fail rate of 1 because the 500 kind spares the pages login uses, shown by
// the 32-character bdstoken below.
SimSession loginWithoutFaults(SimProcess& sim) { return sim.login(); }

TEST(SimFaults, Status500HitsTheInterfaceButNotThePagesOrTestEndpoints) {
  SimProcess sim = SimProcess::withFiles({"/a.txt"}, {"--fail-rate", "1", "--fail-kind", "500"});
  const SimSession s = loginWithoutFaults(sim);
  EXPECT_EQ(s.bdstoken.size(), 32u);
  const SimResponse r = sim.get(searchTarget(s), s.cookie);
  EXPECT_EQ(r.status, 500);
  // The 500 body carries no errno, so it cannot be read as a service refusal.
  EXPECT_EQ(r.body.find("errno"), std::string::npos);
  EXPECT_EQ(sim.post("/share/taskquery?taskid=1" + s.apiQuery(), "", s.cookie).status, 500);
  // /__state and the home page keep answering 200, so tests can inspect the simulator while
  // interface faults are on.
  EXPECT_EQ(sim.get("/__state").status, 200);
  EXPECT_EQ(sim.get("/").status, 200);

  // --fail-pages extends the faults to the home page and the static prefetch script.
  SimProcess pages = SimProcess::withFiles({"/a.txt"}, {"--fail-rate", "1", "--fail-pages"});
  EXPECT_EQ(pages.get("/").status, 500);
  EXPECT_EQ(pages.get("/box-static/disk-system-cdn/js/prefetch_5b01cf1.js").status, 500);
}

TEST(SimFaults, GarbageIsNeitherJsonNorUtf8AndHoldsNoStatusWord) {
  SimProcess sim =
      SimProcess::withFiles({"/a.txt"}, {"--fail-rate", "1", "--fail-kind", "garbage"});
  const SimSession s = sim.login();
  const SimResponse r = sim.get(searchTarget(s), s.cookie);
  EXPECT_EQ(r.status, 200);
  EXPECT_FALSE(nlohmann::json::accept(r.body));
  for (const char* word : {"success", "failed", "pending", "running", "taskid", "path\""}) {
    EXPECT_EQ(r.body.find(word), std::string::npos) << word;
  }
  bool highByte = false;
  // At least one byte at or above 0x80 is required, on top of the body not parsing as JSON.
  for (const unsigned char c : r.body) highByte = highByte || c >= 0x80;
  EXPECT_TRUE(highByte);
  // A garbage answer stands for a request the service did not carry out.
  sim.post("/api/filemanager?opera=delete&async=2" + s.apiQuery(), "filelist=%5B%22%2Fa.txt%22%5D",
           s.cookie);
  // The delete got a garbage answer and the file is still there, so garbage means the request was
  // not carried out.
  EXPECT_EQ(sim.filePaths(), std::vector<std::string>{"/a.txt"});
}

TEST(SimFaults, DropClosesWithoutAnswerAndTruncateCutsTheBody) {
  SimProcess drop = SimProcess::withFiles(
      {"/a.txt"}, {"--fail-rate", "1", "--fail-kind", "drop", "--task-steps", "0"});
  const SimSession ds = drop.login();
  // Status 0 is how the helper reports a connection closed with no answer; the raw exchange below
  // confirms that no byte came back.
  EXPECT_EQ(drop.get(searchTarget(ds), ds.cookie).status, 0);
  EXPECT_EQ(rawExchange(drop.port(), rawGet(searchTarget(ds), ds.cookie)), "");
  // Dropped requests are still logged, so the count includes both searches.
  EXPECT_EQ(drop.requests().size(), 5u);  // login, home, script and the two searches
  // Dropped answers hide requests that were carried out: the rename and the query that ends it.
  const std::string rename =
      "filelist=%5B%7B%22path%22%3A%22%2Fa.txt%22%2C%22newname%22%3A%22b.txt%22%7D%5D";
  EXPECT_EQ(
      drop.post("/api/filemanager?opera=rename&async=2" + ds.apiQuery(), rename, ds.cookie).status,
      0);
  EXPECT_EQ(
      drop.post("/share/taskquery?taskid=300000000000001" + ds.apiQuery(), "", ds.cookie).status,
      0);
  // Both answers were dropped, yet the rename happened; with --task-steps 0 the first query of the
  // task ends it.
  EXPECT_EQ(drop.filePaths(), std::vector<std::string>{"/b.txt"});

  SimProcess cut =
      SimProcess::withFiles({"/a.txt"}, {"--fail-rate", "1", "--fail-kind", "truncate"});
  const SimSession cs = cut.login();
  const std::string answer = rawExchange(cut.port(), rawGet(searchTarget(cs), cs.cookie));
  long declared = 0;
  const std::string body = rawBody(answer, &declared);
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 200")) << answer;
  EXPECT_GT(declared, 0);
  // Truncation keeps exactly half the declared Content-Length, so a 40-byte body would arrive as
  // 20 bytes.
  EXPECT_EQ(static_cast<long>(body.size()), declared / 2);
  // The cut body is a prefix of a normal search answer, so it looks valid until it stops.
  EXPECT_TRUE(std::string(R"({"errno":0,"list":[{)").starts_with(body.substr(0, 20))) << body;
  // The request itself took effect: a cut submission still made its task.
  const std::string form = "filelist=%5B%22%2Fa.txt%22%5D";
  rawExchange(cut.port(), "POST /api/filemanager?opera=delete&async=2" + cs.apiQuery() +
                              " HTTP/1.1\r\nHost: x\r\nCookie: " + cs.cookie +
                              "\r\nContent-Length: " + std::to_string(form.size()) +
                              "\r\nConnection: close\r\n\r\n" + form);
  // The simulator log shows the delete task was made even though its answer was cut.
  EXPECT_NE(cut.log().find("delete (1) [\"/a.txt\"]"), std::string::npos) << cut.log();
}

TEST(SimFaults, ASeedRepeatsTheSameFailuresAndARateFailsSomeRequests) {
  // Forty searches become a string of '.' for 200 and 'X' otherwise; the same seed must repeat it,
  // another seed must change it, and rate 0.5 must yield both marks.
  const auto pattern = [](const std::string& seed) {
    SimProcess sim =
        SimProcess::withFiles({"/a.txt"}, {"--fail-rate", "0.5", "--seed", seed, "--quiet"});
    const SimSession s = sim.login();
    std::string outcome;
    for (int i = 0; i < 40; ++i)
      outcome += sim.get(searchTarget(s), s.cookie).status == 200 ? '.' : 'X';
    return outcome;
  };
  const std::string first = pattern("7");
  EXPECT_EQ(first, pattern("7"));
  EXPECT_NE(first, pattern("8"));
  EXPECT_NE(first.find('X'), std::string::npos) << first;
  EXPECT_NE(first.find('.'), std::string::npos) << first;
}

TEST(SimFaults, LatencyDelaysEveryAnswer) {
  SimProcess sim = SimProcess::withFiles({"/a.txt"}, {"--latency-ms", "250", "--quiet"});
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(sim.get("/").status, 200);
  // steady_clock is used so that a wall-clock change cannot shorten the measured delay.
  EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(250));
}

TEST(SimFaults, ASessionExpiresAfterItsRequests) {
  SimProcess sim = SimProcess::withFiles({"/a.txt"}, {"--expire-session-after", "3", "--quiet"});
  // The limit of 3 counts the home-page request made by login, so the second search is the third
  // request and gets -6; the home page then redirects, and a new login starts a fresh count.
  const SimSession s = sim.login();  // the home page is its first request
  EXPECT_EQ(nlohmann::json::parse(sim.get(searchTarget(s), s.cookie).body)["errno"], 0);
  EXPECT_EQ(nlohmann::json::parse(sim.get(searchTarget(s), s.cookie).body)["errno"], 0);
  EXPECT_EQ(nlohmann::json::parse(sim.get(searchTarget(s), s.cookie).body)["errno"], -6);
  EXPECT_EQ(sim.get("/disk/home", s.cookie).status, 302);
  const SimSession again = sim.login();
  EXPECT_EQ(nlohmann::json::parse(sim.get(searchTarget(again), again.cookie).body)["errno"], 0);
}

}  // namespace
}  // namespace netdisk::testing
