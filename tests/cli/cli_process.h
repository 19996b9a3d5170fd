#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/spawned_program.h"

// The built netdisk-batch-cli as a process of its own.
namespace netdisk::cli {

using namespace std::chrono_literals;

inline std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The built program as its own process, its output in files of `dir`.
class CliProcess {
 public:
  /// `environment` ("NAME=value") is added to the test's; with `closedOutput` the program starts
  /// with its standard output closed.
  CliProcess(const std::vector<std::string>& args, const std::string& dir,
             const std::vector<std::string>& environment = {}, bool closedOutput = false)
      : m_dir(dir),
        m_pid(testing::spawnProgram(NETDISK_CLI_PATH, args, closedOutput ? "" : dir + "/out.txt",
                                    dir + "/err.txt", environment)) {}
  ~CliProcess() {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  void interrupt() const { signal(SIGINT); }
  void signal(int number) const { kill(m_pid, number); }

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
  std::string out() const { return fileText(m_dir + "/out.txt"); }

 private:
  std::string m_dir;
  pid_t m_pid = -1;
  bool m_exited = false;
};

}  // namespace netdisk::cli
