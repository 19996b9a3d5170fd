#include "batch/folder_lookup.h"

#include "session/service_call.h"
#include "web/service_errno.h"

namespace netdisk {
namespace {

// A folder of more entries than this is not read to its end: a lookup is bounded.
constexpr int kMostPages = 100;

}  // namespace

FolderContent listFolder(CommandContext& ctx, std::string_view folder, int& requests, int tries) {
  FolderContent content;
  for (int page = 1; page <= kMostPages; ++page) {
    const ServiceRequest request{[&] {
      return listUrl(ctx.hosts, folder, page, ctx.state.sessionValues.appId,
                     ctx.state.sessionValues.bdstoken);
    }};
    const CallResult call = callService(ctx, request, {tries, {}});
    ++requests;
    if (call.end != CallEnd::Answered) return content;
    if (call.answer.errorNumber == service_errno::kNotFound) {
      content.missing = true;
      return content;
    }
    if (call.answer.errorNumber != service_errno::kOk) return content;
    for (const ListedEntry& entry : call.answer.files) {
      // Only entries of this folder count (a path elsewhere would be an answer gone wrong).
      const std::size_t slash = entry.path.rfind('/');
      if (slash == Text::npos || std::string_view(entry.path).substr(0, slash) != folder) continue;
      content.entries[entry.path.substr(slash + 1)] = {entry.fsId, entry.isDir};
    }
    if (call.answer.files.size() + call.answer.malformed < kListPageSize) {
      content.complete = call.answer.malformed == 0;
      return content;
    }
  }
  return content;
}

}  // namespace netdisk
