// What /__requests records, /__reset, concurrent use and a clean stop.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "raw_http.h"
#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

// Sends one hand-built POST whose headers include two Accept lines that differ only in case, with
// a query holding percent escapes and '+'. The log entry must split the target at '?' into path
// and query and keep the body exactly as sent. Headers must come back in arrival order with their
// original spelling, the duplicate included.
TEST(SimRequestLog, RecordsRequestLineHeadersInReceivedOrderAndBodyByteForByte) {
  SimProcess sim = SimProcess::withFiles({"/a.txt"}, {"--quiet"});
  const std::string target = "/api/filemanager?opera=rename&async=2&key=%E7%A4%BA+x&app_id=250528";
  const std::string body = "filelist=%5B%7B%22path%22%3A%22%2Fa.txt%22%7D%5D";
  const std::vector<std::pair<std::string, std::string>> headers = {
      {"User-Agent",
       "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727) netdisk"},
      {"Accept", "image/gif, */*"},
      {"Referer", "http://127.0.0.1" + target},
      {"Accept-Language", "zh-cn"},
      {"Content-Type", "application/x-www-form-urlencoded"},
      {"Host", "127.0.0.1"},
      {"Cookie", "BDUSS=abc; STOKEN=def"},
      {"Content-Length", std::to_string(body.size())},
      {"accept", "second accept, lower case"},
      {"Connection", "close"},
  };
  std::string request = "POST " + target + " HTTP/1.1\r\n";
  for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
  request += "\r\n" + body;
  // Only the status line is checked here; the test is about what the log holds, not the answer.
  ASSERT_TRUE(rawExchange(sim.port(), request).starts_with("HTTP/1.1 200"));

  const auto log = sim.requests();
  ASSERT_EQ(log.size(), 1u);
  const auto& r = log[0];
  EXPECT_EQ(r["method"], "POST");
  EXPECT_EQ(r["target"], target);
  EXPECT_EQ(r["path"], "/api/filemanager");
  EXPECT_EQ(r["query"], "opera=rename&async=2&key=%E7%A4%BA+x&app_id=250528");
  EXPECT_EQ(r["body"], body);
  std::vector<std::pair<std::string, std::string>> recorded;
  // Each recorded header is a two-element [name, value] array. Turning them into pairs lets one
  // comparison with the sent vector check order, case and the repeated name at once.
  for (const auto& h : r["headers"]) recorded.emplace_back(h[0], h[1]);
  EXPECT_EQ(recorded, headers);
}

// Three requests are pipelined on one connection. The log keeps the two ordinary ones and leaves
// out the /__state call.
TEST(SimRequestLog, KeepsEveryRequestOfAConnectionButNoTestEndpoint) {
  SimProcess sim = SimProcess::withFiles({"/a.txt"}, {"--quiet"});
  // This state query also goes through a test endpoint, so the size check of two below shows it is
  // left out too.
  sim.state();
  const std::string answer = rawExchange(
      sim.port(),
      "GET /first HTTP/1.1\r\nHost: x\r\n\r\nGET /disk/home#list/path=%2F HTTP/1.1\r\nHost: "
      "x\r\n\r\nGET /__state HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
  // Answers come back in request order: /first gets 404 and leads the text, the 302 belongs to
  // /disk/home, and "files" comes from the /__state body.
  EXPECT_TRUE(answer.starts_with("HTTP/1.1 404"));
  EXPECT_NE(answer.find("HTTP/1.1 302"), std::string::npos);
  EXPECT_NE(answer.find("\"files\""), std::string::npos);
  const auto log = sim.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["target"], "/first");
  EXPECT_EQ(log[1]["target"], "/disk/home#list/path=%2F");
  // The target holds '#' but no '?', so the whole target is the path and the query stays empty.
  EXPECT_EQ(log[1]["path"], "/disk/home#list/path=%2F");
  EXPECT_EQ(log[1]["query"], "");
}

// Deletes /a.txt of an account of /a.txt and /b.txt, so that a reset has something to restore.
void deleteTheFirstFile(const SimProcess& sim, const SimSession& s) {
  // The delete is asynchronous. The callers check that only /b.txt remains after the following
  // task query, and they run with --task-steps 0.
  sim.post("/api/filemanager?opera=delete&async=2" + s.apiQuery(), "filelist=%5B%22%2Fa.txt%22%5D",
           s.cookie);
  sim.post("/share/taskquery?taskid=300000000000001" + s.apiQuery(), "", s.cookie);
}

