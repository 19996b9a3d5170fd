/*
 * Drives CurlHttpClient against two kinds of server. One is a simulator process that records each
 * request it receives. The other is RawPeer, a one-connection socket server whose reply bytes each
 * test writes itself. The tests fix the exact header lines and their order, cookies going through
 * the shared CookieStore, the redirect policy, each failure kind and the time and size limits.
 * Helpers turn the simulator's JSON records into ordered header lists and leave out its own
 * control routes.
 */
#include "web/curl_http_client.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/sim_process.h"
#include "web/cookie_store.h"
#include "web/origins.h"

namespace netdisk {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;
using Clock = std::chrono::steady_clock;

// Compared whole against the recorded User-Agent line, so any change to this text breaks the
// header tests.
const std::string kUserAgent =
    "Mozilla/4.0 (compatible; MSIE 8.0; Windows NT 5.1; SV1; .NET CLR 2.0.50727) netdisk-batch/1.0";
const std::string kAccept =
    "image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/x-shockwave-flash, "
    "application/vnd.ms-excel, application/vnd.ms-powerpoint, application/msword, */*";

/// The requests the client sent, as the simulator recorded them (its own test routes left out).
std::vector<nlohmann::json> clientRequests(const testing::SimProcess& sim) {
  std::vector<nlohmann::json> result;
  for (const nlohmann::json& request : sim.requests())
    if (request["path"].get<std::string>().rfind("/__", 0) != 0) result.push_back(request);
  return result;
}

Headers headersOf(const nlohmann::json& request) {
  Headers headers;
  // Each recorded header is a [name, value] array; the order is kept so tests can compare the
  // whole sequence.
  for (const nlohmann::json& line : request["headers"])
    headers.emplace_back(line[0].get<std::string>(), line[1].get<std::string>());
  return headers;
}

std::string headerValue(const nlohmann::json& request, const std::string& name) {
  // The first header with exactly this name, or "" when it is absent, so an absent header and an
  // empty one read the same.
  for (const auto& [n, v] : headersOf(request))
    if (n == name) return v;
  return {};
}

/// A loopback port on which nothing listens.
int closedPort() {
  // Binding to port 0 lets the system pick a free port, which is read back; the socket is closed
  // without ever listening, so nothing accepts on that port.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
  close(fd);
  return ntohs(address.sin_port);
}

struct Client {
  // Each Client pairs a fresh cookie store with a client using default ServiceHosts; the store is
  // declared first because the client is built from it.
  CookieStore cookies;
  CurlHttpClient http{cookies, ServiceHosts{}};
  /// The body of an answered GET, "" when there was no answer.
  std::string body(const std::string& url) { return http.get(url).body; }
};

/// A one-connection HTTP peer on a loopback port: it reads the request head, then `serve`
/// writes whatever it likes to the socket.
class RawPeer {
 public:
  explicit RawPeer(std::function<void(int fd)> serve) {
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_listener, 4);
    socklen_t size = sizeof address;
    getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
    m_port = ntohs(address.sin_port);
    // The thread accepts a single connection; the port was read back after binding to port 0.
    m_thread = std::thread([this, serve = std::move(serve)] {
      const int fd = accept(m_listener, nullptr, nullptr);
      if (fd < 0) return;
      std::string head;
      char c;
      while (head.find("\r\n\r\n") == std::string::npos && read(fd, &c, 1) == 1) head += c;
      serve(fd);
      close(fd);
    });
  }
  ~RawPeer() {
    // The listener is shut down and closed before the join, so a thread still waiting in accept
    // gets a failing accept and returns.
    shutdown(m_listener, SHUT_RDWR);
    close(m_listener);
    m_thread.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

 private:
  int m_listener = -1;
  int m_port = 0;
  std::thread m_thread;
};

bool sendAll(int fd, const std::string& bytes) {
  // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. The result is
  // true only when all bytes went out in one call, and the peers' write loops stop on false.
  return ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
}

TEST(CurlHttpClientTest, SendsTheFixedHeaderLinesInOrder) {
  testing::SimProcess sim;
  const std::string base = sim.baseUrl();
  const std::string script = base + "/box-static/disk-system-cdn/js/prefetch_5b01cf1.js";
  const std::string report = base + "/api/report/user?channel=chunlei&web=1&app_id=1";
  struct Case {
    std::string url, method, body;
    std::string wireMethod, target, wireBody, referer;
    bool post;
  };
  // The fragment after "#" is never sent, and the method text is read without regard to case
  // ("post" goes out as POST). An empty method falls back to GET, and a non-POST method drops its
  // body. Referer is the request URL itself without its fragment.
  const std::vector<Case> cases = {
      {script + "#list/path=%2F", "GET", "", "GET", script.substr(base.size()), "", script, false},
      {report, "post", "timestamp=1700000000&action=fm_not_proved", "POST",
       report.substr(base.size()), "timestamp=1700000000&action=fm_not_proved", report, true},
      {report, "", "not sent", "GET", report.substr(base.size()), "", report, false},
      {report, "delete", "not sent", "DELETE", report.substr(base.size()), "", report, false},
  };
  Client client;
  for (const Case& c : cases) {
    // Clears the recorded requests so each case sees only its own exchange.
    sim.reset();
    client.http.send(c.url, c.method, c.body);
    const std::vector<nlohmann::json> sent = clientRequests(sim);
    ASSERT_EQ(sent.size(), 1u) << c.method;
    EXPECT_EQ(sent[0]["method"], c.wireMethod);
    EXPECT_EQ(sent[0]["target"], c.target);
    EXPECT_EQ(sent[0]["body"], c.wireBody);
    Headers expected = {{"Host", "127.0.0.1:" + std::to_string(sim.port())},
                        {"User-Agent", kUserAgent},
                        {"Accept", kAccept},
                        {"Referer", c.referer},
                        {"Accept-Language", "zh-cn"}};
    // Only a POST adds Content-Type and Content-Length, after the five fixed lines; the list is
    // compared whole, so order and any extra line both count.
    if (c.post) {
      expected.emplace_back("Content-Type", "application/x-www-form-urlencoded");
      expected.emplace_back("Content-Length", std::to_string(c.wireBody.size()));
    }
    EXPECT_EQ(headersOf(sent[0]), expected) << c.method;
  }
}

TEST(CurlHttpClientTest, RefusesAMethodTextThatIsNoToken) {
  testing::SimProcess sim;
  Client client;
  EXPECT_FALSE(
      client.http.send(sim.baseUrl() + "/", "GET / HTTP/1.0\r\nX-Injected: 1\r\n", "").answered());
  EXPECT_TRUE(clientRequests(sim).empty());
}

TEST(CurlHttpClientTest, KeepsTheCookiesOfALoginAndFollowsItsRedirect) {
  testing::SimProcess sim;
  Client client;
  int changes = 0;
  client.cookies.setChangeListener([&] { ++changes; });

  const std::string home =
      client.http.send(sim.baseUrl() + "/login", "post", "username=demo&password=demo").body;
  EXPECT_NE(home.find("initPrefetch('"), std::string::npos) << home;
  // One call for the whole login exchange, although it stores two cookies.
  EXPECT_EQ(changes, 1);

  std::vector<nlohmann::json> sent = clientRequests(sim);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["method"], "POST");
  EXPECT_EQ(sent[1]["method"], "GET");  // a 302 after a POST is followed with a GET
  EXPECT_EQ(sent[1]["path"], "/disk/home");
  // Each hop carries its own lines: the GET names itself as Referer and has no Content-Type.
  EXPECT_EQ(headerValue(sent[1], "Referer"), sim.baseUrl() + "/disk/home");
  EXPECT_EQ(headerValue(sent[1], "Content-Type"), "");
  EXPECT_EQ(sent[1]["body"], "");
  const std::string cookie = headerValue(sent[1], "Cookie");
  const std::vector<std::string> lines = client.cookies.netscapeLines();
  ASSERT_EQ(lines.size(), 2u);
  for (const std::string& line : lines) {
    // The value follows the last tab and the name lies between the last two; each name=value must
    // appear in the redirected GET's Cookie header.
    const size_t value = line.rfind('\t'), name = line.rfind('\t', value - 1);
    const std::string pair = line.substr(name + 1, value - name - 1) + "=" + line.substr(value + 1);
    EXPECT_NE(cookie.find(pair), std::string::npos) << cookie << " lacks " << pair;
  }
  EXPECT_EQ(lines[0].rfind("#HttpOnly_127.0.0.1\t", 0), 0u) << lines[0];

