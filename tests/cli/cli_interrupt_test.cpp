// Ctrl-C on the built netdisk-batch-cli, run as a process of its own against netdisk-sim.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "cli_process.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"

namespace netdisk::cli {
namespace {

using namespace std::chrono_literals;
using testing::cookieFileFor;
using testing::SimProcess;

int requestsTo(const SimProcess& sim, const std::string& path) {
  int n = 0;
  for (const auto& request : sim.requests()) n += request["path"] == path;
  return n;
}

// Waits up to `limit` until the simulator has taken `count` requests to `path`.
void waitForRequests(const SimProcess& sim, const std::string& path, int count,
                     std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (requestsTo(sim, path) < count && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
}

TEST(CliInterrupt, CtrlCDuringTheSearchStartsNoBatch) {
  for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
           {"replace", "zz", "--with", "yy"},
           {"delete", "zz", "--yes"},
       }) {
    SCOPED_TRACE(command[0]);
    // 150 files: after its first page the search pauses 5 s before the second (at the
    // careful pace).
    std::vector<std::string> files = {"/c/other.txt"};
    for (int i = 100; i < 250; ++i) files.push_back("/c/zz" + std::to_string(i) + ".txt");
    SimProcess sim = SimProcess::withFiles(files, {"--quiet"});
    const std::string cookies = cookieFileFor(sim);
    std::vector<std::string> args = {"--web-host", sim.baseUrl(), "--cookies",
                                     cookies,      "--pace",      "careful"};
    args.insert(args.end(), command.begin(), command.end());
    CliProcess cli(args, sim.tempDir());
    waitForRequests(sim, "/api/search", 1, 30s);
    ASSERT_EQ(requestsTo(sim, "/api/search"), 1) << cli.err();
    cli.interrupt();

    EXPECT_EQ(cli.waitForExit(10s), 1) << cli.err();
    EXPECT_NE(cli.err().find("no file was changed"), std::string::npos) << cli.err();
    EXPECT_EQ(requestsTo(sim, "/api/filemanager"), 0);
    EXPECT_EQ(sim.filePaths().size(), files.size());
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

std::vector<std::string> numbered(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back("/s/KW " + std::to_string(100 + i) + ".txt");
  return paths;
}

// Every row on the output is one the account agrees with: a "成功" row was renamed, and every
// renamed file has its row. Gives the rows.
std::vector<std::string> expectRowsAgree(const std::string& out, const SimProcess& sim) {
  std::vector<std::string> rows;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  const std::vector<std::string> files = sim.filePaths();
  size_t renamed = 0;
  for (const std::string& file : files) renamed += file.find("/s/X ") == 0;
  size_t successes = 0;
  for (const std::string& row : rows) {
    const std::string path =
        row.substr(row.find('\t') + 1, row.find('\t', row.find('\t') + 1) - row.find('\t') - 1);
    if (row.find("\t成功\t") == std::string::npos) continue;
    ++successes;
    const std::string renamedPath = "/s/X" + path.substr(std::string("/s/KW").size());
    EXPECT_NE(std::find(files.begin(), files.end(), renamedPath), files.end()) << row;
  }
  EXPECT_EQ(successes, renamed);
  return rows;
}

TEST(CliInterrupt, AStopSignalMidRunLeavesEveryDecidedRowOnTheOutput) {
  for (const int number : {SIGTERM, SIGHUP, SIGINT}) {
    SCOPED_TRACE(number);
    SimProcess sim = SimProcess::withFiles(numbered(30), {"--quiet"});
    const std::string cookies = cookieFileFor(sim);
    CliProcess cli({"--web-host", sim.baseUrl(), "--cookies", cookies, "--pace-scale", "0.05",
                    "replace", "KW", "--with", "X", "--per-task", "1"},
                   sim.tempDir());
    waitForRequests(sim, "/api/filemanager", 5, 20s);
    cli.signal(number);
    EXPECT_EQ(cli.waitForExit(10s), 1) << cli.err();
    const std::vector<std::string> rows = expectRowsAgree(cli.out(), sim);
    EXPECT_EQ(rows.size(), 30u);  // the rows not sent are printed too, skipped
    EXPECT_LT(requestsTo(sim, "/api/filemanager"), 12);
    EXPECT_NE(cli.err().find("stopped after"), std::string::npos) << cli.err();
  }
}

TEST(CliInterrupt, AKilledRunHasFlushedEveryRowItDecided) {
  SimProcess sim = SimProcess::withFiles(numbered(30), {"--quiet"});
  const std::string cookies = cookieFileFor(sim);
  CliProcess cli({"--web-host", sim.baseUrl(), "--cookies", cookies, "--pace-scale", "0.05",
                  "replace", "KW", "--with", "X", "--per-task", "1"},
                 sim.tempDir());
  waitForRequests(sim, "/api/filemanager", 8, 20s);
  cli.signal(SIGKILL);
  EXPECT_EQ(cli.waitForExit(10s), -1);
  // The row of a rename carried out as the kill came may be missing; no row is wrong.
  const std::vector<std::string> rows = [&] {
    std::vector<std::string> r;
    std::istringstream in(cli.out());
    for (std::string line; std::getline(in, line);) r.push_back(line);
    return r;
  }();
  size_t renamed = 0;
  for (const std::string& file : sim.filePaths()) renamed += file.find("/s/X ") == 0;
  EXPECT_GE(rows.size() + 1, renamed);
  EXPECT_GE(rows.size(), 6u);
  for (const std::string& row : rows) EXPECT_NE(row.find("\t成功\t"), std::string::npos) << row;
}

// The program run by a shell, so that its output can be a closed pipe or a full disk.
int runShell(const std::string& script) {
  const int status = std::system(("bash -c '" + script + "'").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(CliInterrupt, AClosedPipeOrAFullDiskStopsTheRunWithAnError) {
  for (const std::string& sink :
       {std::string("| head -n 1 >/dev/null"), std::string(">/dev/full")}) {
    SCOPED_TRACE(sink);
    SimProcess sim = SimProcess::withFiles(numbered(30), {"--quiet"});
    const std::string cookies = cookieFileFor(sim);
    const std::string codeFile = sim.tempDir() + "/code.txt";
    const std::string command =
        std::string(NETDISK_CLI_PATH) + " --web-host " + sim.baseUrl() + " --cookies " + cookies +
        " --pace-scale 0.01 replace KW --with X --per-task 1 2>" + sim.tempDir() + "/err.txt " +
        sink + "; echo ${PIPESTATUS[0]} >" + codeFile;
    runShell(command);
    EXPECT_EQ(fileText(codeFile), "1\n") << fileText(sim.tempDir() + "/err.txt");
    size_t renamed = 0;
    for (const std::string& file : sim.filePaths()) renamed += file.find("/s/X ") == 0;
    EXPECT_LE(renamed, 3u);  // the run stopped at the first failed write, not at its end
    EXPECT_NE(fileText(sim.tempDir() + "/err.txt").find("stopped after"), std::string::npos);
  }
}

}  // namespace
}  // namespace netdisk::cli
