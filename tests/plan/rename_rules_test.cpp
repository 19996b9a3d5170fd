/*
 * Checks three rename functions, each applied to a single name. affixRule puts a prefix before the
 * stem and a suffix after it, keeping the extension. replaceRule replaces every match, with ASCII
 * letters compared regardless of case. insertRule adds text before or after each match unless the
 * name holds the exclusion. gbk() turns the UTF-8 literals into the GBK bytes these functions work
 * on.
 */
#include "plan/rename_rules.h"

#include <gtest/gtest.h>

#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

TEST(AffixRule, PutsTheSuffixInFrontOfTheExtension) {
  struct Case {
    const char* name;
    const char* expected;
  };
  // Only the text after the last dot is the extension, so "a.tar.gz" puts the suffix before "gz".
  // A dot at position 0 or at the very end leaves the whole name as the stem.
  const Case cases[] = {
      {"report.txt", "AreportB.txt"},
      {"README.md", "AREADMEB.md"},  // the four-byte rule made READM_oldE.md of it
      {"photo.jpeg", "AphotoB.jpeg"},
      {"a.tar.gz", "Aa.tarB.gz"},
      {"x.txt.TXT", "Ax.txtB.TXT"},
      {"KW 1.jpg - 2.jpg", "AKW 1.jpg - 2B.jpg"},
      {"a.b", "AaB.b"},
      {".bashrc", "A.bashrcB"},  // a dot that comes first is no extension
      {"name.", "Aname.B"},      // nor one that comes last
      {"README", "AREADMEB"},
      {"", "AB"},
  };
  for (const Case& c : cases) EXPECT_EQ(affixRule(c.name, "A", "B"), c.expected) << c.name;
  // An empty prefix adds nothing, and the extension is found the same way in a GBK name.
  EXPECT_EQ(affixRule(gbk("计划.pptx"), "", "_v2"), gbk("计划_v2.pptx"));
  EXPECT_EQ(affixRule(gbk("报告.txt"), gbk("新"), gbk("稿")), gbk("新报告稿.txt"));
  EXPECT_EQ(affixRule(gbk("中文.文件"), "P", "Q"), gbk("P中文Q.文件"));
}

TEST(ReplaceRule, MatchesAsciiLettersRegardlessOfCase) {
  EXPECT_EQ(replaceRule("xABCyabc", "abc", "Z"), "xZyZ");
  // An empty search text matches nothing rather than every position.
  EXPECT_EQ(replaceRule("name.txt", "", "Z"), "name.txt");
  // Replacing the whole name can leave an empty name; these functions do not judge whether the
  // result is valid.
  EXPECT_EQ(replaceRule("whole.txt", "whole.txt", ""), "");
  EXPECT_EQ(replaceRule(gbk("旧文件旧.txt"), gbk("旧"), gbk("新")), gbk("新文件新.txt"));
}

TEST(InsertRule, InsertsAroundEveryOccurrenceAsTheNameHasItUnlessExcluded) {
  struct Case {
    const char* name;
    const char* exclusion;
    InsertPosition position;
    const char* expected;
    bool excluded;
  };
  const auto before = InsertPosition::Before, after = InsertPosition::After;
  // The search text "ab" matches in any case, but the inserted text goes around the match as the
  // name spells it. When the name contains the exclusion (case-sensitive), the name is left as it
  // is and excluded is set.
  const Case cases[] = {
      {"AB1", "", before, "-AB1", false},  // the occurrence keeps its own case
      {"ab_x_Ab", "", before, "-ab_x_-Ab", false},
      {"ab_x_aB", "", after, "ab-_x_aB-", false},
      {"ab_x_ab", "zz", before, "-ab_x_-ab", false},
      {"ab_tmp", "tmp", before, "ab_tmp", true},
      {"ab_tmp", "TMP", before, "-ab_tmp", false},  // the exclusion test is case-sensitive
      {"xyz", "", before, "xyz", false},
      {"ababab", "", after, "ab-ab-ab-", false},
  };
  for (const Case& c : cases) {
    // NewName carries both the new name and whether the exclusion stopped the change.
    const NewName result = insertRule(c.name, "ab", "-", c.exclusion, c.position);
    EXPECT_EQ(result.name, c.expected) << c.name << " / " << c.exclusion;
    EXPECT_EQ(result.excluded, c.excluded) << c.name << " / " << c.exclusion;
  }
  EXPECT_EQ(insertRule("Report 2024.docx", "report", "Q1-", "", before).name,
            "Q1-Report 2024.docx");
  EXPECT_EQ(insertRule("abc", "", "-", "", before).name, "abc");  // empty search: unchanged
  // The inserted text is placed after each match, including the last match at the end.
  EXPECT_EQ(insertRule(gbk("第1集第2集"), gbk("集"), gbk("·"), "", after).name,
            gbk("第1集·第2集·"));
}

}  // namespace
}  // namespace netdisk