  // The same cookies go with the next request; nothing changed, so no news.
  sim.reset(/*keepSessions=*/true);
  client.http.get(sim.baseUrl() + "/disk/home");
  // The next request sends a Cookie header identical to the one on the redirect.
  EXPECT_EQ(headerValue(clientRequests(sim).at(0), "Cookie"), cookie);
  EXPECT_EQ(changes, 1);
}

TEST(CurlHttpClientTest, SendsTheCookiesOfACookieFile) {
  testing::SimProcess sim;
  const std::string file = sim.tempDir() + "/cookies.txt";
  // The curl command line performs the login and writes its cookie file, which the client then
  // loads to get the session.
  const std::string command = "curl -s -o /dev/null -c '" + file +
                              "' -d username=demo -d password=demo '" + sim.baseUrl() + "/login'";
  ASSERT_EQ(std::system(command.c_str()), 0);

  Client client;
  EXPECT_EQ(client.cookies.loadNetscapeFile(file), 2);
  const std::string home = client.body(sim.baseUrl() + "/disk/home#list/path=%2F");
  EXPECT_NE(home.find("initPrefetch('"), std::string::npos) << home;
}

TEST(CurlHttpClientTest, FollowsARedirect) {
  testing::SimProcess sim;
  Client client;
  // Without a session, /disk/home redirects to "/", whose login page holds "password"; both hops
  // are recorded.
  const std::string page = client.body(sim.baseUrl() + "/disk/home");  // no session: to "/"
  EXPECT_NE(page.find("password"), std::string::npos) << page;
  const std::vector<nlohmann::json> sent = clientRequests(sim);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[1]["target"], "/");
}