// reset(true) restores the start files and empties the log but keeps the login, so the same cookie
// still opens /disk/home with 200. A plain reset() drops the session, and the same request is
// redirected with 302.
TEST(SimRequestLog, ResetRestoresTheStartDataAndClearsTheLog) {
  SimProcess sim = SimProcess::withFiles({"/a.txt", "/b.txt"}, {"--task-steps", "0", "--quiet"});
  SimSession s = sim.login();
  deleteTheFirstFile(sim, s);
  ASSERT_EQ(sim.filePaths(), std::vector<std::string>{"/b.txt"});

  sim.reset(true);
  EXPECT_EQ(sim.filePaths(), (std::vector<std::string>{"/a.txt", "/b.txt"}));
  EXPECT_TRUE(sim.requests().empty());
  EXPECT_EQ(sim.get("/disk/home", s.cookie).status, 200);
  sim.reset();
  EXPECT_EQ(sim.get("/disk/home", s.cookie).status, 302);
}

// Two POSTs without Content-Length are pipelined. Each body must be read as empty, rather than the
// simulator waiting for more bytes or taking the next request as the first one's body. The first,
// /__reset, must restore the files and clear the log before the second is recorded. The second
// must be the log's only entry, with exactly the headers sent.
TEST(SimRequestLog, APostWithoutContentLengthHasAnEmptyBody) {
  SimProcess sim = SimProcess::withFiles({"/a.txt", "/b.txt"}, {"--task-steps", "0", "--quiet"});
  SimSession s = sim.login();
  deleteTheFirstFile(sim, s);
  ASSERT_EQ(sim.filePaths(), std::vector<std::string>{"/b.txt"});

  // As `curl -X POST` sends them: no Content-Length, the connection left open for the answer.
  RawConnection connection(sim.port());
  ASSERT_TRUE(
      connection.send("POST /__reset HTTP/1.1\r\nHost: x\r\n\r\n"
                      "POST /api/report/user HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n"));
  const std::string answers = connection.receiveAll(5000);
  EXPECT_TRUE(answers.starts_with("HTTP/1.1 200")) << answers;
  EXPECT_NE(answers.find(R"({"ok":true})"), std::string::npos) << answers;
  EXPECT_NE(answers.find(R"({"errno":0})"), std::string::npos) << answers;
  EXPECT_EQ(sim.filePaths(), (std::vector<std::string>{"/a.txt", "/b.txt"}));
  const auto log = sim.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["path"], "/api/report/user");
  EXPECT_EQ(log[0]["headers"], nlohmann::json::parse(R"([["Host","x"],["Connection","close"]])"));
  EXPECT_EQ(log[0]["body"], "");
}

// The head declares 24 body bytes but only "username=demo" (13) is sent at first. The other 11,
// "&password=x", follow once /second has been answered, so the log must order requests by arrival,
// not by answer.
TEST(SimRequestLog, ListsRequestsInTheOrderTheyArrivedNotAnswered) {
  SimProcess sim = SimProcess::withFiles({"/a.txt"}, {"--quiet"});
  const std::string head =
      "POST /login HTTP/1.1\r\nHost: x\r\nContent-Length: 24\r\nConnection: close\r\n\r\n";
  // The first request's body comes late, so the second one is answered before it.
  RawConnection slow(sim.port());
  ASSERT_TRUE(slow.send(head + "username=demo"));
  // Makes sure the simulator has begun reading /login before /second is sent; otherwise the
  // arrival order would be left to chance.
  ASSERT_TRUE(sim.waitUntilReading(1));
  EXPECT_TRUE(
      rawExchange(sim.port(), "GET /second HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n")
          .starts_with("HTTP/1.1 404"));
  ASSERT_TRUE(slow.send("&password=x"));
  EXPECT_TRUE(slow.receiveAll().starts_with("HTTP/1.1 200"));
  auto log = sim.requests();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0]["path"], "/login");
  EXPECT_EQ(log[0]["body"], "username=demo&password=x");
  EXPECT_EQ(log[1]["path"], "/second");

  // A request that arrived before a reset is not recorded after it, even if answered later.
  RawConnection before(sim.port());
  ASSERT_TRUE(before.send(head + "username=demo"));
  ASSERT_TRUE(sim.waitUntilReading(1));
  // This reset falls between the head's arrival and the rest of its body. The later answer must
  // not add /login to the fresh log, so /third ends up its only entry.
  sim.reset();
  ASSERT_TRUE(before.send("&password=x"));
  EXPECT_TRUE(before.receiveAll().starts_with("HTTP/1.1 200"));
  EXPECT_EQ(sim.get("/third").status, 404);
  log = sim.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0]["path"], "/third");
}

