/*
 * Sends a planned rename in tasks of up to a hundred rows. nextGroup cuts the plan's order into
 * consecutive groups, each ending before the first row that conflicts with it. runTask sends each
 * group's body, and settle marks the group's rows from the task's outcome. When the outcome cannot
 * mark them, the account's files are looked up instead, unless the user stopped or the session
 * expired. RunBook, given the journal, records each row's outcome, and succeed also renames the
 * listing row.
 */
#include "batch/rename_run.h"

#include <algorithm>

#include "batch/account_lookup.h"
#include "batch/group_outcome.h"
#include "batch/task_runner.h"
#include "session/login_command.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

constexpr std::size_t kMostPerTask = 100;

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

const Text& busyText(RenameMode mode) {
  static const Text replacing = gbk("替换中……");
  static const Text affixing = gbk("添加中……");
  static const Text inserting = gbk("插入中……");
  switch (mode) {
    case RenameMode::Affix:
      return affixing;
    case RenameMode::Insert:
      return inserting;
    case RenameMode::Replace:
      break;
  }
  return replacing;
}

// Keeps the folder's trailing slash: "/p/a.txt" with the new name "b.txt" gives "/p/b.txt".
Text newPathOf(const ListedFile& row) {
  return row.path.substr(0, row.path.rfind('/') + 1) + row.newName;
}

// Whether `row` may not share a task with the rows of `group`: a folder and its content never
// share one, nor a row with the row whose old name it takes.
bool conflicts(const Listing& listing, const std::vector<std::size_t>& group, std::size_t row) {
  // Example: with "/a/x" in the group, the folder "/a" conflicts through candidateInside "/a/".
  // With "/p/c" in the group, a row renaming "/p/b" to "c" conflicts because its target equals
  // that member's path.
  const ListedFile& candidate = listing.row(row);
  const Text candidateInside = candidate.path + "/";
  const Text candidateTarget = newPathOf(candidate);
  for (const std::size_t member : group) {
    const ListedFile& other = listing.row(member);
    if (candidate.isDir && other.path.starts_with(candidateInside)) return true;
    if (other.isDir && candidate.path.starts_with(other.path + "/")) return true;
    if (candidateTarget == other.path) return true;
  }
  return false;
}

std::vector<std::size_t> nextGroup(const Listing& listing, const std::vector<std::size_t>& order,
                                   std::size_t next, std::size_t perTask) {
  std::vector<std::size_t> group;
  // The first row is always taken; a conflict ends the group instead of skipping the row, so rows
  // keep the plan's order across tasks.
  for (std::size_t i = next; i < order.size() && group.size() < perTask; ++i) {
    if (!group.empty() && conflicts(listing, group, order[i])) break;
    group.push_back(order[i]);
  }
  return group;
}

// The run's state and the handling of one task's outcome.
class RenameRun {
 public:
  // perTask below 1 becomes 1 and above kMostPerTask becomes 100, so 0 gives 1 and 250 gives 100.
  RenameRun(CommandContext& ctx, const RenameRequest& request, RunJournal* journal)
      : m_ctx(ctx),
        m_book(ctx, journal),
        m_busy(busyText(request.mode)),
        m_perTask(std::clamp<std::size_t>(static_cast<std::size_t>(std::max(request.perTask, 1)), 1,
                                          kMostPerTask)) {}

  RunResult run(const Plan& plan) {
    m_ctx.progress.status(m_busy);
    // sendInTasks drives the loop with three callbacks: build the next group from position next,
    // send its body, then settle its rows.
    const RunEnd end = sendInTasks(
        m_ctx, m_book, plan.order.size(), m_perTask,
        [&](std::size_t next, std::size_t perTask) {
          return nextGroup(m_ctx.state.listing, plan.order, next, perTask);
        },
        [&](const std::vector<std::size_t>& group) {
          // The task policy depends on the group's size.
          return runTask(m_ctx, "rename", bodyOf(group), renamePolicy(group.size()), m_busy);
        },
        [&](const std::vector<std::size_t>& group, const TaskOutcome& outcome) {
          settle(group, outcome);
        });
    static const Text finished = gbk("已重命名结束：");
    return m_book.finish(end, finished);
  }

