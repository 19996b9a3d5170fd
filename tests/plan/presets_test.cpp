#include "plan/presets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "plan/rule_file.h"
#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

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
  EXPECT_EQ((*read)[0].filter.extensions, (std::vector<Text>{gbk("mkv"), gbk("MP4")}));
  EXPECT_TRUE((*read)[1].rules.empty());
  // Written in place of the old file, with nothing left beside it.
  EXPECT_FALSE(std::filesystem::exists(file + ".new"));
}

TEST(Presets, AFileThatIsNoPresetsFileIsAnErrorNotAnEmptyList) {
  const std::string dir = folder("broken");
  std::filesystem::create_directories(dir);
  for (const char* text : {"not json", R"({"presets":[{"name":"x"}]})",
                           R"({"presets":[{"name":"x","rules":[{"rule":"nope"}]}]})"}) {
    SCOPED_TRACE(text);
    std::ofstream(dir + "/presets.json") << text;
    std::string error;
    EXPECT_FALSE(readPresets(dir + "/presets.json", error).has_value());
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace netdisk
