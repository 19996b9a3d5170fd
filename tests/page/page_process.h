#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "support/spawned_program.h"

// `netdisk-batch-cli ui --no-browser` as a process of its own, and the requests a browser (or
// another program) sends it.
namespace netdisk::page {

using namespace std::chrono_literals;

class PageProcess {
 public:
  /// Serves the page against the simulator at `webHost`, its state under `dir`.
  PageProcess(const std::string& webHost, const std::string& dir) : m_dir(dir) {
    std::filesystem::create_directories(dir);
    m_pid = testing::spawnProgram(
        NETDISK_CLI_PATH, {"--web-host", webHost, "--pace-scale", "0.01", "ui", "--no-browser"},
        dir + "/out.txt", dir + "/err.txt", {"XDG_STATE_HOME=" + dir + "/state"});
    for (int i = 0; i < 500 && m_address.empty(); ++i) {
      std::ifstream out(dir + "/out.txt");
      std::string line;
      if (std::getline(out, line) && out.good())
        m_address = line;
      else
        std::this_thread::sleep_for(10ms);
    }
    const std::size_t colon = m_address.rfind(':');
    m_port = colon == std::string::npos ? 0 : std::stoi(m_address.substr(colon + 1));
    m_token = m_address.substr(m_address.find("token=") + 6);
  }
  ~PageProcess() {
    if (m_pid > 0 && !m_exited) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }

  /// The exit code once it ended within `limit`; -2 while it runs.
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
  void interrupt() const { kill(m_pid, SIGINT); }

  const std::string& address() const { return m_address; }
  int port() const { return m_port; }
  const std::string& token() const { return m_token; }
  std::string host() const { return "127.0.0.1:" + std::to_string(m_port); }
  std::string origin() const { return "http://" + host(); }

  /// A client that sends exactly the headers given (Host included when given).
  httplib::Client client() const {
    httplib::Client client("127.0.0.1", m_port);
    client.set_connection_timeout(5);
    client.set_read_timeout(10);
    return client;
  }

  /// Exchanges the start token for the session cookie ("name=value"); empty when refused.
  std::string session() {
    auto answer = client().Get("/?token=" + m_token);
    if (!answer || answer->status != 303) return {};
    const std::string cookie = answer->get_header_value("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
  }
  /// The CSRF token the page reads with its session.
  std::string csrf(const std::string& session) {
    auto answer = client().Get("/api/state", {{"Cookie", session}});
    if (!answer || answer->status != 200) return {};
    return nlohmann::json::parse(answer->body).value("csrf", "");
  }
  /// A POST as the page sends it.
  httplib::Result post(const std::string& path, const std::string& session, const std::string& csrf,
                       const std::string& body = "{}") {
    return client().Post(path.c_str(),
                         {{"Cookie", session}, {"Origin", origin()}, {"X-CSRF-Token", csrf}}, body,
                         "application/json");
  }

 private:
  std::string m_dir;
  pid_t m_pid = -1;
  bool m_exited = false;
  std::string m_address;
  int m_port = 0;
  std::string m_token;
};

}  // namespace netdisk::page
