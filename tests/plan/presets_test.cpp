/*
 * Checks that a list of presets (a name, a chain of rules and a filter) survives writePresets and
 * readPresets. It also checks how reading fails: a missing file reads as an empty list, while a
 * file that is not a presets file is an error with a message. A preset whose rule this program
 * cannot read comes back with an error and no rules, and is later written back exactly as it was
 * read. Each test works in its own folder under the test framework's temporary directory.
 */
#include "plan/presets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "plan/rule_file.h"
#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

// Removes whatever an earlier run left but does not create the folder, so the first test also
// shows that writePresets makes the missing parent folders itself.
std::string folder(const char* name) {
  const std::string dir = std::string(::testing::TempDir()) + "/presets_" + name;
  std::filesystem::remove_all(dir);
  return dir;
}

TEST(Presets, AreKeptWholeAndReadBack) {
  const std::string file = folder("round") + "/netdisk-batch/presets.json";
  std::string error;
  // None saved yet is an empty list, not a fault.
  ASSERT_TRUE(readPresets(file, error).has_value());
  EXPECT_TRUE(readPresets(file, error)->empty());

  Preset numbered{"编号", {}, {}};
  numbered.rules = replaceRequest(gbk("文档"), gbk("报告 ${start=1,padding=3}")).rules;
  numbered.filter.only = Filter::Kinds::Files;
  numbered.filter.extensions = {gbk("mkv"), gbk("MP4")};
  Rule table;
  table.kind = RuleKind::Mapping;
  numbered.rules.push_back(table);  // a rename table is not kept
  ASSERT_TRUE(writePresets(file, {numbered, Preset{"空", {}, {}}}, error)) << error;

  const std::optional<std::vector<Preset>> read = readPresets(file, error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->size(), 2u);
  EXPECT_EQ((*read)[0].name, "编号");
  ASSERT_EQ((*read)[0].rules.size(), 1u);
  EXPECT_EQ((*read)[0].rules[0].with, gbk("报告 ${start=1,padding=3}"));
  EXPECT_EQ((*read)[0].filter.only, Filter::Kinds::Files);
  // Extensions come back in the order and case they were given, so "MP4" stays upper case.
  EXPECT_EQ((*read)[0].filter.extensions, (std::vector<Text>{gbk("mkv"), gbk("MP4")}));
  EXPECT_TRUE((*read)[1].rules.empty());
  // Written in place of the old file, with nothing left beside it.
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
}

TEST(Presets, AFileThatIsNoPresetsFileIsAnErrorNotAnEmptyList) {
  const std::string dir = folder("broken");
  std::filesystem::create_directories(dir);
  // The three texts are not JSON, a preset with no rules member, and "presets" given as an object
  // instead of a list.
  for (const char* text : {"not json", R"({"presets":[{"name":"x"}]})", R"({"presets":{}})"}) {
    SCOPED_TRACE(text);
    // Each pass truncates the file and writes only that pass's text, so the cases do not mix.
    std::ofstream(dir + "/presets.json") << text;
    std::string error;
    EXPECT_FALSE(readPresets(dir + "/presets.json", error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

// A preset with a rule this program does not know (another version's) is listed with why and
// written back as it was read; the others are used as ever.
TEST(Presets, APresetThisProgramCannotReadIsKeptAsItIs) {
  const std::string dir = folder("newer");
  std::filesystem::create_directories(dir);
  const std::string file = dir + "/presets.json";
  const std::string newer = R"({"name":"新规则","rules":[{"rule":"translate","to":"en"}],"x":1})";
  std::ofstream(file) << R"({"presets":[)" << newer
                      << R"(,{"name":"前缀","rules":[{"rule":"affix","prefix":"A"}]}]})";
  std::string error;
  std::optional<std::vector<Preset>> read = readPresets(file, error);
  ASSERT_TRUE(read) << error;
  ASSERT_EQ(read->size(), 2u);
  // The preset's error names the preset, so a list can show which one it is.
  EXPECT_NE((*read)[0].error.find("新规则"), std::string::npos) << (*read)[0].error;
  EXPECT_TRUE((*read)[0].rules.empty());
  EXPECT_TRUE((*read)[1].error.empty());
  ASSERT_EQ((*read)[1].rules.size(), 1u);

  read->push_back(Preset{"又一个", (*read)[1].rules, {}});
  ASSERT_TRUE(writePresets(file, *read, error)) << error;
  std::ostringstream text;
  text << std::ifstream(file).rdbuf();
  EXPECT_NE(text.str().find(newer), std::string::npos) << text.str();
  read = readPresets(file, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->size(), 3u);
}

}  // namespace
}  // namespace netdisk
