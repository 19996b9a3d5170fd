#include "batch/settle.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "batch/folder_lookup.h"
#include "listing/row_texts.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

// Rounds 1 s apart, doubling to 8 s: twenty rounds take about two minutes at the service's pace.
constexpr int kFirstPauseMs = 1000;
constexpr int kLongestPauseMs = 8000;

enum class Finding { Done, NotDone, Unclear };

// Where the rows are now, as far as a lookup needs: the renames of folders above them that the
// run carried out applied. A folder still to be looked up (`looking`) makes what it holds wait;
// one that waits to be sent has not moved.
RunPlaces placesNow(const Batch& batch, const std::vector<bool>& looking) {
  return RunPlaces(
      batch.plan.operation,
      [&batch, &looking](std::size_t i) {
        RowMove move = rowMove(batch, i, Fate::Unsettled);
        if (batch.run.rows[i].status == RowStatus::Waiting && !looking[i]) move.fate = Fate::Stayed;
        return move;
      },
      [&batch](std::string_view path) { return batch.listing.find(path); });
}

// What the folder's content says of the row.
Finding judge(const Batch& batch, std::size_t row, std::string_view name,
              const FolderContent& content) {
  const ListedFile& file = batch.listing.row(row);
  const auto entry = [&](std::string_view n) -> const FolderEntry* {
    const auto it = content.entries.find(Text(n));
    return it == content.entries.end() ? nullptr : &it->second;
  };
  const auto isIt = [&](const FolderEntry* e) {
    return e != nullptr && (file.fsId == 0 || e->fsId == file.fsId);
  };
  switch (batch.plan.operation) {
    case Operation::Rename: {
      if (content.missing) return Finding::Unclear;
      const FolderEntry* atNew = entry(batch.plan.rows[row].newName);
      const FolderEntry* atOld = entry(name);
      if (file.fsId != 0) {
        if (isIt(atNew)) return Finding::Done;
        if (isIt(atOld)) return Finding::NotDone;
        return Finding::Unclear;
      }
      if (atNew && !atOld) return Finding::Done;
      if (atOld && !atNew) return Finding::NotDone;
      return Finding::Unclear;
    }
    case Operation::Delete: {
      if (content.missing) return Finding::Done;  // its folder is gone, and it with it
      const FolderEntry* there = entry(name);
      return there && (file.fsId == 0 || there->fsId == file.fsId) ? Finding::NotDone
                                                                   : Finding::Done;
    }
    case Operation::Restore:
      if (content.missing) return Finding::NotDone;
      return isIt(entry(name)) ? Finding::Done : Finding::NotDone;
    case Operation::Move:
      // Its destination, listed: the file is there under its new name, or it did not go.
      if (content.missing) return Finding::NotDone;
      return isIt(entry(name)) ? Finding::Done : Finding::NotDone;
    case Operation::Copy:
      // A copy is a new file: a name the plan found free is the copy's.
      if (content.missing) return Finding::NotDone;
      return entry(name) ? Finding::Done : Finding::NotDone;
  }
  return Finding::Unclear;
}

// "正在确认 3/25（第 2 轮）" and what follows it.
Text confirmingText(std::size_t settled, std::size_t total, int round, const char* then) {
  return codepage::utf8ToGbk("正在确认 " + groupedNumber(settled) + "/" + groupedNumber(total) +
                             "（第 " + std::to_string(round) + " 轮）" + then);
}

}  // namespace

PollPolicy settleBound() { return {{kFirstPauseMs}, std::chrono::minutes(2)}; }

