#pragma once

#include <memory>
#include <vector>

#include "batch/run_book.h"
#include "listing/listing.h"
#include "plan/plan.h"
#include "plan/requests.h"
#include "session/command_context.h"

// The folders a move or a copy puts rows into: listed before the plan (the names they hold are
// taken), and those missing made before anything is sent.
namespace netdisk {

/// Lists `folders` (GBK, "/" the root) at the service's pace: the names each holds, and the
/// folders that do not exist, with the missing folders above them (found by listing upwards
/// from each; a folder above a listed row exists).
std::shared_ptr<FolderNames> listDestinations(CommandContext& ctx, const std::vector<Text>& folders,
                                              const Listing& listing);
/// The missing folders the rows `plan` sends go into or below, parents first.
std::vector<Text> foldersToMake(const Plan& plan, const FolderNames& names);
/// Makes `folders` in order, each recorded once the service made it. A folder the service
/// refuses fails the rows bound into it or below it, with its error; one whose answer is lost
/// is not recorded, and its rows still go (the service answers for them). Finished, or the end
/// an expired login, a verification or a stop brings.
RunEnd makeFolders(CommandContext& ctx, RunBook& book, const std::vector<Text>& folders);

}  // namespace netdisk
