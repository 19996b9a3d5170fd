#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "account.h"
#include "options.h"

namespace netdisk::sim {

enum class TaskKind { Rename, Delete };

/// What a task query reports.
struct TaskAnswer {
  bool known = false;
  std::string status;  // "pending", "running", "success" or "failed"
  int taskErrno = 0;
  bool endedNow = false;  // this query ended the task
};

/// The file-manager tasks. A stage ends after its --task-steps queries and --task-step-ms time;
/// a task changes the account when it ends. With a step time, a task also ends by itself two
/// steps after its submission, queried or not. Not thread-safe: the simulator's mutex guards it.
class TaskBook {
 public:
  /// Registers a task over a checked file list; gives its id.
  std::uint64_t submit(TaskKind kind, nlohmann::json list);

  TaskAnswer query(std::uint64_t id, Account& account, const Options& options);

  /// Ends every task whose time is over (only with a step time), as the service carries tasks
  /// out whether anyone asks; gives the ids and ends of those it ended.
  std::vector<std::pair<std::uint64_t, TaskAnswer>> settleDue(Account& account,
                                                              const Options& options);

  void clear();

 private:
  enum class Stage { Pending, Running, Ended };
  struct Task {
    TaskKind kind = TaskKind::Rename;
    nlohmann::json list;
    Stage stage = Stage::Pending;
    int queriesInStage = 0;
    std::chrono::steady_clock::time_point submitted;
    std::chrono::steady_clock::time_point stageStart;
    std::string status;
    int taskErrno = 0;
  };

  static bool advance(Task& task, std::chrono::steady_clock::time_point now, Account& account,
                      const Options& options);
  static TaskAnswer answerOf(const Task& task);
  static void finish(Task& task, Account& account);

  std::map<std::uint64_t, Task> tasks_;
  std::uint64_t nextId_ = 1;
};

}  // namespace netdisk::sim
