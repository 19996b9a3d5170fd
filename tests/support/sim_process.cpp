/*
 * Starts a netdisk-sim process for tests and talks to it over loopback HTTP. On POSIX it spawns
 * the binary with posix_spawn. Its standard input is a pipe that this process holds open. Its
 * standard output gives the port it prints first, and its standard error goes to a log file in its
 * own temporary folder. On Windows a launcher found through NETDISK_SIM_LAUNCHER starts and stops
 * it instead. Impl owns the process handle, the port and the folder, and its destructor stops the
 * process before removing the folder. Each query builds a fresh httplib client against the
 * simulator's /__ endpoints, and login posts the form and then reads session values out of the
 * returned pages.
 */
#include "support/sim_process.h"

#if !defined(_WIN32)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <httplib.h>

#if !defined(_WIN32)
extern char** environ;
#endif

namespace netdisk::testing {
namespace {

namespace fs = std::filesystem;

// Limits for the port line to appear after spawning, and for the process to exit after SIGTERM
// before SIGKILL is sent.
constexpr int kStartTimeoutMs = 15000;
constexpr int kStopTimeoutMs = 5000;

// Lengths must match first; each byte is cast to unsigned char so std::tolower gets a valid
// argument.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Gives the text between the first `start` and the first `end` after it, or "" when either is
// missing; e.g. between("a[x]b", "[", "]") gives "x".
std::string between(const std::string& text, const std::string& start, const std::string& end) {
  const size_t a = text.find(start);
  if (a == std::string::npos) return {};
  const size_t b = text.find(end, a + start.size());
  if (b == std::string::npos) return {};
  return text.substr(a + start.size(), b - a - start.size());
}

// Keeps letters, digits and "-._~" and percent-encodes every other byte on its own, so a space
// becomes "%20" and each byte of a multi-byte character gets its own escape.
std::string formEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (std::isalnum(b) || c == '-' || c == '.' || c == '_' || c == '~') {
      out.push_back(c);
    } else {
      // High nibble then low nibble: 0x2F gives "%2F".
      out += {'%', kHex[b >> 4], kHex[b & 15]};
    }
  }
  return out;
}

#if defined(_WIN32)
// Under wine the simulator runs natively: scripts/sim-launcher starts and stops it, at the
// address in NETDISK_SIM_LAUNCHER ("127.0.0.1:PORT"). Its folders are the host's, reached
// through wine's drive of the host's root.
nlohmann::json askLauncher(const std::string& path, const nlohmann::json& request) {
  // A missing or empty address, no answer, or a status other than 200 each throw.
  const char* address = std::getenv("NETDISK_SIM_LAUNCHER");
  if (!address || !*address)
    throw std::runtime_error("NETDISK_SIM_LAUNCHER is not set: start scripts/sim-launcher");
  httplib::Client launcher(std::string("http://") + address);
  launcher.set_read_timeout(30);
  const auto answer = launcher.Post(path, request.dump(), "application/json");
  if (!answer) throw std::runtime_error("the simulator launcher did not answer " + path);
  // The body is parsed before the status check so that the launcher's "error" text can be the
  // exception message.
  const nlohmann::json body = nlohmann::json::parse(answer->body);
  if (answer->status != 200) throw std::runtime_error(body.value("error", path + " failed"));
  return body;
}

// The launcher makes the folder, so its path is one the simulator it starts can use.
std::string makeTempDir() { return askLauncher("/dir", nlohmann::json::object())["dir"]; }
#else
std::string makeTempDir() {
  // Falls back to /tmp when TMPDIR is unset or empty; mkdtemp fills in the six X's in place, which
  // is why the string's own buffer is passed.
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/netdisk-sim-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temp dir");
  return pattern;
}
#endif

// A failed request leaves status 0, the "no answer" value, with an empty body and no headers.
SimResponse toResponse(const httplib::Result& result) {
  SimResponse r;
  if (!result) return r;
  r.status = result->status;
  r.body = result->body;
  for (const auto& [name, value] : result->headers) r.headers.emplace_back(name, value);
  return r;
}

}  // namespace

