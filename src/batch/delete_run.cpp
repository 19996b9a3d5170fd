/*
 * Runs a batch delete. deleteCommand checks the session, plans the delete, asks for confirmation,
 * optionally opens a journal and hands the plan to runDelete. DeleteRun first reduces the plan to
 * the rows actually sent, since a row under a folder that is also deleted rides along with that
 * folder. It sends those rows through sendInTasks in groups and marks each group through
 * markGroup. Groups markGroup cannot mark are kept until the end, checked by listing the keyword
 * again, and then the RunBook finishes the run.
 */
#include "batch/delete_run.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "batch/group_outcome.h"
#include "batch/keyword_relist.h"
#include "batch/task_runner.h"
#include "listing/row_texts.h"
#include "session/login_command.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

// Starting group size; sendInTasks may halve it when a task is refused as too large.
constexpr std::size_t kMostPerTask = 100;

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// For each row to send, the rows inside it (a folder) that go with it unsent.
struct DeleteSet {
  std::vector<std::size_t> sent;
  std::unordered_map<std::size_t, std::vector<std::size_t>> inside;
};

// The walk goes from the nearest parent outward and overwrites holder at each match, so the
// outermost deleted folder wins. For plan rows /a, /a/b and /a/b/c.txt, the result is sent = [/a]
// and inside[/a] = [/a/b, /a/b/c.txt]. A row's own path is never matched, only its parents.
DeleteSet deleteSetOf(const Listing& listing, const Plan& plan) {
  std::unordered_map<std::string_view, std::size_t> folders;
  for (const std::size_t row : plan.order)
    if (listing.row(row).isDir) folders.emplace(listing.row(row).path, row);
  DeleteSet set;
  for (const std::size_t row : plan.order) {
    // The outermost folder that goes too takes the row with it.
    std::optional<std::size_t> holder;
    std::string_view up = listing.row(row).path;
    // slash > 0 stops the walk before the leading slash, so the root is never looked up as a
    // holder.
    for (size_t slash = up.rfind('/'); slash != std::string_view::npos && slash > 0;
         slash = up.rfind('/')) {
      up = up.substr(0, slash);
      if (const auto it = folders.find(up); it != folders.end()) holder = it->second;
    }
    if (holder) {
      set.inside[*holder].push_back(row);
    } else {
      set.sent.push_back(row);
    }
  }
  return set;
}

class DeleteRun {
 public:
  // The delete set is computed once from the listing at construction, and sent keeps plan order.
  DeleteRun(CommandContext& ctx, const Plan& plan, RunJournal* journal)
      : m_ctx(ctx), m_book(ctx, journal), m_set(deleteSetOf(ctx.state.listing, plan)) {}

  RunResult run() {
    static const Text deleting = gbk("删除中……");
    m_ctx.progress.status(deleting);
    const std::vector<std::size_t>& sent = m_set.sent;
    return end(sendInTasks(
        m_ctx, m_book, sent.size(), kMostPerTask,
        [&](std::size_t next, std::size_t perTask) {
          // Each group is the slice from next, at most perTask long; 250 sent rows at 100 per task
          // give slices of 100, 100 and 50.
          const auto first = sent.begin() + static_cast<long>(next);
          return std::vector<std::size_t>(
              first, first + static_cast<long>(std::min(perTask, sent.size() - next)));
        },
        [&](const std::vector<std::size_t>& group) {
          std::vector<std::string_view> paths;
          for (const std::size_t row : group) paths.push_back(m_ctx.state.listing.row(row).path);
          // Only sent rows go into the body; rows inside a sent folder take that folder's outcome
          // through succeed, fail or unknown.
          return runTask(m_ctx, "delete", deleteBody(paths), deletePolicy(), deleting);
        },
        [&](const std::vector<std::size_t>& group, const TaskOutcome& outcome) {
          settle(group, outcome);
        }));
  }

 private:
  // Each marker also marks the rows that rode along with this one; a row with no such rows gets an
  // empty list from inside.
  void succeed(std::size_t row) {
    m_book.succeed(row);
    for (const std::size_t inside : m_set.inside[row]) m_book.succeed(inside);
  }
  void fail(std::size_t row, std::optional<int> errorNumber, RowNote note = RowNote::Refused) {
    m_book.fail(row, errorNumber, note);
    for (const std::size_t inside : m_set.inside[row]) m_book.fail(inside, errorNumber, note);
  }
  void unknown(std::size_t row) {
    m_book.unknown(row);
    for (const std::size_t inside : m_set.inside[row]) m_book.unknown(inside);
  }

  // markGroup reports whether it could mark the group from the outcome; when it could not, the
  // rows wait in m_unsettled for settleByListing.
  void settle(const std::vector<std::size_t>& group, const TaskOutcome& outcome) {
    const bool marked = markGroup(
        m_ctx.state.listing, group, outcome, [this](std::size_t row) { succeed(row); },
        [this](std::size_t row, int errorNumber) { fail(row, errorNumber); });
    if (!marked) m_unsettled.insert(m_unsettled.end(), group.begin(), group.end());
  }

