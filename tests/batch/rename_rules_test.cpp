/*
 * Tests the three renaming rules and newNameFor, which picks one of them by mode. affixRule puts
 * the prefix in front of the name. It puts the suffix before the name's last four bytes when a dot
 * lies among them, and at the end otherwise. replaceRule swaps every match, with ASCII letters
 * compared regardless of case. insertRule puts text before or after each match unless the name
 * holds the exclusion. Most cases are tables of input and expected result, and gbk() builds the
 * double-byte names.
 */
#include "batch/rename_rules.h"

#include <gtest/gtest.h>

#include "gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

struct AffixCase {
  const char* name;
  const char* expected;
};

TEST(AffixRule, KeepsADotInTheLastFourBytesBehindTheSuffix) {
  // In "a.tar.gz" the last four bytes are "r.gz", so B lands inside "tar". "a.b" is shorter than
  // four bytes, so B goes before all of it.
  const AffixCase cases[] = {
      {"report.txt", "AreportB.txt"},
      {"photo.jpeg", "Aphoto.jpegB"},
      {"a.tar.gz", "Aa.taBr.gz"},
      {"x.txt.TXT", "AxB.TXT"},
      {"a.b", "ABa.b"},
      {"README", "AREADMEB"},
      {"", "AB"},
  };
  for (const AffixCase& c : cases) {
    EXPECT_EQ(affixRule(c.name, "A", "B"), c.expected) << c.name;
  }
}

TEST(AffixRule, NeverSplitsADoubleByteCharacterAtTheTail) {
  // "中a.b": the last four bytes would start on the trail byte of 中.
  EXPECT_EQ(affixRule(gbk("中a.b"), "P", "Q"), gbk("P中Qa.b"));
  // 文件a.t is seven bytes, and its four-byte tail would start on 件's trail byte. The split moves
  // forward to just after 件.
  EXPECT_EQ(affixRule(gbk("文件a.t"), "P", "Q"), gbk("P文件Qa.t"));
  // Here the last four bytes start on a character: 件 stays at the end with the dot.
  EXPECT_EQ(affixRule(gbk("文件.t"), "P", "Q"), gbk("P文Q件.t"));
  // An empty suffix adds nothing, and a GBK prefix goes in front as it is.
  EXPECT_EQ(affixRule(gbk("报告.txt"), gbk("新"), ""), gbk("新报告.txt"));
}

TEST(ReplaceRule, MatchesAsciiLettersRegardlessOfCase) {
  EXPECT_EQ(replaceRule("xABCyabc", "abc", "Z"), "xZyZ");
  EXPECT_EQ(replaceRule("name.txt", "", "Z"), "name.txt");
  // A match that spans the whole name leaves an empty name; the rule returns it as is.
  EXPECT_EQ(replaceRule("whole.txt", "whole.txt", ""), "");
  EXPECT_EQ(replaceRule(gbk("旧文件旧.txt"), gbk("旧"), gbk("新")), gbk("新文件新.txt"));
}

struct InsertCase {
  const char* name;
  const char* exclusion;
  int position;
  const char* expected;
  bool excluded;
};

TEST(InsertRule, InsertsAroundEveryOccurrenceUnlessExcluded) {
  // The matched text takes the search text's spelling, so "AB1" with search "ab" becomes "-ab1". A
  // position of 1 or -1 inserts after each match.
  const InsertCase cases[] = {
      {"AB1", "", 0, "-ab1", false},
      {"ab_x_ab", "", 0, "-ab_x_-ab", false},
      {"ab_x_ab", "", 1, "ab-_x_ab-", false},
      {"ab_x_ab", "zz", 0, "-ab_x_-ab", false},
      {"ab_x_ab", "zz", 1, "ab-_x_ab-", false},
      {"ab_x_ab", "", -1, "ab-_x_ab-", false},  // no selection inserts after
      {"ab_tmp", "tmp", 0, "ab_tmp", true},
      {"ab_tmp", "TMP", 0, "-ab_tmp", false},  // the exclusion test is case-sensitive
      {"xyz", "", 0, "xyz", false},
  };
  for (const InsertCase& c : cases) {
    const NewName result = insertRule(c.name, "ab", "-", c.exclusion, c.position);
    EXPECT_EQ(result.name, c.expected) << c.name << " / " << c.exclusion << " / " << c.position;
    EXPECT_EQ(result.excluded, c.excluded) << c.name << " / " << c.exclusion;
  }
  EXPECT_EQ(insertRule("abc", "", "-", "", 0).name, "abc");  // empty search text: unchanged
}

TEST(NewNameFor, PicksTheRuleOfTheMode) {
  RenameInputs inputs;
  inputs.search = "ab";
  inputs.replacement = "R";
  inputs.prefix = "P";
  inputs.suffix = "S";
  inputs.insertText = "I";
  inputs.exclusion = "zz";
  inputs.insertPosition = 1;
  EXPECT_EQ(newNameFor(RenameMode::Replace, "ab.txt", inputs).name, "R.txt");
  EXPECT_EQ(newNameFor(RenameMode::Affix, "ab.txt", inputs).name, "PabS.txt");
  EXPECT_EQ(newNameFor(RenameMode::Insert, "ab.txt", inputs).name, "abI.txt");
  // Insert honours the exclusion "zz", but Replace does not mark the same name excluded.
  EXPECT_TRUE(newNameFor(RenameMode::Insert, "zz_ab", inputs).excluded);
  EXPECT_FALSE(newNameFor(RenameMode::Replace, "zz_ab", inputs).excluded);
}

}  // namespace
}  // namespace netdisk
