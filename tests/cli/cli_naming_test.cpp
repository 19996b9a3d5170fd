// Names by dates and by counters per folder, in an order asked for, against netdisk-sim: the
// account as renamed, and as the undo puts it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "listing/meta_texts.h"
#include "support/cli_in_process.h"
#include "support/cookie_file.h"
#include "support/sim_process.h"

namespace netdisk::testing {
namespace {

class NamingCli : public ::testing::Test {
 protected:
  NamingCli() : sim({"--tree", "12:3", "--task-steps", "0", "--quiet"}) {
    cookies = cookieFileFor(sim);
    setenv("XDG_STATE_HOME", (sim.tempDir() + "/state").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (sim.tempDir() + "/config").c_str(), 1);
  }

  std::string presetsPath() const { return sim.tempDir() + "/config/netdisk-batch/presets.json"; }

  std::string write(const std::string& name, const std::string& text) const {
    const std::string path = sim.tempDir() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  CliRun run(const std::vector<std::string>& args) { return runCliAgainst(sim, cookies, args); }

  std::set<std::string> paths() const {
    const std::vector<std::string> all = sim.filePaths();
    return {all.begin(), all.end()};
  }

  SimProcess sim;
  std::string cookies;
};

TEST_F(NamingCli, DatesAndCountersPerFolderInMtimeOrderThenUndone) {
  const nlohmann::json before = sim.state();
  // Each folder's files by time (ties by path), numbered from 01 in each folder.
  std::map<std::string, std::vector<std::pair<std::int64_t, std::string>>> byFolder;
  for (const auto& file : before["files"]) {
    const std::string path = file["path"];
    byFolder[path.substr(0, path.rfind('/'))].push_back({file["mtime"], path});
  }
  std::set<std::string> expected;
  for (auto& [folder, files] : byFolder) {
    std::sort(files.begin(), files.end());
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string& path = files[i].second;
      const std::string number = (i < 9 ? "0" : "") + std::to_string(i + 1);
      expected.insert(folder + "/" + timeText(files[i].first).substr(0, 10) + " " + number + " " +
                      path.substr(path.rfind('/') + 1));
    }
  }
  ASSERT_EQ(byFolder.size(), 3u);

  const CliRun renamed =
      run({"rename", "", "--in", "/树", "--only", "files", "--regex", "^", "--to",
           "${date:mtime:%Y-%m-%d} ${start=1,padding=2,reset=folder} ", "--sort", "mtime"});
  ASSERT_EQ(renamed.code, 0) << renamed.err;
  EXPECT_EQ(paths(), expected);
  // The run's record holds the chain with its tokens, and the order.
  std::string header;
  for (const auto& entry :
       std::filesystem::directory_iterator(sim.tempDir() + "/state/netdisk-batch/runs"))
    std::getline(std::ifstream(entry.path()), header);
  const nlohmann::json recorded = nlohmann::json::parse(header);
  EXPECT_EQ(recorded["rules"][0]["to"],
            "${date:mtime:%Y-%m-%d} ${start=1,padding=2,reset=folder} ");
  EXPECT_EQ(recorded["sort"], "mtime");
  EXPECT_EQ(recorded["desc"], false);