TEST(CurlHttpClientTest, GoesThroughTheProxyOfTheEnvironmentWithTheSameLines) {
  testing::SimProcess sim;  // stands in for the proxy: it records the absolute request target
  const std::string proxy = sim.baseUrl();
  // The proxy is set before the client is built and unset once the request is done. Only the proxy
  // is contacted, so the .invalid host is never looked up by the client.
  setenv("http_proxy", proxy.c_str(), 1);
  Client client;
  client.http.send("http://pan.example.invalid/api/report/user", "POST", "a=1");
  unsetenv("http_proxy");

  const std::vector<nlohmann::json> sent = clientRequests(sim);
  ASSERT_EQ(sent.size(), 1u);
  // Through a proxy the request target is the absolute URL, while the header lines keep the same
  // names and order as a direct POST.
  EXPECT_EQ(sent[0]["target"], "http://pan.example.invalid/api/report/user");
  std::vector<std::string> names;
  for (const auto& [name, value] : headersOf(sent[0])) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"Host", "User-Agent", "Accept", "Referer",
                                             "Accept-Language", "Content-Type", "Content-Length"}));
}

TEST(CurlHttpClientTest, KeepsTheBodyOfAnErrorStatus) {
  testing::SimProcess sim({"--demo", "--fail-pages", "--fail-rate", "1", "--fail-kind", "500"});
  Client client;
  // A 500 is still an answer: its status and body are kept, not turned into a failure.
  const HttpAnswer answer = client.http.get(sim.baseUrl() + "/");
  EXPECT_EQ(answer.status, 500);
  EXPECT_NE(answer.body.find("500 Internal Server Error"), std::string::npos) << answer.body;
}

TEST(CurlHttpClientTest, GivesNothingWhenTheExchangeFails) {
  struct Case {
    const char* what;
    std::vector<std::string> simArgs;
  };
  const std::vector<Case> cases = {
      {"dropped", {"--demo", "--fail-pages", "--fail-rate", "1", "--fail-kind", "drop"}},
      {"truncated", {"--demo", "--fail-pages", "--fail-rate", "1", "--fail-kind", "truncate"}},
  };
  for (const Case& c : cases) {
    testing::SimProcess sim(c.simArgs);
    Client client;
    EXPECT_EQ(client.http.get(sim.baseUrl() + "/").failure, HttpFailure::Transport) << c.what;
    EXPECT_EQ(clientRequests(sim).size(), 1u) << c.what;  // the request did arrive
  }
  Client client;
  EXPECT_FALSE(
      client.http.get("http://127.0.0.1:" + std::to_string(closedPort()) + "/").answered());
  EXPECT_FALSE(client.http.get("ftp://127.0.0.1/").answered());
}

