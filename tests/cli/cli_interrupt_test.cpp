// Ctrl-C on the built netdisk-batch-cli, run as a process of its own against netdisk-sim.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/cookie_file.h"
#include "support/sim_process.h"

namespace netdisk::cli {
namespace {

using namespace std::chrono_literals;
using testing::cookieFileFor;
using testing::SimProcess;

std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The built program as its own process, its output in files of `dir`.
class CliProcess {
 public:
  CliProcess(const std::vector<std::string>& args, const std::string& dir) : m_dir(dir) {
    m_pid = fork();
    if (m_pid == 0) {
      const std::string out = dir + "/out.txt", err = dir + "/err.txt";
      if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(126);
      std::vector<char*> argv = {const_cast<char*>(NETDISK_CLI_PATH)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execv(NETDISK_CLI_PATH, argv.data());
      _exit(127);
    }
  }
  ~CliProcess() {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  void interrupt() const { kill(m_pid, SIGINT); }

  /// The exit code once the program has ended within `limit`; -1 when it was ended by a signal,
  /// -2 when it is still running (it is then killed).
  int waitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (std::chrono::steady_clock::now() < end) {
      if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_exited = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      std::this_thread::sleep_for(20ms);
    }
    return -2;
  }

  std::string err() const { return fileText(m_dir + "/err.txt"); }

 private:
  std::string m_dir;
  pid_t m_pid = -1;
  bool m_exited = false;
};

int requestsTo(const SimProcess& sim, const std::string& path) {
  int n = 0;
  for (const auto& request : sim.requests()) n += request["path"] == path;
  return n;
}

TEST(CliInterrupt, CtrlCDuringTheSearchStartsNoBatch) {
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"replace", "zz", "--pages", "2", "--with", "yy"},
           {"delete", "zz", "--pages", "2", "--yes"},
       }) {
    SCOPED_TRACE(command[0]);
    SimProcess sim = SimProcess::withFiles({"/c/zz1.txt", "/c/zz2.txt", "/c/other.txt"});
    const std::string cookies = cookieFileFor(sim);
    std::vector<std::string> args = {"--web-host", sim.baseUrl(), "--cookies", cookies};
    args.insert(args.end(), command.begin(), command.end());
    // The real pacing: after its one page the search pauses 5 s before it ends.
    CliProcess cli(args, sim.tempDir());
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (requestsTo(sim, "/api/search") == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(20ms);
    ASSERT_EQ(requestsTo(sim, "/api/search"), 1);
    cli.interrupt();

    EXPECT_EQ(cli.waitForExit(10s), 1) << cli.err();
    EXPECT_NE(cli.err().find("no file was changed"), std::string::npos) << cli.err();
    EXPECT_EQ(requestsTo(sim, "/api/filemanager"), 0);
    EXPECT_EQ(sim.filePaths(),
              (std::vector<std::string>{"/c/other.txt", "/c/zz1.txt", "/c/zz2.txt"}));
  }
}

// A loopback port whose connections are taken in but never answered.
class SilentPeer {
 public:
  SilentPeer() {
    m_socket = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        listen(m_socket, 8) != 0 ||
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("no loopback port");
    m_port = ntohs(address.sin_port);
  }
  ~SilentPeer() { close(m_socket); }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }
  /// True once a connection waits to be taken in, within `limit`.
  bool connectionWaiting(std::chrono::milliseconds limit) const {
    pollfd waiting{m_socket, POLLIN, 0};
    return poll(&waiting, 1, static_cast<int>(limit.count())) == 1;
  }

 private:
  int m_socket = -1;
  int m_port = 0;
};

TEST(CliInterrupt, ASecondCtrlCAbortsTheRunningRequest) {
  // The session's home page never comes: the request would wait for the 90 s idle limit.
  SilentPeer peer;
  const std::string dir = ::testing::TempDir();
  const std::string cookies = dir + "/silent-cookies.txt";
  std::ofstream(cookies) << "#HttpOnly_127.0.0.1\tFALSE\t/\tFALSE\t0\tBDUSS\tx\n";
  CliProcess cli({"--web-host", peer.origin(), "--cookies", cookies, "whoami"}, dir);
  ASSERT_TRUE(peer.connectionWaiting(10s));
  cli.interrupt();  // stops after the current request: the program keeps waiting for it
  EXPECT_EQ(cli.waitForExit(500ms), -2);
  cli.interrupt();  // gives the request up: the program ends at once, with its own exit code
  EXPECT_EQ(cli.waitForExit(10s), 1) << cli.err();
  EXPECT_NE(cli.err().find("aborting the running request"), std::string::npos) << cli.err();
  EXPECT_NE(cli.err().find("no session token"), std::string::npos) << cli.err();
}

}  // namespace
}  // namespace netdisk::cli
