// What a task's answers say of each of its rows, and what they leave to a lookup.
#include "batch/task_verdicts.h"

#include <gtest/gtest.h>

namespace netdisk {
namespace {

struct VerdictCase {
  const char* what;
  TaskOutcome outcome;
  std::vector<std::string_view> paths;
  std::vector<Verdict> verdicts;
  std::vector<std::optional<int>> errors;
  bool taskEnded;
};

TaskOutcome ended(TaskEnd end, int errorNumber = 0, std::vector<FailedItem> failed = {}) {
  TaskOutcome outcome;
  outcome.end = end;
  outcome.errorNumber = errorNumber;
  outcome.failed = std::move(failed);
  return outcome;
}

TEST(TaskVerdicts, OnlyAnAnswerThatSaysSoDecidesARow) {
  using V = Verdict;
  const VerdictCase cases[] = {
      {"success", ended(TaskEnd::Success), {"/a", "/b"}, {V::Success, V::Success}, {{}, {}}, true},
      {"refused", ended(TaskEnd::Refused, -7), {"/a"}, {V::Failed}, {-7}, true},
      {"too many, one row", ended(TaskEnd::TooMany, 3), {"/a"}, {V::Failed}, {3}, true},
      {"failed, an item named",
       ended(TaskEnd::Failed, -8, {{"/b", "/b2", -8}}),
       {"/a", "/b"},
       {V::Success, V::Failed},
       {{}, -8},
       true},
      {"failed, one row, task_errno", ended(TaskEnd::Failed, -7), {"/a"}, {V::Failed}, {-7}, true},
      // A lost success followed by a later "failed" that names nothing: not a failure.
      {"failed, task_errno 0, no item",
       ended(TaskEnd::Failed, 0),
       {"/a"},
       {V::Unknown},
       {{}},
       true},
      {"failed, several rows, no item",
       ended(TaskEnd::Failed, -7),
       {"/a", "/b"},
       {V::Unknown, V::Unknown},
       {{}, {}},
       true},
      {"failed, an item of another task",
       ended(TaskEnd::Failed, -9, {{"/z", "", -9}}),
       {"/a", "/b"},
       {V::Unknown, V::Unknown},
       {{}, {}},
       true},
      // Still running at the bound, or no answer: the task may yet carry it out.
      {"no final answer", ended(TaskEnd::Unknown), {"/a"}, {V::Unknown}, {{}}, false},
  };
  for (const VerdictCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<RowVerdict> verdicts = verdictsOf(c.paths, c.outcome);
    ASSERT_EQ(verdicts.size(), c.paths.size());
    for (size_t i = 0; i < verdicts.size(); ++i) {
      EXPECT_EQ(verdicts[i].verdict, c.verdicts[i]) << i;
      EXPECT_EQ(verdicts[i].errorNumber, c.errors[i]) << i;
      EXPECT_EQ(verdicts[i].taskEnded, c.taskEnded) << i;
    }
  }
}

}  // namespace
}  // namespace netdisk