#if defined(NETDISK_SIM_PATH)
// The build gives the binary's path; the other text below is only a description for error
// messages.
std::string simBinaryPath() { return NETDISK_SIM_PATH; }
#else
std::string simBinaryPath() { return "netdisk-sim (started by scripts/sim-launcher)"; }
#endif

// The first header whose name matches regardless of case, or "" when none does.
std::string SimResponse::header(std::string_view name) const {
  for (const auto& [n, v] : headers) {
    if (sameName(n, name)) return v;
  }
  return {};
}

std::vector<std::string> SimResponse::headersNamed(std::string_view name) const {
  std::vector<std::string> values;
  for (const auto& [n, v] : headers) {
    if (sameName(n, name)) values.push_back(v);
  }
  return values;
}

std::string SimSession::apiQuery() const {
  return "&channel=chunlei&web=1&app_id=" + appId + "&bdstoken=" + bdstoken + "&clienttype=0";
}

std::string writeSimDataFile(const std::string& dir, const std::vector<std::string>& utf8Paths) {
  // Creates the folder and its parents when needed; truncating makes a rewrite in the same folder
  // replace the old list, and the stream check after writing catches a failed open or write.
  fs::create_directories(dir);
  // Joined with "/": under wine the simulator that reads it is the host's.
  const std::string file = dir + "/sim-data.json";
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << nlohmann::json(utf8Paths).dump();
  if (!out) throw std::runtime_error("cannot write " + file);
  return file;
}

struct SimProcess::Impl {
#if defined(_WIN32)
  // Zero means no simulator is running.
  int id = 0;  // the launcher's number of the simulator
#else
  // -1 means no child process to signal or wait for.
  pid_t pid = -1;
  int lifeline = -1;  // the simulator's standard input; it ends when this closes
#endif
  int port = 0;
  std::string dir;
  std::string logFile;

  // Stops the simulator first, then removes the folder with its log and data file; errors while
  // removing are ignored.
  ~Impl() {
    stop();
    if (!dir.empty()) {
      std::error_code ignored;
      fs::remove_all(dir, ignored);
    }
  }

  /// Ends the simulator; gives its exit status (-1 when it had to be killed or was gone).
  int stop();
  /// Starts the simulator with `args`; its port is known afterwards.
  void start(std::vector<std::string> args);

  // Reads the whole log as bytes; a missing file gives "".
  std::string readLog() const {
    std::ifstream in(logFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // A new client for each call, with connect, read and write limits of 5, 30 and 10 seconds.
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5);
    c.set_read_timeout(30);
    c.set_write_timeout(10);
    return c;
  }
};

#if defined(_WIN32)
// The id is cleared before the launcher is asked, so a second stop, such as the destructor's after
// an explicit one, gives -1 without asking again.
int SimProcess::Impl::stop() {
  if (id <= 0) return -1;
  const int stopped = id;
  id = 0;
  return askLauncher("/stop", {{"id", stopped}})["status"].get<int>();
}