  // Rows whose task outcome is unknown: gone when two listings of the keyword agree that they
  // are (a task still running may delete while the pages are read), else unknown.
  void settleByListing() {
    // With a stop, an expired session or no keyword, nothing is listed and every unsettled row
    // ends up unknown.
    if (m_unsettled.empty()) return;
    const Listing& listing = m_ctx.state.listing;
    std::vector<Presence> presence(m_unsettled.size(), Presence::Unknown);
    if (!m_ctx.pacer.stopRequested() && !m_ctx.state.sessionExpired && !listing.keyword().empty()) {
      std::vector<Text> paths;
      for (const std::size_t row : m_unsettled) paths.push_back(listing.row(row).path);
      presence = relistKeyword(m_ctx, listing.keyword(), paths, listing.size());
      // The second listing is taken only when the first saw something gone. Each row where the two
      // disagree becomes Unknown: first Gone/Present and second Gone/Gone leave the first row Gone
      // and the second Unknown.
      if (std::find(presence.begin(), presence.end(), Presence::Gone) != presence.end()) {
        const std::vector<Presence> again =
            relistKeyword(m_ctx, listing.keyword(), paths, listing.size());
        for (std::size_t i = 0; i < presence.size(); ++i)
          if (again[i] != presence[i]) presence[i] = Presence::Unknown;
      }
    }
    for (std::size_t i = 0; i < m_unsettled.size(); ++i) {
      if (presence[i] == Presence::Gone) {
        succeed(m_unsettled[i]);
      } else {
        unknown(m_unsettled[i]);
      }
    }
    // Cleared so the same rows are not settled twice.
    m_unsettled.clear();
  }

  // Unsettled rows are decided before finish, so the book closes with every sent row and its
  // inside rows marked.
  RunResult end(RunEnd how) {
    settleByListing();
    static const Text finished = gbk("删除结束：");
    return m_book.finish(how, finished);
  }

  CommandContext& m_ctx;
  RunBook m_book;
  DeleteSet m_set;
  std::vector<std::size_t> m_unsettled;
};

}  // namespace

// Counts every planned row, including those inside deleted folders. Three rows with one folder ask
// "确定删除 2 个文件和 1 个文件夹吗？" plus the note that folder contents go too.
Question deleteQuestion(const Listing& listing, const Plan& plan) {
  std::size_t folders = 0;
  for (const std::size_t row : plan.order) folders += listing.row(row).isDir ? 1 : 0;
  const std::size_t files = plan.order.size() - folders;
  std::string message = "确定删除 " + groupedNumber(files) + " 个文件";
  if (folders > 0) {
    message +=
        "和 " + groupedNumber(folders) + " 个文件夹吗？\n文件夹将连同其中的全部内容一起删除。";
  } else {
    message += "吗？";
  }
  return {gbk(message), gbk("删除文件"), Answer::No};
}

RunResult runDelete(CommandContext& ctx, const Plan& plan, RunJournal* journal) {
  return DeleteRun(ctx, plan, journal).run();
}

RunResult deleteCommand(CommandContext& ctx, const DeleteRequest& request,
                        const std::string& journalFolder) {
  // An expired session also leads to the login instead of a delete.
  if (ctx.state.loggedIn != 1 || ctx.state.sessionExpired) {
    loginCommand(ctx);
    return {RunEnd::NotStarted, {}};
  }
  const Plan plan = planDelete(ctx.state.listing, request);
  // Reports the whole row range as changed; the guard keeps size() - 1 from wrapping on an empty
  // listing.
  if (!ctx.state.listing.empty()) ctx.progress.rowsChanged(0, ctx.state.listing.size() - 1);
  if (plan.order.empty()) {
    ctx.progress.status(gbk("没有可删除的文件"));
    return {RunEnd::NotStarted, {}};
  }
  // A stop that came before the command began (during the search) ends it before anything
  // is asked or sent.
  if (ctx.pacer.stopRequested()) {
    ctx.progress.status(gbk("删除已停止！"));
    return {RunEnd::NotStarted, {}};
  }
  // Any answer other than Yes cancels, including the default No.
  if (ctx.prompts.ask(deleteQuestion(ctx.state.listing, plan)) != Answer::Yes) {
    ctx.progress.status(gbk("已取消删除"));
    return {RunEnd::NotStarted, {}};
  }
  std::unique_ptr<RunJournal> journal;
  // An empty folder means no journal, so runDelete gets a null journal; otherwise the unique_ptr
  // owns the journal until the run returns.
  if (!journalFolder.empty()) {
    RunHeader header;
    header.account = ctx.state.userName;
    header.operation = Operation::Delete;
    header.kind = "delete";
    header.remove = request;
    header.keyword = ctx.state.listing.keyword();
    journal = RunJournal::begin(journalFolder, header, ctx.state.listing);
  }
  return runDelete(ctx, plan, journal.get());
}

}  // namespace netdisk
