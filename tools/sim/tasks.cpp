/*
 * Keeps submitted file tasks and moves each through pending, running and ended as queries and
 * simulated time pass, changing the account's files only at the moment a task ends. submit records
 * a task under a large id, query advances the asked task and counts one query in its stage, and
 * settleDue advances every unfinished task without counting queries. advance decides when a stage
 * is over from stageStart, queriesInStage and the step time, and calls finish once, which applies
 * the list to the user's Account and collects failed items and taskErrno.
 */
#include "tasks.h"

#include <algorithm>
#include <set>

#include "name_rules.h"

namespace netdisk::sim {
namespace {

// Task ids are large, like the service's, so that a client that keeps them in 32 bits fails.
constexpr std::uint64_t kFirstTaskId = 300000000000000;

}  // namespace

std::uint64_t TaskBook::submit(TaskKind kind, nlohmann::json list, std::string user,
                               std::chrono::steady_clock::time_point now) {
  const std::uint64_t id = kFirstTaskId + nextId_++;
  Task task;
  task.kind = kind;
  task.list = std::move(list);
  task.user = std::move(user);
  task.submitted = now;
  task.stageStart = task.submitted;
  tasks_.emplace(id, std::move(task));
  return id;
}

TaskAnswer TaskBook::query(std::uint64_t id, const std::string& user,
                           std::chrono::steady_clock::time_point now, Accounts& accounts,
                           const Options& options) {
  const auto it = tasks_.find(id);
  // A task of another user answers exactly like an unknown id, with the default TaskAnswer.
  if (it == tasks_.end() || it->second.user != user) return {};
  Task& task = it->second;
  // Advancing comes before counting this query, so a query counts toward the next check: with
  // taskSteps 2, the first two queries leave a task pending and the third can move it on once a
  // step has passed.
  const bool endedNow = advance(task, now, accounts, options);
  ++task.queriesInStage;
  TaskAnswer answer = answerOf(task);
  answer.endedNow = endedNow;
  if (task.stage == Stage::Ended) {
    // Some services answer "failed" for a task whose end they have already reported.
    if (task.finalAnswered && options.failedAfterEnd) answer.status = "failed";
    task.finalAnswered = true;
  }
  return answer;
}

std::vector<std::pair<std::uint64_t, TaskAnswer>> TaskBook::settleDue(
    std::chrono::steady_clock::time_point now, Accounts& accounts, const Options& options) {
  std::vector<std::pair<std::uint64_t, TaskAnswer>> ended;
  // With no step time, tasks move on only through queries, never in the background.
  if (options.taskStepMs == 0) return ended;
  for (auto& [id, task] : tasks_) {
    if (task.stage != Stage::Ended && advance(task, now, accounts, options)) {
      TaskAnswer answer = answerOf(task);
      answer.endedNow = true;
      ended.emplace_back(id, answer);
    }
  }
  return ended;
}

bool TaskBook::anyUnfinished(const std::string& user, std::chrono::steady_clock::time_point now,
                             Accounts& accounts, const Options& options) {
  // Settling first means a task whose time is over no longer counts as running.
  settleDue(now, accounts, options);
  for (const auto& [id, task] : tasks_)
    if (task.user == user && task.stage != Stage::Ended) return true;
  return false;
}

// Moves a task through the stages that are over; true when that ends it.
bool TaskBook::advance(Task& task, std::chrono::steady_clock::time_point now, Accounts& accounts,
                       const Options& options) {
  // A task of many items takes longer: each item adds a twentieth of a step.
  const double items = static_cast<double>(std::max<size_t>(task.list.size(), 1));
  // Worked example: taskStepMs 1000 with 21 items gives 1000 × (1 + 20/20) = 2000 ms; a single
  // item or an empty list gives 1000 ms.
  const std::chrono::milliseconds step(
      static_cast<long long>(options.taskStepMs * (1.0 + (items - 1.0) / 20.0)));
  // With a step time the task is carried out by 2 steps after submission, queried or not.
  const bool overdue = step.count() > 0 && now - task.submitted >= 2 * step;
  const auto stageDone = [&] {
    return overdue || (task.queriesInStage >= options.taskSteps && now - task.stageStart >= step);
  };
  while (task.stage != Stage::Ended && stageDone()) {
    // A task that never ends stops at Running, so finish is never called and no file changes.
    if (task.stage == Stage::Running && options.taskNeverEnds) return false;
    task.stage = task.stage == Stage::Pending ? Stage::Running : Stage::Ended;
    task.queriesInStage = 0;
    // The next stage starts when this one's time ran out, so time alone can end a task.
    task.stageStart += step;
    if (task.stage == Stage::Ended) {
      // finish runs only on this single transition into Ended, so a task's file changes happen
      // once.
      finish(task, accounts.at(task.user), options);  // tasks are submitted by known accounts
      return true;
    }
  }
  return false;
}

TaskAnswer TaskBook::answerOf(const Task& task) {
  TaskAnswer answer;
  answer.known = true;
  answer.status = task.stage == Stage::Pending   ? "pending"
                  : task.stage == Stage::Running ? "running"
                                                 : task.status;
  answer.taskErrno = task.taskErrno;
  answer.total = task.list.size();
  // Failed items are only reported once the task has ended.
  if (task.stage == Stage::Ended) answer.failed = task.failed;
  return answer;
}

std::vector<FailedItem> restoreItems(const nlohmann::json& fsIds, Account& account) {
  std::vector<FailedItem> failed;
  for (const auto& item : fsIds) {
    const std::uint64_t id = item.get<std::uint64_t>();
    const std::string path = account.recycledPath(id);
    // The path is read before restoring; a failure records it with an empty destination, the error
    // and the fs_id, which the task query then shows.
    if (const int err = account.restore(id); err != 0) failed.push_back({path, "", err, id});
  }
  return failed;
}

void TaskBook::finish(Task& task, Account& account, const Options& options) {
  const auto failItem = [&](std::string from, std::string to, int error) {
    if (task.taskErrno == 0) task.taskErrno = error;
    task.failed.push_back({std::move(from), std::move(to), error});
  };
  if (task.kind == TaskKind::Restore) {
    task.failed = restoreItems(task.list, account);
    // For a restore, task_errno is the first failed item's code.
    if (!task.failed.empty()) task.taskErrno = task.failed.front().errorCode;
  } else if (task.kind == TaskKind::Rename) {
    for (const auto& item : task.list) {
      const std::string path = item["path"].get<std::string>();
      const std::string newName = item["newname"].get<std::string>();
      const bool shared =
          std::find(options.shared.begin(), options.shared.end(), path) != options.shared.end();
      // A listed shared path fails with kShared and the account is not touched.
      const int err = shared ? task_errno::kShared : account.rename(path, newName);
      // The reported destination keeps the parent folder: renaming /a/b.txt to c.txt gives
      // "/a/c.txt".
      if (err != 0) failItem(path, path.substr(0, path.rfind('/') + 1) + newName, err);
    }
  } else if (task.kind == TaskKind::Move || task.kind == TaskKind::Copy) {
    for (const auto& item : task.list) {
      const std::string path = item["path"].get<std::string>();
      const std::string dest = item["dest"].get<std::string>();
      const std::string newName = item["newname"].get<std::string>();
      const bool shared =
          std::find(options.shared.begin(), options.shared.end(), path) != options.shared.end();
      // Copying ignores the shared list; only a move of a shared path fails with kShared.
      const int err = task.kind == TaskKind::Copy ? account.copy(path, dest, newName)
                      : shared                    ? task_errno::kShared
                                                  : account.move(path, dest, newName);
      if (err != 0) failItem(path, childPath(dest, newName), err);
    }
  } else {
    // Every listed path that exists is removed (a folder with its content); the others fail.
    std::set<std::string> paths;
    // The set drops duplicate paths and orders them, so a path listed twice is removed or reported
    // once.
    for (const auto& item : task.list) paths.insert(item.get<std::string>());
    std::vector<std::string> existing;
    // Existence is checked for every path before anything is removed, so a path listed along with
    // its parent folder is not reported missing.
    for (const std::string& path : paths) {
      if (account.find(path) != nullptr) {
        existing.push_back(path);
      } else {
        failItem(path, "", task_errno::kNotFound);
      }
    }
    for (const std::string& path : existing) account.remove(path);
  }
  // Any failed item makes the whole task "failed", even when the other items were carried out.
  task.status = task.failed.empty() ? "success" : "failed";
}

void TaskBook::clear() {
  tasks_.clear();
  // After a clear, ids start again at kFirstTaskId + 1.
  nextId_ = 1;
}

}  // namespace netdisk::sim