TEST(CurlHttpClientTest, NeverSendsAPostTwiceWhenItsAnswerIsLost) {
  // The pages answer, the interface drops every answer. The POST follows a GET, so a kept-alive
  // connection is there to be reused; a lost answer on it must not make the POST go out again,
  // or a rename or delete would be carried out twice.
  testing::SimProcess sim({"--demo", "--fail-rate", "1", "--fail-kind", "drop"});
  Client client;
  // The GET opens a connection that the later POST could reuse.
  EXPECT_NE(client.body(sim.baseUrl() + "/"), "");
  EXPECT_FALSE(client.http.send(sim.baseUrl() + "/api/report/user", "post", "a=1").answered());
  EXPECT_EQ(client.body(sim.baseUrl() + "/"), client.body(sim.baseUrl() + "/"));
  int posts = 0;
  for (const nlohmann::json& request : clientRequests(sim)) posts += request["method"] == "POST";
  // Exactly one POST reached the simulator, and the GETs after the lost POST still work.
  EXPECT_EQ(posts, 1);
}

TEST(CurlHttpClientTest, GivesUpAfterTheIdleLimit) {
  testing::SimProcess sim({"--demo", "--latency-ms", "3000"});
  Client client;
  CurlHttpClient::Limits limits;
  // With 3000 ms of latency, an idle limit of 300 ms ends the wait well before the answer would
  // arrive.
  limits.connect = std::chrono::milliseconds(1000);
  limits.idle = std::chrono::milliseconds(300);
  client.http.setLimits(limits);
  const auto start = Clock::now();
  EXPECT_EQ(client.http.get(sim.baseUrl() + "/").failure, HttpFailure::TimedOut);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));  // not the answer's arrival

  limits.idle = std::chrono::milliseconds(6000);  // the same wait within the limit brings it
  client.http.setLimits(limits);
  EXPECT_NE(client.body(sim.baseUrl() + "/").find("password"), std::string::npos);
}

TEST(CurlHttpClientTest, AbortEndsARunningRequestAndEveryLaterOne) {
  testing::SimProcess sim({"--demo", "--latency-ms", "3000"});
  Client client;
  HttpAnswer answer;
  const auto start = Clock::now();
  std::thread request([&] { answer = client.http.get(sim.baseUrl() + "/"); });
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // abortAll from another thread ends the waiting get about 300 ms in, far below the 3000 ms
  // latency.
  client.http.abortAll();
  request.join();
  EXPECT_EQ(answer.failure, HttpFailure::Aborted);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(2500));

  sim.reset();
  // The client stays aborted: a later request fails at once as Aborted.
  EXPECT_EQ(client.http.get(sim.baseUrl() + "/__state").failure, HttpFailure::Aborted);
  // Either the simulator recorded nothing, or only its own routes, so no client request went out
  // after the abort.
  EXPECT_TRUE(sim.requests().empty() || clientRequests(sim).empty());
}

TEST(CurlHttpClientTest, ParallelRequestsShareOneStore) {
  testing::SimProcess sim;
  CookieStore cookies;
  CurlHttpClient http(cookies, ServiceHosts{});
  std::atomic<int> runs{0};
  // Every exchange passes through the runner, which here runs the work in place and counts it.
  http.setRunner([&](const std::function<void()>& work) {
    ++runs;
    work();
  });
  http.send(sim.baseUrl() + "/login", "POST", "username=demo&password=demo");

  constexpr int kThreads = 4, kEach = 5;
  std::atomic<int> loggedIn{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Four threads of five GETs each share one client and one store, and each GET must see the
    // login session.
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i)
        if (http.get(sim.baseUrl() + "/disk/home").body.find("initPrefetch('") != std::string::npos)
          ++loggedIn;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(loggedIn, kThreads * kEach);
  // 21 runs against 22 recorded requests: the login's redirect hop runs inside the same exchange
  // as the login.
  EXPECT_EQ(runs, 1 + kThreads * kEach);  // every exchange went through the runner
  EXPECT_EQ(clientRequests(sim).size(), 2u + kThreads * kEach);  // login, its redirect, the rest
}

