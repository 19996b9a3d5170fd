#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/replays.h"
#include "journal/run_journal.h"
#include "sim_batch.h"

// What the tests of recorded runs share: a fresh journal folder, a run's record written by hand,
// and the account's files by id.
namespace netdisk::testing {

inline std::string freshFolder(const std::string& name) {
  const std::string folder = ::testing::TempDir() + "/runs-" + name;
  std::filesystem::remove_all(folder);
  return folder;
}

inline std::vector<std::string> kwFiles(int count) {
  std::vector<std::string> paths;
  for (int i = 0; i < count; ++i) paths.push_back("/u/KW " + std::to_string(i) + ".txt");
  return paths;
}

inline RenameRequest replacing(const char* search, const char* with, int perTask = 1) {
  RenameRequest request = replaceRequest(codepage::utf8ToGbk(search), codepage::utf8ToGbk(with));
  request.perTask = perTask;
  return request;
}

/// The record of a run of `plan` over what `b` listed, begun in `folder` and written by hand:
/// its rows as the test says they went.
inline std::unique_ptr<RunJournal> recordByHand(const SimBatch& b, const std::string& folder,
                                                Plan plan, RunKind kind) {
  Batch recorded;
  recorded.listing = b.state.listing;
  recorded.plan = std::move(plan);
  RunHeader header;
  header.kind = kind;
  header.account = b.state.sessionValues.userName;
  header.host = b.hosts.web;
  header.operation = recorded.plan.operation;
  header.rename.perTask = 100;
  std::string why;
  auto journal = RunJournal::begin(folder, header, recorded, why);
  EXPECT_TRUE(journal) << why;
  return journal;
}

/// The account's files and folders: path -> fs_id (a file followed by its id, not its name).
inline std::map<std::string, std::uint64_t> idsByPath(const SimBatch& b) {
  std::map<std::string, std::uint64_t> ids;
  const nlohmann::json state = b.sim.state();
  for (const char* kind : {"files", "folders"})
    for (const auto& entry : state[kind])
      ids[entry["path"].get<std::string>()] = entry["fs_id"].get<std::uint64_t>();
  return ids;
}

// Renames a file in the account directly, as the service's own pages would.
inline void renameInAccount(SimBatch& b, const std::string& path, const std::string& newName) {
  const SimSession s = b.sim.login();
  const nlohmann::json task = nlohmann::json::parse(
      b.sim
          .post(
              "/api/filemanager?opera=rename&async=2" + s.apiQuery(),
              "filelist=" + nlohmann::json::array({{{"path", path}, {"newname", newName}}}).dump(),
              s.cookie)
          .body);
  for (int i = 0; i < 5; ++i)
    b.sim.post("/share/taskquery?taskid=" + std::to_string(task["taskid"].get<std::uint64_t>()) +
                   s.apiQuery(),
               "", s.cookie);
}

}  // namespace netdisk::testing
