#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace netdisk::testing {

/// One HTTP answer of the simulator; status 0 means no answer (refused, dropped, timed out).
struct SimResponse {
  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;

  /// The first value of a header (name without regard to case), or "".
  std::string header(std::string_view name) const;
  /// Every value of a header, in order (for Set-Cookie).
  std::vector<std::string> headersNamed(std::string_view name) const;
};

/// A logged-in session as the service's pages give it.
struct SimSession {
  std::string cookie;  // Cookie header value: "BDUSS=...; STOKEN=..."
  std::string bdstoken;
  std::string appId;
  std::string userName;

  /// "&channel=chunlei&web=1&app_id=<id>&bdstoken=<token>&clienttype=0"
  std::string apiQuery() const;
};

/// A netdisk-sim process on a free loopback port, stopped (SIGTERM, then SIGKILL) when
/// destroyed. Its standard error (the request log) goes to a file, readable with log().
/// Every call has a time limit, so a broken simulator fails a test instead of hanging it.
/// Throws std::runtime_error when the simulator cannot start.
class SimProcess {
 public:
  explicit SimProcess(std::vector<std::string> args = {"--demo"});
  /// A simulator whose account holds exactly these paths (UTF-8; "x/" is an empty folder).
  static SimProcess withFiles(const std::vector<std::string>& utf8Paths,
                              std::vector<std::string> extraArgs = {});
  ~SimProcess();
  SimProcess(SimProcess&&) noexcept;
  SimProcess& operator=(SimProcess&&) noexcept;

  int port() const;
  /// "http://127.0.0.1:PORT"
  std::string baseUrl() const;
  /// The folder that holds this simulator's temporary files (data file, log).
  std::string tempDir() const;

  /// GET /__state: {"files":[{"path","name","fs_id"}...],"folders":[...]}, ordered by path.
  nlohmann::json state() const;
  /// The paths of state()["files"], in order.
  std::vector<std::string> filePaths() const;
  /// GET /__requests: [{"method","path","query","target","headers":[[n,v]...],"body"}...].
  nlohmann::json requests() const;
  /// POST /__reset: start data back, tasks and request log cleared, sessions ended unless kept.
  void reset(bool keepSessions = false) const;
  /// POST /__clock: the simulator's time moves on by `ms`, as if they had passed.
  void advanceClock(int ms) const;
  /// Waits (a few seconds at most) until the simulator is reading `count` requests besides the
  /// one that asks: a request sent in part is under way. False when it never was.
  bool waitUntilReading(int count) const;

  SimResponse get(const std::string& pathAndQuery, const std::string& cookie = "") const;
  SimResponse post(const std::string& pathAndQuery, const std::string& body,
                   const std::string& cookie = "",
                   const std::string& contentType = "application/x-www-form-urlencoded") const;

  /// Logs in through the form; gives the Cookie header value. Throws when refused.
  std::string loginCookie(const std::string& user = "demo", const std::string& pass = "demo") const;
  /// Logs in and reads bdstoken, user name and app id from the pages, as the client does.
  SimSession login(const std::string& user = "demo", const std::string& pass = "demo") const;

  /// The simulator's standard error so far: one line per request.
  std::string log() const;

  /// Sends SIGTERM and waits; gives the exit status (-1 when it had to be killed or was gone).
  int stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Writes a --data file (a JSON list of the UTF-8 paths) into `dir`; gives the file's path.
std::string writeSimDataFile(const std::string& dir, const std::vector<std::string>& utf8Paths);

/// The path of the netdisk-sim binary this build made.
std::string simBinaryPath();

}  // namespace netdisk::testing
