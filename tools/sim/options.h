#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace netdisk::sim {

enum class FailKind { Status500, Drop, Garbage, Truncate };

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  bool demo = false;
  std::string dataFile;
  int files = 0;
  int treeFiles = 0;  // --tree FILES:FOLDERS
  int treeFolders = 0;
  std::uint64_t seed = 1;
  int taskSteps = 1;   // queries answered in each of "pending" and "running"
  int taskStepMs = 0;  // least time each of those stages lasts
  int latencyMs = 0;
  double failRate = 0;
  FailKind failKind = FailKind::Status500;
  bool failPages = false;  // faults also hit the pages, not only /api and /share
  bool taskNeverEnds = false;
  int expireSessionAfter = 0;  // requests a session serves; 0 = never expires
  int minIntervalMs = 0;
  int rateBurst = 0;                // API requests an account may make at once; 0 = no limit
  double ratePerSecond = 0;         // ... and the rate they are allowed again at
  int maxFilesPerTask = 100;        // a file-manager request with more is refused with errno 3
  bool busyWhileRunning = false;    // a submission while a task runs is refused with errno 111
  int tokenExpiresAfter = 0;        // API requests a bdstoken serves before errno 112; 0 = never
  bool verifyDeletes = false;       // delete submissions are refused with errno 132
  std::vector<std::string> shared;  // paths that cannot be renamed (-22)
  bool failedAfterEnd = false;      // queries of an ended task answer "failed" after the first
  bool restoreAtOnce = false;       // a restore from the recycle bin answers its end, no task
  bool fuzzy = false;               // search also lists names holding the key's characters in order
  std::string appId = "250528";
  std::vector<std::pair<std::string, std::string>> accounts{{"demo", "demo"}};
  bool quiet = false;
  bool exitWithStdin = false;  // end when standard input closes (the harness has gone)
};

/// Parses the command line. On a bad option, `error` says why; on --help, `help` is set.
struct ParsedOptions {
  Options options;
  bool help = false;
  std::string error;
};
ParsedOptions parseOptions(const std::vector<std::string>& args);

/// The --help text.
std::string usageText();

}  // namespace netdisk::sim