  const CliRun undone = run({"undo"});
  ASSERT_EQ(undone.code, 0) << undone.err;
  std::set<std::string> original;
  for (const auto& file : before["files"]) original.insert(file["path"].get<std::string>());
  EXPECT_EQ(paths(), original);
}

TEST_F(NamingCli, ATokenOrOrderWrittenWrongIsAUsageErrorAndNothingIsSent) {
  const struct {
    std::vector<std::string> args;
    const char* named;
  } cases[] = {
      {{"affix", "f_", "--prefix", "${date:modified:%Y}_"}, "modified"},
      {{"rename", "f_", "--regex", "^", "--to", "${date:mtime:%Q}"}, "%Q"},
      {{"affix", "f_", "--prefix", "${start=1,reset=month}"}, "month"},
      {{"affix", "f_", "--prefix", "x", "--sort", "date"}, "name, natural, mtime, size, path"},
      {{"affix", "f_", "--prefix", "x", "--desc"}, "--sort"},
  };
  for (const auto& c : cases) {
    const CliRun ran = run(c.args);
    EXPECT_EQ(ran.code, 2) << c.named;
    EXPECT_NE(ran.err.find(c.named), std::string::npos) << ran.err;
  }
  for (const auto& request : sim.requests())
    EXPECT_EQ(request["path"].get<std::string>().find("filemanager"), std::string::npos);
}

// A preset saved from the command line is listed, shown and used by a rename (its filter with
// it), replaced by name and deleted; the file is the one the window and the page read.
TEST_F(NamingCli, PresetsSavedListedShownUsedAndDeleted) {
  const std::string rules =
      write("rules.json", R"([{"rule":"affix","prefix":"${parent}_${start=1,reset=folder}_"}])");
  CliRun saved = runCliHere({"presets", "save", "按文件夹编号", "--rules", rules, "--ext", "TXT"});
  ASSERT_EQ(saved.code, 0) << saved.err;
  const CliRun listed = runCliHere({"presets", "list"});
  EXPECT_EQ(listed.code, 0);
  EXPECT_EQ(listed.out.rfind("按文件夹编号\t", 0), 0u) << listed.out;
  const CliRun shown = runCliHere({"presets", "show", "按文件夹编号"});
  ASSERT_EQ(shown.code, 0) << shown.err;
  const nlohmann::json preset = nlohmann::json::parse(shown.out);
  EXPECT_EQ(preset["rules"][0]["prefix"], "${parent}_${start=1,reset=folder}_");
  EXPECT_EQ(preset["extensions"], nlohmann::json::array({"TXT"}));
  EXPECT_EQ(nlohmann::json::parse(std::ifstream(presetsPath()))["presets"][0], preset);

  const CliRun renamed = run({"rename", "", "--in", "/树/d_00000/d_00002", "--preset",
                              "按文件夹编号", "--sort", "natural", "--desc"});
  ASSERT_EQ(renamed.code, 0) << renamed.err;
  EXPECT_EQ(paths().count("/树/d_00000/d_00002/d_00002_1_f_000012.txt"), 1u);
  EXPECT_EQ(paths().count("/树/d_00000/d_00002/d_00002_4_f_000003.txt"), 1u);

  // Saved again under its name it is replaced, not doubled; then deleted.
  saved = runCliHere({"presets", "save", "按文件夹编号", "--rules", rules});
  ASSERT_EQ(saved.code, 0) << saved.err;
  EXPECT_EQ(nlohmann::json::parse(std::ifstream(presetsPath()))["presets"].size(), 1u);
  EXPECT_EQ(runCliHere({"presets", "delete", "按文件夹编号"}).code, 0);
  EXPECT_EQ(nlohmann::json::parse(std::ifstream(presetsPath()))["presets"].size(), 0u);
  const CliRun missing = runCliHere({"presets", "show", "按文件夹编号"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_NE(missing.err.find("no preset is called"), std::string::npos);
}

// A presets file that cannot be read is named and left as it is: no save or delete writes over
// it, and a rename by a preset in it sends nothing. A preset with a rule this program does not
// know is listed with why, refused by name, and kept as it is when another is saved.
TEST_F(NamingCli, ADamagedPresetsFileOrAnUnusablePresetIsReportedAndLeftUntouched) {
  const std::string rules = write("rules.json", R"([{"rule":"affix","prefix":"x"}])");
  const std::string damaged = "{\"presets\": [";
  std::filesystem::create_directories(sim.tempDir() + "/config/netdisk-batch");
  std::ofstream(presetsPath(), std::ios::binary) << damaged;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"presets", "list"},
        std::vector<std::string>{"presets", "save", "b", "--rules", rules},
        std::vector<std::string>{"presets", "delete", "b"}}) {
    const CliRun printed = runCliHere(args);
    EXPECT_EQ(printed.code, 1) << args[1];
    EXPECT_NE(printed.err.find("not a presets file"), std::string::npos) << printed.err;
  }
  EXPECT_EQ(run({"rename", "f_", "--preset", "b"}).code, 1);
  const auto fileText = [&] {
    std::ostringstream now;
    now << std::ifstream(presetsPath(), std::ios::binary).rdbuf();
    return now.str();
  };
  EXPECT_EQ(fileText(), damaged);

  const std::string newer = R"({"name":"新规则","rules":[{"rule":"translate","to":"en"}]})";
  std::ofstream(presetsPath(), std::ios::binary) << R"({"presets":[)" << newer << "]}";
  const CliRun refused = run({"rename", "f_", "--preset", "新规则"});
  EXPECT_EQ(refused.code, 2);
  EXPECT_NE(refused.err.find("preset '新规则'"), std::string::npos) << refused.err;
  ASSERT_EQ(runCliHere({"presets", "save", "b", "--rules", rules}).code, 0);
  EXPECT_NE(fileText().find(newer), std::string::npos) << fileText();
  const CliRun listed = runCliHere({"presets", "list"});
  EXPECT_NE(listed.out.find("新规则\tcannot be used here"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("b\t"), std::string::npos) << listed.out;
  for (const auto& request : sim.requests())
    EXPECT_EQ(request["path"].get<std::string>().find("filemanager"), std::string::npos);
}

}  // namespace
}  // namespace netdisk::testing
