// A batch run of the built netdisk-batch-cli killed with SIGKILL at several points, then resumed:
// the account ends as an uninterrupted run leaves it, no file renamed twice.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "cli/cli_app.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"
#include "support/spawned_program.h"

namespace netdisk::cli {
namespace {

using namespace std::chrono_literals;
using testing::SimProcess;

// Each request whose path matches adds the bool as 0 or 1.
int count(const nlohmann::json& requests, const std::string& path) {
  int n = 0;
  for (const auto& request : requests) n += request["path"] == path;
  return n;
}

// The lines of the one journal in `folder` of a given type.
int journalLines(const std::string& folder, const std::string& type) {
  // All files in the folder are counted together. A missing folder counts 0, which is the case
  // before the first record line is written.
  int n = 0;
  if (!std::filesystem::exists(folder)) return 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    std::ifstream in(entry.path());
    for (std::string line; std::getline(in, line);)
      n += line.find("\"type\":\"" + type + "\"") != std::string::npos;
  }
  return n;
}

// Kills `pid` with SIGKILL once `now` holds (asked every few milliseconds, for 30 s at most)
// and waits for it; whether it was killed so.
bool killWhen(pid_t pid, const std::function<bool()>& now) {
  const auto end = std::chrono::steady_clock::now() + 30s;
  bool killed = false;
  while (!killed && std::chrono::steady_clock::now() < end) {
    // The predicate is tested before each kill attempt, every 3 ms, so the kill follows the first
    // state that satisfies it.
    if (now()) {
      kill(pid, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(3ms);
  }
  int status = 0;
  // This wait blocks even when no kill was sent. If the point is never reached within 30 s, the
  // program is waited on until it ends by itself.
  waitpid(pid, &status, 0);
  // True only when the kill was sent and the process ended by a signal. A program that exited on
  // its own just before the kill gives false.
  return killed && WIFSIGNALED(status);
}

struct KillPoint {
  const char* what;
  // When to kill, from what the simulator has answered and what the journal holds.
  std::function<bool(const nlohmann::json& requests, const std::string& folder)> now;
};

TEST(CliResume, AKilledRunResumedEndsAsAnUninterruptedOne) {
  const KillPoint points[] = {
      {"while the first submission waits for its answer",
       [](const nlohmann::json& requests, const std::string& folder) {
         // One "send" line is journalled, but no filemanager request has reached the simulator
         // yet.
         return journalLines(folder, "send") == 1 && count(requests, "/api/filemanager") == 0;
       }},
      {"between the third submission and its first query",
       [](const nlohmann::json& requests, const std::string&) {
         // The third filemanager request is also the newest request the simulator has seen, so no
         // query has followed it.
         return count(requests, "/api/filemanager") == 3 &&
                requests.back()["path"] == "/api/filemanager";
       }},
      {"between rows, after the fifth",
       [](const nlohmann::json& requests, const std::string& folder) {
         return journalLines(folder, "done") == 5 && count(requests, "/api/filemanager") == 5;
       }},
  };
  std::vector<std::string> files;
  std::set<std::string> renamedOnce;
  // Renaming KW to KWKW once gives KWKW i.txt, while a second rename would give KWKWKW. The
  // expected set therefore proves each file was renamed exactly once.
  for (int i = 0; i < 8; ++i) {
    files.push_back("/k/KW " + std::to_string(i) + ".txt");
    renamedOnce.insert("/k/KWKW " + std::to_string(i) + ".txt");
  }
  for (const KillPoint& point : points) {
    SCOPED_TRACE(point.what);
    // Each kill point gets a fresh simulator and a fresh state folder. The 60 ms latency and pace
    // 0.2 leave time for a predicate to hold.
    SimProcess sim = SimProcess::withFiles(files, {"--quiet", "--latency-ms", "60"});
    const std::string cookies = testing::cookieFileFor(sim);
    const std::string state = sim.tempDir() + "/state";
    const std::string folder = state + "/netdisk-batch/runs";
    const pid_t pid =
        testing::spawnProgram(NETDISK_CLI_PATH,
                              {"--web-host", sim.baseUrl(), "--cookies", cookies, "--pace-scale",
                               "0.2", "replace", "KW", "--with", "KWKW", "--per-task", "1"},
                              "/dev/null", "/dev/null", {"XDG_STATE_HOME=" + state});
    ASSERT_GT(pid, 0);
    // The test stops at this point if the program was not killed at the chosen moment.
    ASSERT_TRUE(killWhen(pid, [&] { return point.now(sim.requests(), folder); }));

    setenv("XDG_STATE_HOME", state.c_str(), 1);
    std::ostringstream out, err;
    // The resume runs in process, at pace 0, and reads the journal the killed run left in the same
    // state folder.
    const int code = runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies", cookies,
                             "--pace-scale", "0", "resume"},
                            out, err);
    // The variable is unset so the next kill point starts without it.
    unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(code, 0) << err.str();
    const std::vector<std::string> now = sim.filePaths();
    EXPECT_EQ(std::set<std::string>(now.begin(), now.end()), renamedOnce) << err.str();
  }
}

// The account's files as path -> fs_id.
std::map<std::string, std::uint64_t> idsByPath(const SimProcess& sim) {
  // Ids are read from the "files" array of the state and kept in a map, so two snapshots compare
  // regardless of listing order.
  std::map<std::string, std::uint64_t> ids;
  const nlohmann::json state = sim.state();
  for (const auto& file : state["files"]) ids[file["path"]] = file["fs_id"];
  return ids;
}

TEST(CliResume, ASwapAndARotationKilledBetweenTheirStepsEndExactOnResumeAndOnUndo) {
  // Resumed, then undone; or undone at once, from between the steps.
  for (const bool resumeFirst : {true, false}) {
    SCOPED_TRACE(resumeFirst ? "resumed, then undone" : "undone between the steps");
    SimProcess sim = SimProcess::withFiles({"/s/A.txt", "/s/B.txt", "/r/1", "/r/2", "/r/3"},
                                           {"--quiet", "--latency-ms", "60"});
    const std::string cookies = testing::cookieFileFor(sim);
    const std::string state = sim.tempDir() + "/state";
    const std::string folder = state + "/netdisk-batch/runs";
    const std::string table = sim.tempDir() + "/table.csv";
    // The mapping swaps A.txt and B.txt and rotates 1→2→3→1. No target name is free while its
    // owner still holds it.
    std::ofstream(table)
        << "path,new name\n/s/A.txt,B.txt\n/s/B.txt,A.txt\n/r/1,2\n/r/2,3\n/r/3,1\n";
    const std::map<std::string, std::uint64_t> before = idsByPath(sim);
    std::map<std::string, std::uint64_t> expected;
    for (const auto& [from, to] :
         std::vector<std::pair<std::string, std::string>>{{"/s/A.txt", "/s/B.txt"},
                                                          {"/s/B.txt", "/s/A.txt"},
                                                          {"/r/1", "/r/2"},
                                                          {"/r/2", "/r/3"},
                                                          {"/r/3", "/r/1"}})
      expected[to] = before.at(from);
    // One row a task: killed once the five first steps are done, before any second step.
    const pid_t pid = testing::spawnProgram(
        NETDISK_CLI_PATH,
        {"--web-host", sim.baseUrl(), "--cookies", cookies, "--pace-scale", "0.2", "rename", "",
         "--in", "/", "--only", "files", "--mapping", table, "--per-task", "1"},
        "/dev/null", "/dev/null", {"XDG_STATE_HOME=" + state});
    ASSERT_GT(pid, 0);
    // With one row per task, five done rows and five filemanager requests mean every file has had
    // its first step only.
    ASSERT_TRUE(killWhen(pid, [&] {
      return journalLines(folder, "done") == 5 && count(sim.requests(), "/api/filemanager") == 5;
    }));
    // Between the steps every file has its temporary name.
    std::set<std::string> between;
    for (const auto& [path, id] : idsByPath(sim)) between.insert(path);
    // Each first step gave the file a name with a ".~1" suffix, so no second step has run yet.
    EXPECT_EQ(between, (std::set<std::string>{"/r/1.~1", "/r/2.~1", "/r/3.~1", "/s/A.txt.~1",
                                              "/s/B.txt.~1"}));

    setenv("XDG_STATE_HOME", state.c_str(), 1);
    const auto cli = [&](const std::string& command) {
      std::ostringstream out, err;
      const int code = runCli({"netdisk-batch-cli", "--web-host", sim.baseUrl(), "--cookies",
                               cookies, "--pace-scale", "0", command},
                              out, err);
      EXPECT_EQ(code, 0) << command << ": " << err.str();
    };
    // Resumed first, the run must finish exactly, and the undo then works from the finished state.
    // Otherwise the undo works straight from the half-done state.
    if (resumeFirst) {
      cli("resume");
      EXPECT_EQ(idsByPath(sim), expected);
    }
    cli("undo");
    // The original ids must be back at their original paths, not merely the original names.
    EXPECT_EQ(idsByPath(sim), before);
    unsetenv("XDG_STATE_HOME");
  }
}

}  // namespace
}  // namespace netdisk::cli