 private:
  std::string bodyOf(const std::vector<std::size_t>& group) const {
    std::vector<RenameItem> items;
    for (const std::size_t row : group) {
      const ListedFile& file = m_ctx.state.listing.row(row);
      items.push_back({file.path, file.newName});
    }
    return renameBody(items);
  }

  void succeed(std::size_t row) {
    // The listing row takes its new name before the book records the success.
    m_ctx.state.listing.renamed(row, m_ctx.state.listing.row(row).newName);
    m_book.succeed(row);
  }

  void settle(const std::vector<std::size_t>& group, const TaskOutcome& outcome) {
    const bool marked = markGroup(
        m_ctx.state.listing, group, outcome, [this](std::size_t row) { succeed(row); },
        [this](std::size_t row, int errorNumber) { m_book.fail(row, errorNumber); });
    // Only when markGroup could not mark the rows from the outcome is the account consulted.
    if (!marked) settleByListing(group);
  }

  // The outcome is unknown: the account's files tell, unless the user stopped the run or the
  // login has expired.
  void settleByListing(const std::vector<std::size_t>& group) {
    // With a stop or an expired session, every row is left unknown without any request.
    if (m_ctx.pacer.stopRequested() || m_ctx.state.sessionExpired) {
      for (const std::size_t row : group) m_book.unknown(row);
      return;
    }
    std::vector<PendingRename> pending;
    for (const std::size_t row : group) {
      const ListedFile& file = m_ctx.state.listing.row(row);
      pending.push_back({file.path, file.newName});
    }
    // renamed[i] answers for group[i]; No is recorded as a failure noted NoAnswer.
    const std::vector<Renamed> renamed = settleRenames(m_ctx, pending, renamePolicy(group.size()));
    for (std::size_t i = 0; i < group.size(); ++i) {
      switch (renamed[i]) {
        case Renamed::Yes:
          succeed(group[i]);
          break;
        case Renamed::No:
          m_book.fail(group[i], std::nullopt, RowNote::NoAnswer);
          break;
        case Renamed::Unknown:
          m_book.unknown(group[i]);
          break;
      }
    }
  }

  CommandContext& m_ctx;
  RunBook m_book;
  Text m_busy;
  const std::size_t m_perTask;
};

}  // namespace

const char* kindOf(RenameMode mode) {
  switch (mode) {
    case RenameMode::Affix:
      return "affix";
    case RenameMode::Insert:
      return "insert";
    case RenameMode::Replace:
      break;
  }
  return "replace";
}

RunResult runRename(CommandContext& ctx, const RenameRequest& request, const Plan& plan,
                    RunJournal* journal) {
  return RenameRun(ctx, request, journal).run(plan);
}

RunResult renameCommand(CommandContext& ctx, const RenameRequest& request,
                        const std::string& journalFolder) {
  // An expired session also sends the user to log in, and nothing is run.
  if (ctx.state.loggedIn != 1 || ctx.state.sessionExpired) {
    loginCommand(ctx);
    return {RunEnd::NotStarted, {}};
  }
  const Plan plan = planRename(ctx.state.listing, request);
  // An empty listing reports rows 0 to 0, since size() - 1 would wrap.
  ctx.progress.rowsChanged(0, ctx.state.listing.empty() ? 0 : ctx.state.listing.size() - 1);
  // A stop that came before the run (during the search) sends nothing.
  if (ctx.pacer.stopRequested()) return {RunEnd::NotStarted, {}};
  // An empty plan goes on to the run without a question, and the journal is still begun.
  if (!plan.order.empty()) {
    const Question question{renameSummary(plan) + gbk("。开始重命名吗？"), gbk("确认重命名"),
                            Answer::Yes};
    if (ctx.prompts.ask(question) != Answer::Yes) {
      ctx.progress.status(gbk("已取消重命名"));
      return {RunEnd::NotStarted, {}};
    }
  }
  std::unique_ptr<RunJournal> journal;
  if (!journalFolder.empty()) {
    RunHeader header;
    header.account = ctx.state.userName;
    header.kind = kindOf(request.mode);
    header.rename = request;
    header.keyword = ctx.state.listing.keyword();
    // The header keeps the rename request and the search keyword, which replays later read from
    // the record.
    journal = RunJournal::begin(journalFolder, header, ctx.state.listing);
  }
  return runRename(ctx, request, plan, journal.get());
}

}  // namespace netdisk
