// Rules as JSON (the --rules file, the journal's record of a rename) and rename tables as CSV:
// what is read back, and every fault named.
#include <gtest/gtest.h>

#include "plan/rename_table.h"
#include "plan/rule_file.h"
#include "plan/rule_words.h"
#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

// Each JSON object names its kind in "rule", and its members map onto the Rule fields. For regex,
// "pattern" and "to" become find and with. For insert, "after" sets both the position and the
// anchor.
TEST(RuleFile, EveryRuleIsWrittenAndReadBackAlike) {
  const std::string json =
      R"([{"rule":"replace","find":"旧","with":"新","ignoreCase":false,"scope":"stem"},)"
      R"j({"rule":"regex","pattern":"(\\d+)","to":"E$1","ignoreCase":true,"scope":"extension"},)j"
      R"({"rule":"affix","prefix":"${padding=2} ","suffix":"_v2"},)"
      R"({"rule":"insert","text":"-","after":"KW","exclude":"tmp"},)"
      R"({"rule":"case","to":"title"},)"
      R"({"rule":"mapping","rows":3}])";
  std::string error;
  const std::optional<std::vector<Rule>> rules = readRules(json, error);
  ASSERT_TRUE(rules) << error;
  ASSERT_EQ(rules->size(), 6u);
  // The UTF-8 text of the JSON is stored as GBK.
  EXPECT_EQ((*rules)[0].find, gbk("旧"));
  EXPECT_FALSE((*rules)[0].ignoreCase);
  EXPECT_EQ((*rules)[0].scope, Scope::Stem);
  EXPECT_EQ((*rules)[1].kind, RuleKind::Regex);
  // The JSON escape "\\d" is decoded, so the pattern holds a single backslash.
  EXPECT_EQ((*rules)[1].find, "(\\d+)");
  EXPECT_TRUE((*rules)[1].ignoreCase);
  // Counter text is stored as written; it is checked and expanded only when a chain is built.
  EXPECT_EQ((*rules)[2].prefix, "${padding=2} ");
  EXPECT_EQ((*rules)[3].position, InsertPosition::After);
  EXPECT_EQ((*rules)[3].anchor, "KW");
  EXPECT_EQ((*rules)[4].letterCase, LetterCase::Title);
  // A recorded table keeps its row count only.
  EXPECT_EQ((*rules)[5].kind, RuleKind::Mapping);
  EXPECT_FALSE((*rules)[5].table);
  EXPECT_EQ((*rules)[5].tableRows, 3u);
  // Written and read again: the same chain.
  const std::optional<std::vector<Rule>> again = readRules(rulesJson(*rules), error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(rulesJson(*again), rulesJson(*rules));
}

// Rules are counted from 1. Member names are exact, so "ignorecase" is an unknown member and
// rejected rather than ignored. A character that GBK cannot hold is also an error.
TEST(RuleFile, EachFaultIsNamedWithItsRuleAndMember) {
  struct Case {
    const char* json;
    const char* says;
  } cases[] = {
      {"{", "not JSON"},
      {R"({"rule":"case"})", "not a JSON list"},
      {"[]", "holds no rule"},
      {R"([{"rule":"case","to":"lower"},{"rule":"rot13"}])", "rule 2: 'rule' is 'rot13'"},
      {R"([{"rule":"regex","to":"x"}])", "rule 1: 'pattern' is missing"},
      {R"([{"rule":"replace","find":"a","with":"b","scope":"all"}])", "'scope' is 'all'"},
      {R"([{"rule":"replace","find":"a","with":"b","ignorecase":true}])",
       "'ignorecase' is not a member"},
      {R"([{"rule":"insert","text":"-"}])", "exactly one of 'before' and 'after'"},
      {R"([{"rule":"affix","prefix":3}])", "'prefix' is not a text"},
      {R"([{"rule":"affix","prefix":"😀"}])", "GBK cannot represent"},
      {R"([5])", "rule 1: not an object"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(readRules(c.json, error)) << c.json;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.json << " -> " << error;
  }
}

// The first line here is a header and is skipped. Lines may end in CRLF or LF, and a blank line is
// skipped. A quoted field can hold a comma and a doubled quote, which reads back as one quote.
TEST(RenameTable, PathsAndNewNamesWithAnOptionalHeader) {
  TableError error;
  const std::optional<RenameTable> table = readRenameTable(
      "\xEF\xBB\xBFpath,new name\r\n/a/1.txt,一.txt\r\n\"/a/b,c.txt\",\"say \"\"hi\"\".txt\"\n\n"
      "/a/empty.txt,\n",
      error);
  ASSERT_TRUE(table) << tableErrorText(error);
  // Three rows: the header and the blank line are not counted.
  EXPECT_EQ(table->size(), 3u);
  EXPECT_EQ(table->at("/a/1.txt"), gbk("一.txt"));
  EXPECT_EQ(table->at("/a/b,c.txt"), "say \"hi\".txt");
  EXPECT_EQ(table->at("/a/empty.txt"), "");  // the plan finds the name invalid
  // Each fault has English words from tableErrorText and Chinese words from tableErrorWords. Both
  // count lines from 1.
  struct Case {
    const char* csv;
    const char* says;   // the command line's words
    const char* words;  // the window's
  } faults[] = {
      {"/a/1.txt,x\n/a/1.txt,y\n", "line 2: the path '/a/1.txt' is given twice",
       "第 2 行：路径“/a/1.txt”出现了两次"},
      {"/a/1.txt,x\nrelative.txt,y\n", "line 2: the path 'relative.txt' does not begin with /",
       "第 2 行：路径“relative.txt”不以 / 开头"},
      {"/a/1.txt\n", "line 1: not two fields", "第 1 行：不是两栏（路径,新名称）"},
      {"/a/1.txt,x,y\n", "not two fields", "第 1 行：不是两栏"},
      {"/a/1.txt,\"x\n", "a quote is not closed", "第 1 行：引号没有结束"},
      {"/a/1.txt,😀\n", "GBK (code page 936) cannot represent", "无法表示的字符"},
      // A quote that neither begins nor ends a field would be lost: said, with its line.
      {"/a/1.txt,x\n/a/2.txt,say \"hi\".txt\n", "line 2: a quote inside a field",
       "第 2 行：引号在没有整体加引号的一栏里"},
      {"/a/1.txt,\"x\"y\n", "line 1: a quote inside a field", "第 1 行：引号"},
  };
  // The same error object is reused; each failed read overwrites it, so each check sees only its
  // own case.
  for (const Case& c : faults) {
    EXPECT_FALSE(readRenameTable(c.csv, error)) << c.csv;
    EXPECT_NE(tableErrorText(error).find(c.says), std::string::npos)
        << c.csv << " -> " << tableErrorText(error);
    EXPECT_NE(tableErrorWords(error).find(c.words), std::string::npos)
        << c.csv << " -> " << tableErrorWords(error);
  }
}

// The loop assumes each enum's values run from 0 up to the value passed, with no gaps, and that
// every value's word parses back to that value.
TEST(RuleWords, EachValueHasOneWordThatReadsBack) {
  const auto readsBack = [](auto last) {
    using Enum = decltype(last);
    for (int i = 0; i <= static_cast<int>(last); ++i)
      EXPECT_EQ(fromWord<Enum>(wordOf(static_cast<Enum>(i))), static_cast<Enum>(i)) << i;
  };
  readsBack(RuleKind::Mapping);
  readsBack(Scope::Extension);
  readsBack(LetterCase::Title);
  readsBack(InsertPosition::After);
  readsBack(Filter::Kinds::Folders);
  // The words are listed in enum order, separated by ", ".
  EXPECT_EQ(wordList<Scope>(), "name, stem, extension");
  // Words must match exactly in case, so "Stem" is not a Scope.
  EXPECT_EQ(fromWord<Scope>("Stem"), std::nullopt);
}

}  // namespace
}  // namespace netdisk