void SimProcess::Impl::start(std::vector<std::string> args) {
  const nlohmann::json started = askLauncher("/start", {{"args", args}, {"dir", dir}});
  id = started["id"].get<int>();
  port = started["port"].get<int>();
}
#else
// Closes the lifeline, sends SIGTERM, then polls waitpid every 5 ms for up to 5 s.
int SimProcess::Impl::stop() {
  if (lifeline >= 0) close(lifeline);
  lifeline = -1;
  // Reached after a start that never spawned, or on a second stop.
  if (pid <= 0) return -1;
  kill(pid, SIGTERM);
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStopTimeoutMs);
  int status = 0;
  int result = -1;
  while (true) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      // A process ended by a signal rather than an exit counts as -1.
      result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      break;
    }
    // waitpid failing, for instance when the child was already reaped, ends the wait with -1.
    if (done < 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // The blocking wait after SIGKILL reaps the child so no zombie is left.
      waitpid(pid, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  pid = -1;
  return result;
}

void SimProcess::Impl::start(std::vector<std::string> args) {
  // The binary's path becomes argv[0]; "--port 0" leaves the port to the simulator, which reports
  // it on standard output.
  args.insert(args.begin(), simBinaryPath());
  args.push_back("--port");
  args.push_back("0");
  // Should the test process die without stopping it, the closed pipe ends the simulator.
  args.push_back("--exit-with-stdin");
  std::vector<char*> argv;
  // argv points into the strings of `args`, which must stay alive until posix_spawn returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  int in[2];
  // O_CLOEXEC keeps these pipe ends out of other spawned children; the dup2 actions give the child
  // descriptors 0, 1 and 2 without that flag.
  if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    throw std::runtime_error("pipe failed");
  }
  // Closing this write end in stop gives the simulator end-of-file on its standard input.
  lifeline = in[1];
  const int err = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // When the log cannot be opened, the child inherits this process's standard error.
  if (err >= 0) posix_spawn_file_actions_adddup2(&actions, err, 2);
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends so that reading out[0] sees end-of-file once the simulator
  // closes its output or exits.
  close(out[1]);
  close(in[0]);
  if (err >= 0) close(err);
  if (rc != 0) {
    close(out[0]);
    // Reset so stop does not signal a pid that posix_spawn may have left unset.
    pid = -1;
    throw std::runtime_error("cannot start " + simBinaryPath());
  }

  // The first line of standard output is the port.
  std::string line;
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  // Reads until a newline arrives; each poll waits only for what is left of the 15 s, and a
  // timeout, end-of-file or read error stops the loop.
  while (line.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd pfd{out[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
    char buf[64];
    const ssize_t n = read(out[0], buf, sizeof(buf));
    if (n <= 0) break;
    line.append(buf, static_cast<size_t>(n));
  }
  close(out[0]);
  // atoi takes the leading digits, so "43117\n" gives 43117, while an empty or non-numeric line
  // gives 0 and fails the check below.
  port = std::atoi(line.c_str());
  if (port <= 0) {
    // Ends the process before throwing, and includes the log so the failure shows why it did not
    // start.
    stop();
    throw std::runtime_error("netdisk-sim did not start: " + readLog());
  }
}
#endif

// The folder and log path must be set before start, which opens the log on POSIX or passes the
// folder to the launcher on Windows.
SimProcess::SimProcess(std::vector<std::string> args) : impl_(std::make_unique<Impl>()) {
  impl_->dir = makeTempDir();
  impl_->logFile = impl_->dir + "/sim.log";
  impl_->start(std::move(args));
}

// The data file must exist before the simulator starts, but the simulator's own folder is made
// only by its constructor, so the file is written to a staging folder first. Afterwards it is
// moved into the simulator's folder and the staging folder is removed, leaving one folder that
// goes away with the process.
SimProcess SimProcess::withFiles(const std::vector<std::string>& utf8Paths,
                                 std::vector<std::string> extraArgs) {
  const std::string dir = makeTempDir();
  const std::string file = writeSimDataFile(dir, utf8Paths);
  extraArgs.insert(extraArgs.begin(), {"--data", file});
  try {
    SimProcess sim(std::move(extraArgs));
    fs::rename(file, fs::path(sim.tempDir()) / "sim-data.json");
    fs::remove_all(dir);
    return sim;
  } catch (...) {
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    throw;
  }
}

// Defaulted here, where Impl is a complete type, as std::unique_ptr<Impl> requires for destruction
// and move assignment.
SimProcess::~SimProcess() = default;
SimProcess::SimProcess(SimProcess&&) noexcept = default;
SimProcess& SimProcess::operator=(SimProcess&&) noexcept = default;

int SimProcess::port() const { return impl_->port; }
std::string SimProcess::baseUrl() const {
  return "http://127.0.0.1:" + std::to_string(impl_->port);
}
std::string SimProcess::tempDir() const { return impl_->dir; }
std::string SimProcess::log() const { return impl_->readLog(); }
int SimProcess::stop() { return impl_->stop(); }

SimResponse SimProcess::get(const std::string& pathAndQuery, const std::string& cookie) const {
  httplib::Headers headers;
  // An empty cookie sends no Cookie header at all.
  if (!cookie.empty()) headers.emplace("Cookie", cookie);
  return toResponse(impl_->client().Get(pathAndQuery, headers));
}

SimResponse SimProcess::post(const std::string& pathAndQuery, const std::string& body,
                             const std::string& cookie, const std::string& contentType) const {
  httplib::Headers headers;
  if (!cookie.empty()) headers.emplace("Cookie", cookie);
  return toResponse(impl_->client().Post(pathAndQuery, headers, body, contentType));
}

nlohmann::json SimProcess::state() const {
  const SimResponse r = get("/__state");
  // No answer (status 0) counts as a failure too.
  if (r.status != 200) throw std::runtime_error("GET /__state failed");
  return nlohmann::json::parse(r.body);
}

std::vector<std::string> SimProcess::filePaths() const {
  const nlohmann::json current = state();
  std::vector<std::string> paths;
  for (const auto& f : current["files"]) paths.push_back(f["path"].get<std::string>());
  return paths;
}

nlohmann::json SimProcess::requests() const {
  const SimResponse r = get("/__requests");
  if (r.status != 200) throw std::runtime_error("GET /__requests failed");
  return nlohmann::json::parse(r.body);
}

void SimProcess::reset(bool keepSessions) const {
  const SimResponse r = post(keepSessions ? "/__reset?keep_sessions=1" : "/__reset", "");
  if (r.status != 200) throw std::runtime_error("POST /__reset failed");
}

void SimProcess::advanceClock(int ms) const {
  const SimResponse r = post("/__clock?advance_ms=" + std::to_string(ms), "");
  if (r.status != 200) throw std::runtime_error("POST /__clock failed");
}

// Polls /__state up to 500 times, 10 ms apart; the state request is itself being read, so
// "reading" must exceed `count`.
bool SimProcess::waitUntilReading(int count) const {
  for (int tries = 0; tries < 500; ++tries) {
    if (state().value("reading", 0) > count) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Each Set-Cookie value is cut at its first ';' and the parts are joined with "; ": "BDUSS=a;
// Path=/" and "STOKEN=b; HttpOnly" give "BDUSS=a; STOKEN=b".
std::string SimProcess::loginCookie(const std::string& user, const std::string& pass) const {
  const std::string body = "username=" + formEncode(user) + "&password=" + formEncode(pass);
  const SimResponse r = post("/login", body);
  std::string cookie;
  for (const std::string& set : r.headersNamed("Set-Cookie")) {
    if (!cookie.empty()) cookie += "; ";
    cookie += set.substr(0, set.find(';'));
  }
  // Anything but a redirect carrying at least one cookie is a refusal.
  if (r.status != 302 || cookie.empty())
    throw std::runtime_error("login refused for " + user + " (status " + std::to_string(r.status) +
                             ")");
  return cookie;
}

SimSession SimProcess::login(const std::string& user, const std::string& pass) const {
  SimSession s;
  s.cookie = loginCookie(user, pass);
  const std::string home = get("/disk/home", s.cookie).body;
  // The token is the first argument of the home page's initPrefetch call, and the user name is the
  // quoted argument after it; missing markers leave "".
  s.bdstoken = between(home, "initPrefetch('", "',");
  s.userName = between(home, s.bdstoken + "', '", "')");
  const std::string script =
      get("/box-static/disk-system-cdn/js/prefetch_5b01cf1.js", s.cookie).body;
  // The app id is the text between two fixed markers in that script; a missing marker leaves it
  // "".
  s.appId = between(script, "ei&web=1&app_id=", ",s(n,r,a,c,o");
  return s;
}

}  // namespace netdisk::testing
