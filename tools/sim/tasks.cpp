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
  task.stageStart = std::chrono::steady_clock::now();
  tasks_.emplace(id, std::move(task));
  return id;
}

TaskAnswer TaskBook::query(std::uint64_t id, Account& account, const Options& options) {
  const auto it = tasks_.find(id);
  if (it == tasks_.end()) return {};
  Task& task = it->second;
  TaskAnswer answer;
  answer.known = true;

  const auto now = std::chrono::steady_clock::now();
  const auto stageDone = [&] {
    const auto age = std::chrono::duration_cast<std::chrono::milliseconds>(now - task.stageStart);
    return task.queriesInStage >= options.taskSteps && age.count() >= options.taskStepMs;
  };
  while (task.stage != Stage::Ended && stageDone()) {
    if (task.stage == Stage::Running && options.taskNeverEnds) break;
    task.stage = task.stage == Stage::Pending ? Stage::Running : Stage::Ended;
    task.queriesInStage = 0;
    // The next stage starts when this one's time ran out, so time alone can end a task.
    task.stageStart += std::chrono::milliseconds(options.taskStepMs);
    if (task.stage == Stage::Ended) {
      finish(task, account);
      answer.endedNow = true;
    }
  }
  ++task.queriesInStage;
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
