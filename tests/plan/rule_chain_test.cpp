// The chain of rules: each rule on its own (a table of cases each), the counter, the order of
// a chain, and the rules that cannot be used.
#include "plan/rule_chain.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "support/gbk.h"

namespace netdisk {
namespace {

using testing::gbk;

Rule regex(const char* pattern, const char* to, Scope scope = Scope::Name,
           bool ignoreCase = false) {
  Rule rule;
  rule.kind = RuleKind::Regex;
  rule.find = gbk(pattern);
  rule.with = gbk(to);
  rule.scope = scope;
  rule.ignoreCase = ignoreCase;
  return rule;
}

Rule caseRule(LetterCase to) {
  Rule rule;
  rule.kind = RuleKind::Case;
  rule.letterCase = to;
  return rule;
}

// The name one rule gives `name` (UTF-8 in and out), the row counted `counted`-th.
std::string applied(const std::vector<Rule>& rules, const char* name, std::size_t counted = 0,
                    const char* path = "/d/x") {
  RuleError error;
  const std::optional<RuleChain> chain = RuleChain::make(rules, error);
  EXPECT_TRUE(chain) << ruleErrorText(error);
  if (!chain) return {};
  const Text gbkName = gbk(name), gbkPath = gbk(path);
  return codepage::gbkToUtf8(chain->apply(TokenRow{gbkName, gbkPath, nullptr, counted, 0}).name);
}

TEST(RegexRule, GroupsNamedGroupsAndDollarsInEveryMatch) {
  struct Case {
    Rule rule;
    const char* name;
    const char* expected;
  } cases[] = {
      {regex("\\.720p", ""), "Show.720p.S01.mkv", "Show.S01.mkv"},
      {regex("(\\d+)-(\\d+)", "$2-$1"), "a 1-2 b 3-4", "a 2-1 b 4-3"},
      {regex("(?<ep>\\d+)", "E${ep}"), "第 5 集 和 12", "第 E5 集 和 E12"},
      {regex("x", "$$"), "axbx", "a$b$"},
      {regex("(a)|(b)", "[$2]"), "ab", "[][b]"},  // a group that took no part gives nothing
      {regex("^", ">"), "报告", ">报告"},
      // A pattern that matches the empty string inserts once at each place, never forever.
      {regex("x*", "-"), "abc", "-a-b-c-"},
      {regex("REPORT", "r", Scope::Name, true), "Report.doc", "r.doc"},
      {regex("REPORT", "r"), "Report.doc", "Report.doc"},  // case counts unless asked
      {regex("a", "b", Scope::Stem), "a.a", "b.a"},
      {regex("^.*$", "mp4", Scope::Extension), "film.mkv", "film.mp4"},
      {regex("a", "b", Scope::Extension), "noextension", "noextension"},
      {regex("(\\w+)", "$1$1"), "汉字 ab", "汉字 abab"},
      {regex("第(\\d)集", "S01E0$1"), "剧 第3集.mp4", "剧 S01E03.mp4"},
  };
  for (const Case& c : cases) EXPECT_EQ(applied({c.rule}, c.name), c.expected) << c.name;
}

TEST(CaseRule, TheStemInLowerUpperOrTitleCase) {
  struct Case {
    LetterCase to;
    const char* name;
    const char* expected;
  } cases[] = {
      {LetterCase::Lower, "My FILE.TXT", "my file.TXT"},  // the extension is left as it is
      {LetterCase::Upper, "my file.txt", "MY FILE.txt"},
      {LetterCase::Title, "the quick-brown_fox.JUMPS.txt", "The Quick-Brown_Fox.Jumps.txt"},
      {LetterCase::Title, "mIXED cASE", "Mixed Case"},
      {LetterCase::Upper, "报告abc", "报告ABC"},
      {LetterCase::Lower, ".bashrc", ".bashrc"},  // the first dot opens no extension
  };
  for (const Case& c : cases) EXPECT_EQ(applied({caseRule(c.to)}, c.name), c.expected) << c.name;
}

TEST(Counter, StartIncrementAndPaddingInAnyRulesText) {
  struct Case {
    const char* with;
    std::size_t counted;
    const char* expected;
  } cases[] = {
      {"${}", 0, "1"},
      {"${}", 9, "10"},
      {"${start=0}", 0, "0"},
      {"${start=10,increment=5}", 2, "20"},
      {"${padding=3}", 6, "007"},
      {"${padding=2}", 122, "123"},  // wider than the padding: all its digits
      {"${start=5,increment=-2,padding=2}", 4, "-03"},
      {"${increment=1,start=1,padding=5}", 9999, "10000"},
      {"S01E${padding=2}", 0, "S01E01"},
      {"$$${}", 0, "$1"},
      {"${name}", 0, "${name}"},  // no counter: the text as written
  };
  for (const Case& c : cases) {
    Rule affix;
    affix.kind = RuleKind::Affix;
    affix.prefix = c.with;
    EXPECT_EQ(applied({affix}, "x", c.counted), std::string(c.expected) + "x") << c.with;
  }
  // In a regex template beside the groups.
  EXPECT_EQ(applied({regex("^(.*)\\.mkv$", "$1 ${start=1,padding=2}.mkv")}, "剧.mkv", 3),
            "剧 04.mkv");
}

TEST(RuleChain, EachRuleWorksOnWhatTheOneBeforeMade) {
  Rule strip = regex("\\.720p", "");
  Rule number = regex("^(.*)\\.(mkv|mp4)$", "S01E${padding=2} $1.$2", Scope::Name, true);
  Rule lower = caseRule(LetterCase::Lower);
  EXPECT_EQ(applied({strip, number, lower}, "Show.720p.MKV", 1), "s01e02 show.MKV");
  // The other order gives another name.
  EXPECT_EQ(applied({lower, number, strip}, "Show.720p.MKV", 1), "S01E02 show.MKV");
  // A mapping names the row by its path; rows it does not list keep their name.
  Rule mapping;
  mapping.kind = RuleKind::Mapping;
  mapping.table = std::make_shared<const RenameTable>(RenameTable{{"/d/a.txt", gbk("新.txt")}});
  EXPECT_EQ(applied({mapping, caseRule(LetterCase::Upper)}, "a.txt", 0, "/d/a.txt"), "新.txt");
  EXPECT_EQ(applied({mapping}, "b.txt", 0, "/d/b.txt"), "b.txt");
}

TEST(RuleChain, ARuleThatCannotBeUsedIsNamedWithWhy) {
  struct Case {
    std::vector<Rule> rules;
    std::size_t rule;
    const char* says;
  } cases[] = {
      {{regex("(a", "$1")}, 0, "does not compile at character 3"},
      {{caseRule(LetterCase::Lower), regex("(a)", "$2")}, 1, "names group $2"},
      {{regex("(a)", "${nope}")}, 0, "names group ${nope}"},
      {{regex("a", "${start=x}")}, 0, "counter part"},
      {{regex("a", "${padding=99}")}, 0, "padding"},
  };
  for (const Case& c : cases) {
    RuleError error;
    EXPECT_FALSE(RuleChain::make(c.rules, error)) << c.says;
    EXPECT_EQ(error.rule, c.rule) << c.says;
    EXPECT_NE(ruleErrorText(error).find(c.says), std::string::npos) << ruleErrorText(error);
  }
}

// A pattern that does not compile is told in Chinese by the engine's number for the fault (the
// window's words); the command line keeps the engine's own.
TEST(RuleChain, APatternFaultIsToldInChineseByItsNumber) {
  struct Case {
    const char* pattern;
    const char* english;  // the engine's words
    const char* chinese;
  } cases[] = {
      {"(a", "missing closing parenthesis", "缺少右括号 )"},
      {"a)", "unmatched closing parenthesis", "多余的右括号 )"},
      {"[a", "missing terminating ]", "缺少 ] 结束方括号"},
      {"*a", "quantifier does not follow a repeatable item",
       "量词（* + ? {}）前面没有可以重复的内容"},
      {"a{3,2}", "numbers out of order", "{} 里的数字前大后小"},
      {"[z-a]", "range out of order", "方括号里的范围前大后小"},
      {"a\\", "\\ at end of pattern", "表达式以 \\ 结尾"},
      {"(?<x>a)(?<x>b)", "same name", "两个组同名"},
  };
  for (const Case& c : cases) {
    RuleError error;
    EXPECT_FALSE(RuleChain::make({regex(c.pattern, "x")}, error)) << c.pattern;
    EXPECT_NE(error.detail.find(c.english), std::string::npos) << error.detail;
    EXPECT_NE(ruleErrorWords(error).find(c.chinese), std::string::npos) << ruleErrorWords(error);
  }
}

// Each thread of the program (a command, a preview) plans with its own match state; a thread
// that ends after matching must leave nothing behind that runs at its end. On Windows, state
// kept per thread with a destructor was freed before that destructor ran, and a thread that
// ended after a regex rename crashed the program now and then.
TEST(RegexRule, ThreadsThatEndAfterMatchingEndCleanly) {
  const std::vector<Rule> rules{regex("(\\d+)", "<$1>")};
  for (int round = 0; round < 64; ++round) {
    std::string made;
    std::thread worker([&] {
      for (int i = 0; i < 20; ++i) made = applied(rules, "第 12 集 3.mp4");
    });
    worker.join();
    ASSERT_EQ(made, "第 <12> 集 <3>.mp<4>") << round;
  }
}

}  // namespace
}  // namespace netdisk
