// The one template a regular expression's matches are replaced by, in the script engines'
// dialect (RegexMatcher) and in the rename rules' (with their counters as holes).
#include "text/replacement_template.h"

#include <gtest/gtest.h>

namespace netdisk {
namespace {

struct TemplateCase {
  const char* template_;
  TemplateDialect dialect;
  const char* expected;  // nullptr: the template is refused
};

// The match "1" of "a1b" by (1)(?<n>x)?: group 1 is "1", group 2 (named n) took no part.
TEST(ReplacementTemplate, EachDialectReadsItsOwnForms) {
  const auto pattern = compilePattern(u"(1)(?<n>x)?", {});
  ASSERT_TRUE(pattern);
  const std::u16string subject = u"a1b";
  std::vector<std::size_t> spans;
  ASSERT_EQ(pattern->findMatches(subject, false, spans), 1u);
  const TemplateCase cases[] = {
      {"[$1]", TemplateDialect::Script, "[1]"},
      {"[$1]", TemplateDialect::Rules, "[1]"},
      {"[$&|$`|$']", TemplateDialect::Script, "[1|a|b]"},
      {"[$&]", TemplateDialect::Rules, "[$&]"},  // not a rule's form: stands for itself
      {"[$0]", TemplateDialect::Script, "[$0]"},
      {"[$0]", TemplateDialect::Rules, "[1]"},     // the whole match
      {"[$10]", TemplateDialect::Script, "[10]"},  // group 1, then "0"
      {"[$10]", TemplateDialect::Rules, nullptr},  // group 10: the pattern has 2
      {"[$9]", TemplateDialect::Script, "[$9]"},
      {"[$2]", TemplateDialect::Rules, "[]"},  // a group that took no part gives nothing
      {"[${n}]", TemplateDialect::Rules, "[]"},
      {"[${n}]", TemplateDialect::Script, "[${n}]"},
      {"[${m}]", TemplateDialect::Rules, nullptr},
      {"[$$][$]", TemplateDialect::Script, "[$][$]"},
      {"[$$][$]", TemplateDialect::Rules, "[$][$]"},
  };
  for (const TemplateCase& c : cases) {
    SCOPED_TRACE(c.template_);
    ReplacementTemplate with;
    std::u16string text;
    for (const char* p = c.template_; *p; ++p) text += static_cast<char16_t>(*p);
    TemplateFault fault;
    const bool read = with.append(text, c.dialect, *pattern, &fault);
    ASSERT_EQ(read, c.expected != nullptr);
    if (!read) continue;
    std::u16string out;
    with.expand(subject, spans.data(), out);
    EXPECT_EQ(std::string(out.begin(), out.end()), c.expected);
  }
}

TEST(ReplacementTemplate, HolesAreFilledInTheirPlace) {
  const auto pattern = compilePattern(u"(x)", {});
  std::vector<std::size_t> spans;
  pattern->findMatches(u"x", false, spans);
  ReplacementTemplate with;
  with.append(u"<", TemplateDialect::Rules, *pattern);
  with.appendHole();
  with.append(u"$1", TemplateDialect::Rules, *pattern);
  with.appendHole();
  std::u16string out;
  with.expand(u"x", spans.data(), out, [](std::size_t hole) { return hole == 0 ? u"7" : u"!"; });
  EXPECT_EQ(out, u"<7x!");
}

}  // namespace
}  // namespace netdisk
