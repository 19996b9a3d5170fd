#pragma once

#include <string>
#include <vector>

#include "batch/batch_commands.h"
#include "search/search_command.h"
#include "support/sim_client.h"

namespace netdisk::testing {

/// The batch commands against a netdisk-sim: search, then rename or delete what it listed.
struct SimBatch : SimClient {
  using SimClient::SimClient;

  /// Lists the files whose names hold `keyword` (UTF-8) as the search button does; the
  /// simulator's request log then holds only what follows.
  void search(const std::string& keyword) {
    const SearchResult result = searchCommand(ctx, {codepage::utf8ToGbk(keyword), 0});
    ASSERT_EQ(result.end, SearchEnd::Done);
    sim.reset(/*keepSessions=*/true);
    before = listedPaths();
  }

  RunResult replace(const std::string& search, const std::string& with, int perTask = 1) {
    RenameRequest request = replaceRequest(codepage::utf8ToGbk(search), codepage::utf8ToGbk(with));
    request.perTask = perTask;
    return rename(request);
  }
  RunResult rename(const RenameRequest& request) {
    before = listedPaths();
    return renameCommand(ctx, request);
  }
  RunResult remove(bool includeFolders = false) {
    before = listedPaths();
    prompts.answers = {Answer::Yes};
    return deleteCommand(ctx, DeleteRequest{includeFolders, {}});
  }

  /// The statuses of the last batch's rows, as words.
  std::vector<std::string> statuses() const {
    std::vector<std::string> words;
    for (const RowOutcome& row : batch().run.rows) words.emplace_back(wordOf(row.status));
    return words;
  }
  /// The checks of the last batch's rows, as words.
  std::vector<std::string> checks() const {
    std::vector<std::string> words;
    for (const PlannedRow& row : batch().plan.rows) words.emplace_back(wordOf(row.check));
    return words;
  }
  /// The reason of row `i` of the last batch, as UTF-8.
  std::string reason(std::size_t i) const {
    return codepage::gbkToUtf8(reasonOf(batch().facts(i)));
  }

  std::vector<std::string> before;  // the listed paths before the last run
};

/// The file list a file-manager body carries, decoded.
inline nlohmann::json fileListOf(const std::string& body) {
  std::string decoded;
  for (size_t i = body.find('=') + 1; i < body.size(); ++i) {
    if (body[i] == '%' && i + 2 < body.size()) {
      decoded += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      decoded += body[i];
    }
  }
  return nlohmann::json::parse(decoded);
}

}  // namespace netdisk::testing