TEST(CurlHttpClientTest, FollowsRedirectsOnlyWithinTheServiceAndNeverToPlainHttp) {
  const ServiceHosts service{"https://pan.example", "https://static.example"};
  struct Case {
    const char* from;
    const char* to;
    bool allowed;
  };
  const Case cases[] = {
      {"https://pan.example/a", "https://pan.example/b", true},
      {"https://pan.example/a", "https://static.example/x.js", true},
      {"https://pan.example/a", "https://PAN.example:443/b", true},
      {"https://pan.example/a", "http://pan.example/b", false},
      {"https://pan.example/a", "https://evil.example/b", false},
      {"https://pan.example/a", "https://pan.example.evil/b", false},
      {"http://127.0.0.1:5/a", "http://127.0.0.1:5/b", true},
      {"http://127.0.0.1:5/a", "http://127.0.0.1:6/b", false},
      {"https://pan.example/a", "ftp://pan.example/b", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(redirectAllowed(c.from, c.to, service), c.allowed) << c.from << " -> " << c.to;
}

TEST(CurlHttpClientTest, ARedirectedPostNeverReachesAnotherOrigin) {
  testing::SimProcess other;  // a second origin that records what reaches it
  RawPeer service([&](int fd) {
    sendAll(fd, "HTTP/1.1 307 Temporary Redirect\r\nLocation: " + other.baseUrl() +
                    "/api/filemanager\r\nContent-Length: 0\r\n\r\n");
  });
  CookieStore cookies;
  // Both service hosts are the peer's own URL without its trailing slash, so the redirect target
  // is the only foreign origin.
  CurlHttpClient http(cookies, ServiceHosts{service.url().substr(0, service.url().size() - 1),
                                            service.url().substr(0, service.url().size() - 1)});
  const HttpAnswer answer = http.send(service.url() + "api/filemanager", "POST", "filelist=x");
  // A 307 keeps the POST method and body, so following it would carry the POST to the other
  // origin; instead the exchange ends as RedirectRefused.
  EXPECT_EQ(answer.failure, HttpFailure::RedirectRefused);
  EXPECT_TRUE(clientRequests(other).empty());
}

TEST(CurlHttpClientTest, ATricklingAnswerEndsAtTheTotalLimit) {
  std::atomic<bool> done{false};
  RawPeer peer([&](int fd) {
    sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
    // One byte every 100 ms: never idle for long, never at the end.
    while (!done && sendAll(fd, "x")) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  });
  Client client;
  CurlHttpClient::Limits limits;
  // One byte every 100 ms never leaves the client idle for 500 ms, so only the 1500 ms total limit
  // ends the exchange, hence a time between 1400 and 3000 ms.
  limits.idle = std::chrono::milliseconds(500);
  limits.total = std::chrono::milliseconds(1500);
  client.http.setLimits(limits);
  const auto start = Clock::now();
  EXPECT_EQ(client.http.get(peer.url()).failure, HttpFailure::TimedOut);
  const auto took = Clock::now() - start;
  // Stops the peer's write loop so its thread can finish and the destructor's join returns.
  done = true;
  EXPECT_GE(took, std::chrono::milliseconds(1400));
  EXPECT_LT(took, std::chrono::milliseconds(3000));
}

TEST(CurlHttpClientTest, AnEndlessAnswerEndsAtTheSizeLimit) {
  std::atomic<bool> done{false};
  RawPeer peer([&](int fd) {
    sendAll(fd, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    // Each chunk declares hex 10000, which is 65536 bytes, and the stream has no end, so only the
    // size limit can stop it.
    const std::string chunk = "10000\r\n" + std::string(0x10000, 'a') + "\r\n";
    while (!done && sendAll(fd, chunk)) {
    }
  });
  Client client;  // the default limit: 16 MiB
  const HttpAnswer answer = client.http.get(peer.url());
  done = true;
  EXPECT_EQ(answer.failure, HttpFailure::TooLarge);
  // On TooLarge the partial body is discarded rather than returned.
  EXPECT_TRUE(answer.body.empty());
}

}  // namespace
}  // namespace netdisk
