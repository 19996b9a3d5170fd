#include "tasks.h"

#include <set>

#include "name_rules.h"

namespace netdisk::sim {
namespace {

// Task ids are large, like the service's, so that a client that keeps them in 32 bits fails.
constexpr std::uint64_t kFirstTaskId = 300000000000000;

}  // namespace

std::uint64_t TaskBook::submit(TaskKind kind, nlohmann::json list) {
  const std::uint64_t id = kFirstTaskId + nextId_++;
  Task task;
  task.kind = kind;
  task.list = std::move(list);
  task.submitted = std::chrono::steady_clock::now();
  task.stageStart = task.submitted;
  tasks_.emplace(id, std::move(task));
  return id;
}

TaskAnswer TaskBook::query(std::uint64_t id, Account& account, const Options& options) {
  const auto it = tasks_.find(id);
  if (it == tasks_.end()) return {};
  Task& task = it->second;
  const bool endedNow = advance(task, std::chrono::steady_clock::now(), account, options);
  ++task.queriesInStage;
  TaskAnswer answer = answerOf(task);
  answer.endedNow = endedNow;
  return answer;
}

std::vector<std::pair<std::uint64_t, TaskAnswer>> TaskBook::settleDue(Account& account,
                                                                      const Options& options) {
  std::vector<std::pair<std::uint64_t, TaskAnswer>> ended;
  if (options.taskStepMs == 0) return ended;
  const auto now = std::chrono::steady_clock::now();
  for (auto& [id, task] : tasks_) {
    if (task.stage != Stage::Ended && advance(task, now, account, options)) {
      TaskAnswer answer = answerOf(task);
      answer.endedNow = true;
      ended.emplace_back(id, answer);
    }
  }
  return ended;
}

// Moves a task through the stages that are over; true when that ends it.
bool TaskBook::advance(Task& task, std::chrono::steady_clock::time_point now, Account& account,
                       const Options& options) {
  const std::chrono::milliseconds step(options.taskStepMs);
  // With a step time the task is carried out by 2 steps after submission, queried or not.
  const bool overdue = step.count() > 0 && now - task.submitted >= 2 * step;
  const auto stageDone = [&] {
    return overdue || (task.queriesInStage >= options.taskSteps && now - task.stageStart >= step);
  };
  while (task.stage != Stage::Ended && stageDone()) {
    if (task.stage == Stage::Running && options.taskNeverEnds) return false;
    task.stage = task.stage == Stage::Pending ? Stage::Running : Stage::Ended;
    task.queriesInStage = 0;
    // The next stage starts when this one's time ran out, so time alone can end a task.
    task.stageStart += step;
    if (task.stage == Stage::Ended) {
      finish(task, account);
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
  return answer;
}

void TaskBook::finish(Task& task, Account& account) {
  int firstError = 0;
  if (task.kind == TaskKind::Rename) {
    for (const auto& item : task.list) {
      const int err =
          account.rename(item["path"].get<std::string>(), item["newname"].get<std::string>());
      if (err != 0 && firstError == 0) firstError = err;
    }
  } else {
    // Every listed path that exists is removed; the task succeeds only when all existed.
    std::set<std::string> paths;
    for (const auto& item : task.list) paths.insert(item.get<std::string>());
    std::vector<std::string> existing;
    for (const std::string& p : paths) {
      if (account.find(p) != nullptr) {
        existing.push_back(p);
      } else {
        firstError = task_errno::kNotFound;
      }
    }
    for (const std::string& p : existing) account.remove(p);
  }
  task.status = firstError == 0 ? "success" : "failed";
  task.taskErrno = firstError;
}

void TaskBook::clear() {
  tasks_.clear();
  nextId_ = 1;
}

}  // namespace netdisk::sim
