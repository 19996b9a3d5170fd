#include "batch/destinations.h"

#include <algorithm>
#include <map>
#include <set>

#include "batch/folder_lookup.h"
#include "session/service_call.h"
#include "text/codepage.h"
#include "web/service_errno.h"

namespace netdisk {
namespace {

// How often a listing page whose answer is lost is asked, and a folder whose making was not
// answered (and is not there) is asked for.
constexpr int kTries = 3;

Text parentOf(const Text& folder) {
  const std::size_t slash = folder.rfind('/');
  return slash == 0 ? Text("/") : folder.substr(0, slash);
}

bool atOrBelow(const Text& path, const Text& folder) {
  return path == folder ||
         (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

}  // namespace

std::shared_ptr<FolderNames> listDestinations(CommandContext& ctx, const std::vector<Text>& folders,
                                              const Listing& listing) {
  auto names = std::make_shared<FolderNames>();
  std::map<Text, bool> exists;  // folder -> whether it is there
  exists["/"] = true;
  for (std::size_t i = 0; i < listing.size(); ++i)
    for (Text up = parentOf(listing.row(i).path); up != "/" && !exists.count(up); up = parentOf(up))
      exists[up] = true;
  int requests = 0;
  const auto look = [&](const Text& folder, bool keepNames) {
    // A listing is only read: a page whose answer is lost is asked again.
    const FolderContent content =
        listFolder(ctx, folder == "/" ? Text() : folder, requests, kTries);
    if (keepNames) {
      std::vector<Text>& held = names->names[folder];
      for (const auto& [name, entry] : content.entries) held.push_back(name);
    }
    // A listing that did not answer leaves the folder as if it were there: its rows go, and
    // the service answers for them.
    exists[folder] = !content.missing;
    return !content.missing;
  };
  if (!folders.empty()) ctx.progress.status(codepage::utf8ToGbk("正在查看目标文件夹……"));
  for (const Text& folder : folders) {
    if (ctx.pacer.stopRequested() || ctx.state.session != Session::Active) break;
    if (look(folder, true)) continue;
    names->missing.push_back(folder);
    for (Text up = parentOf(folder); up != "/"; up = parentOf(up)) {
      const auto known = exists.find(up);
      if (known != exists.end() && known->second) break;
      if (known == exists.end() && look(up, false)) break;
      if (std::find(names->missing.begin(), names->missing.end(), up) == names->missing.end())
        names->missing.push_back(up);
    }
  }
  return names;
}

std::vector<Text> foldersToMake(const Plan& plan, const FolderNames& names) {
  std::set<Text> needed;
  for (const Text& missing : names.missing) {
    for (const std::size_t row : plan.order) {
      if (!atOrBelow(plan.rows[row].dest, missing)) continue;
      needed.insert(missing);
      break;
    }
  }
  // In byte order a folder comes before the folders it holds.
  return {needed.begin(), needed.end()};
}

RunEnd makeFolders(CommandContext& ctx, RunBook& book, const std::vector<Text>& folders) {
  const Batch& batch = book.batch();
  const Text busy = codepage::utf8ToGbk("正在新建目标文件夹……");
  for (const Text& folder : folders) {
    if (ctx.pacer.stopRequested()) return RunEnd::Stopped;
    book.status(busy);
    const ServiceRequest request{[&ctx] {
                                   return createFolderUrl(ctx.hosts, ctx.state.sessionValues.appId,
                                                          ctx.state.sessionValues.bdstoken);
                                 },
                                 createFolderBody(folder)};
    // A request to make a folder is sent once: when its answer is lost, a listing says whether
    // the folder is there now.
    CallResult call;
    for (int attempt = 1;; ++attempt) {
      call = callService(ctx, request, {1, busy});
      if (call.end != CallEnd::NoAnswer || attempt == kTries) break;
      int requests = 0;
      const FolderContent content = listFolder(ctx, folder, requests, kTries);
      if (content.missing) continue;
      if (content.complete || !content.entries.empty()) {
        call.end = CallEnd::Answered;  // it is there: the lost answer made it
        call.answer.errorNumber = service_errno::kOk;
      }
      break;
    }
    switch (call.end) {
      case CallEnd::LoginExpired:
        book.skipRest(RowNote::LoginExpired, service_errno::kLoginExpired);
        return RunEnd::LoginExpired;
      case CallEnd::Verification:
        book.skipRest(RowNote::Verification, service_errno::kVerification);
        return RunEnd::Verification;
      case CallEnd::Stopped:
        return RunEnd::Stopped;
      case CallEnd::NoAnswer:
      case CallEnd::TriesSpent:
        continue;
      case CallEnd::Answered:
        break;
    }
    if (call.answer.errorNumber == service_errno::kOk) {
      book.madeFolder(folder);
      if (book.recordFailed()) return RunEnd::RecordFailed;
      continue;
    }
    // The rows bound into the folder cannot go.
    for (const std::size_t row : batch.plan.order)
      if (batch.run.rows[row].status == RowStatus::Waiting &&
          atOrBelow(batch.plan.rows[row].dest, folder))
        book.decide(row, {RowStatus::Failed, call.answer.errorNumber, RowNote::Refused});
  }
  return RunEnd::Finished;
}

}  // namespace netdisk