int settleRows(CommandContext& ctx, RunBook& book, std::vector<PendingRow> pending,
               const PollPolicy& bound, SettleUse use) {
  const Batch& batch = book.batch();
  const std::size_t total = pending.size();
  std::size_t settled = 0;
  int requests = 0;
  const auto start = ctx.pacer.now();
  int pauseMs = kFirstPauseMs;
  // A first step whose second step was carried out was carried out: the file left its
  // temporary name.
  std::erase_if(pending, [&](const PendingRow& p) {
    const std::size_t second = batch.plan.rows[p.row].secondStep;
    if (second == kNoRow || batch.run.rows[second].status != RowStatus::Success) return false;
    book.decide(p.row, {RowStatus::Success, std::nullopt, RowNote::Confirmed});
    ++settled;
    return true;
  });
  for (int round = 1; !pending.empty(); ++round) {
    if (ctx.pacer.stopRequested() || ctx.state.session != Session::Active) break;
    // One listing per folder: the rows are grouped by where they are now.
    std::map<Text, std::vector<std::size_t>> byFolder;  // folder -> positions in `pending`
    std::vector<Text> names(pending.size());
    std::vector<bool> looking(batch.listing.size(), false);
    for (const PendingRow& p : pending) looking[p.row] = true;
    const RunPlaces places = placesNow(batch, looking);
    for (std::size_t k = 0; k < pending.size(); ++k) {
      // A move or a copy is looked for at its destination, which no other row of it moves.
      const std::optional<Text> path = placesRows(batch.plan.operation)
                                           ? std::optional<Text>(batch.newPath(pending[k].row))
                                           : places.withinFolders(pending[k].row);
      if (!path) continue;  // a folder above it is not settled yet
      const std::size_t slash = path->rfind('/');
      names[k] = path->substr(slash + 1);
      byFolder[path->substr(0, slash)].push_back(k);
    }
    std::vector<bool> done(pending.size(), false);
    for (const auto& [folder, members] : byFolder) {
      book.status(confirmingText(settled, total, round, "……"));
      const FolderContent content = listFolder(ctx, folder, requests);
      if (ctx.pacer.stopRequested() || ctx.state.session != Session::Active) break;
      if (!content.complete && !content.missing) continue;
      for (const std::size_t k : members) {
        PendingRow& p = pending[k];
        switch (judge(batch, p.row, names[k], content)) {
          case Finding::Done:
            book.decide(p.row, {RowStatus::Success, std::nullopt,
                                p.saidDone ? RowNote::None : RowNote::Confirmed});
            done[k] = true;
            break;
          case Finding::NotDone:
            p.seenNotDone = true;
            if (use == SettleUse::BeforeSending) {
              done[k] = true;  // stays waiting: it is sent again
            } else if (p.taskEnded) {
              book.decide(
                  p.row, p.refusal ? RowOutcome{RowStatus::Failed, p.refusal, RowNote::Refused}
                                   : RowOutcome{RowStatus::Failed, std::nullopt, RowNote::NotDone});
              done[k] = true;
            }
            break;
          case Finding::Unclear:
            p.seenNotDone = false;
            break;
        }
        settled += done[k] ? 1 : 0;
      }
    }
    std::vector<PendingRow> left;
    for (std::size_t k = 0; k < pending.size(); ++k)
      if (!done[k]) left.push_back(pending[k]);
    pending = std::move(left);
    book.status(confirmingText(settled, total, round, "……"));
    if (pending.empty() || boundReached(ctx, bound, start, round)) break;
    // The rows not yet seen carried out are looked up again after a pause that doubles.
    const auto seconds = static_cast<int>(std::ceil(pauseMs * ctx.pacer.paceScale() / 1000.0));
    ctx.progress.countdown(confirmingText(settled, total, round, "，"), seconds,
                           codepage::utf8ToGbk(" 秒后再查一次"));
    if (!ctx.pacer.pause(pauseMs)) break;
    pauseMs = std::min(pauseMs * 2, kLongestPauseMs);
  }
  // What no lookup settled stays unknown, and counts as done.
  for (const PendingRow& p : pending)
    book.decide(p.row, {RowStatus::Unknown, std::nullopt,
                        p.seenNotDone ? RowNote::SeenNotDone : RowNote::NoAnswer});
  return requests;
}

}  // namespace netdisk
