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

enum class TaskKind { Rename, Delete, Restore, Move, Copy };

/// An item of a task that could not be carried out.
struct FailedItem {
  std::string from;  // the item's path
  std::string to;    // its new path (rename), "" (delete, restore)
  int errorCode = 0;
  std::uint64_t fsId = 0;  // restore: the recycled entry's id
};

/// What a task query reports.
struct TaskAnswer {
  bool known = false;
  std::string status;  // "pending", "running", "success" or "failed"
  int taskErrno = 0;
  bool endedNow = false;  // this query ended the task
  std::vector<FailedItem> failed;
  size_t total = 0;  // items of the task
};

/// Carries out a restore of these fs_ids from the recycle bin, each on its own; gives the items
/// that failed (-9 not in the recycle bin, -8 the path is taken).
std::vector<FailedItem> restoreItems(const nlohmann::json& fsIds, Account& account);

/// The file-manager and recycle-bin tasks. A stage ends after its --task-steps queries and its time
/// (the step time, longer for a task of many items); a task changes the account when it ends, each
/// item on its own: a failed item does not stop the others. With a step time, a task also ends by
/// itself two steps after its submission, queried or not. Not thread-safe: the simulator's
/// mutex guards it.
class TaskBook {
 public:
  /// Times are the simulator's clock (`now`).
  /// Registers a task of `user` over a checked file list; gives its id.
  std::uint64_t submit(TaskKind kind, nlohmann::json list, std::string user,
                       std::chrono::steady_clock::time_point now);

  /// The task `id` of `user` (another user's task is not known to them).
  TaskAnswer query(std::uint64_t id, const std::string& user,
                   std::chrono::steady_clock::time_point now, Accounts& accounts,
                   const Options& options);

  /// Ends every task whose time is over (only with a step time), as the service carries tasks
  /// out whether anyone asks; gives the ids and ends of those it ended.
  std::vector<std::pair<std::uint64_t, TaskAnswer>> settleDue(
      std::chrono::steady_clock::time_point now, Accounts& accounts, const Options& options);

  /// Whether a task of `user` has not ended yet (tasks whose time is over are ended first).
  bool anyUnfinished(const std::string& user, std::chrono::steady_clock::time_point now,
                     Accounts& accounts, const Options& options);

  void clear();

 private:
  enum class Stage { Pending, Running, Ended };
  struct Task {
    TaskKind kind = TaskKind::Rename;
    nlohmann::json list;
    std::string user;  // whose files it changes
    Stage stage = Stage::Pending;
    int queriesInStage = 0;
    std::chrono::steady_clock::time_point submitted;
    std::chrono::steady_clock::time_point stageStart;
    std::string status;
    int taskErrno = 0;
    std::vector<FailedItem> failed;
    bool finalAnswered = false;  // a query has reported its end
  };

  static bool advance(Task& task, std::chrono::steady_clock::time_point now, Accounts& accounts,
                      const Options& options);
  static TaskAnswer answerOf(const Task& task);
  static void finish(Task& task, Account& account, const Options& options);

  std::map<std::uint64_t, Task> tasks_;
  std::uint64_t nextId_ = 1;
};

}  // namespace netdisk::sim