// Eight threads each make 15 searches, one rename and one task query, so 8 × 17 = 136 requests
// must all reach the log.
TEST(SimRequestLog, ConcurrentClientsLoseNothing) {
  std::vector<std::string> files;
  for (int i = 0; i < 8; ++i) files.push_back("/f/file" + std::to_string(i) + ".txt");
  SimProcess sim = SimProcess::withFiles(files, {"--task-steps", "0", "--quiet"});
  const SimSession s = sim.login();
  // Clears the login request from the log while keeping the session, so the count below holds only
  // the threads' requests.
  sim.reset(true);
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 15; ++i) {
        const SimResponse r =
            sim.get("/api/search?page=1&num=100&key=txt" + s.apiQuery(), s.cookie);
        // Renamed files are still named *.txt, so a search for "txt" must find all 8 whatever the
        // timing of the other threads' renames.
        if (r.status != 200 || nlohmann::json::parse(r.body)["list"].size() != 8) {
          ADD_FAILURE() << r.status << " " << r.body;
          ++failures;
        }
      }
      const std::string list = "%5B%7B%22path%22%3A%22%2Ff%2Ffile" + std::to_string(t) +
                               ".txt%22%2C%22newname%22%3A%22done" + std::to_string(t) +
                               ".txt%22%7D%5D";
      const SimResponse sub = sim.post("/api/filemanager?opera=rename&async=2" + s.apiQuery(),
                                       "filelist=" + list, s.cookie);
      // The rename answer carries the task id, and the task query must report success; the
      // simulator runs with --task-steps 0.
      const auto id = nlohmann::json::parse(sub.body)["taskid"].get<std::uint64_t>();
      const SimResponse end =
          sim.post("/share/taskquery?taskid=" + std::to_string(id) + s.apiQuery(), "", s.cookie);
      if (nlohmann::json::parse(end.body)["status"] != "success") ++failures;
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(sim.requests().size(), 8u * 17u);
  const auto paths = sim.filePaths();
  ASSERT_EQ(paths.size(), 8u);
  // Each thread renamed its own file t to done<t>.txt, so every rename must have landed exactly
  // once.
  for (int t = 0; t < 8; ++t) EXPECT_EQ(paths[t], "/f/done" + std::to_string(t) + ".txt");
}

// A keep-alive connection left idle after its answer must not delay SIGTERM handling. Exit code 0
// within two seconds and the "stopped" log line show a clean stop.
TEST(SimProcessStop, SigtermEndsTheSimulatorCleanlyWithAnIdleConnectionOpen) {
  SimProcess sim({"--demo"});
  // An idle keep-alive connection must not hold the simulator up.
  std::thread idle(
      [port = sim.port()] { rawExchange(port, "GET / HTTP/1.1\r\nHost: x\r\n\r\n", 3000); });
  // Once its request is answered the connection idles.
  for (int tries = 0; tries < 300 && sim.requests().empty(); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(sim.stop(), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  idle.join();
  EXPECT_NE(sim.log().find("netdisk-sim: stopped"), std::string::npos) << sim.log();
}

// A forked child starts a simulator and leaves through _exit, so no SimProcess destructor runs.
// The child sends its port back through the pipe, and the parent then checks that the orphan goes
// away.
TEST(SimProcessStop, ASimulatorEndsWhenItsTestProcessDiesWithoutStoppingIt) {
  int ports[2];
  ASSERT_EQ(pipe(ports), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The test process "crashes": it leaves without running any destructor.
    SimProcess* orphan = new SimProcess({"--quiet"});
    const int port = orphan->port();
    (void)!write(ports[1], &port, sizeof(port));
    _exit(0);
  }
  close(ports[1]);
  int port = 0;
  ASSERT_EQ(read(ports[0], &port, sizeof(port)), static_cast<ssize_t>(sizeof(port)));
  close(ports[0]);
  // Waiting for the child first makes sure its process is over before the port is probed.
  waitpid(child, nullptr, 0);
  bool gone = false;
  // Probes the port up to 100 times with 20 ms between tries. An empty answer counts as the
  // simulator being gone.
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = rawExchange(port, "GET /__state HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n", 1000)
               .empty();
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(gone) << "the simulator on port " << port << " outlived its test process";
}

}  // namespace
}  // namespace netdisk::testing
