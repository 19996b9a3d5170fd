/*
 * Turns a list of rules into a chain of steps and gives each listing row its new name by running
 * the steps in order, each on the name the one before produced. make does the work once: it
 * compiles regex patterns and parses counter and token texts, and it reports the first rule that
 * fails. apply runs per row; a regex search cut short by the engine's limits, or a token whose
 * date is unknown, makes the row keep its own name and marks why. countersFit, counts and
 * countsPerFolder answer questions about the counters the steps hold.
 */
#include "plan/rule_chain.h"

#include <algorithm>

#include "plan/counter.h"
#include "plan/rename_rules.h"
#include "text/codepage.h"
#include "text/compiled_pattern.h"
#include "text/replacement_template.h"

namespace netdisk {
namespace {

// Calls `change` on the part of `name` the scope names and puts the result back in place.
template <typename Change>
Text inScope(std::string_view name, Scope scope, Change change) {
  // Scope example: a Replace of "t" by "x" on "t.txt" gives "x.xxx" for Name, "x.txt" for Stem and
  // "t.xxx" for Extension.
  if (scope == Scope::Name) return change(name);
  const std::size_t dot = extensionDot(name);
  if (scope == Scope::Stem) {
    if (dot == std::string_view::npos) return change(name);
    Text changed = change(name.substr(0, dot));
    changed.append(name.substr(dot));
    return changed;
  }
  // With no extension, the Extension scope leaves the name unchanged, while the Stem scope acts on
  // the whole name.
  if (dot == std::string_view::npos) return Text(name);  // no extension to act on
  Text changed(name.substr(0, dot + 1));
  changed += change(name.substr(dot + 1));
  return changed;
}

Text changeCase(std::string_view text, LetterCase to) {
  Text out(text);
  bool wordStart = true;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Two-byte characters are kept as they are and count as part of a word, so a letter right
    // after one is not a word start.
    if (codepage::characterSize(out, i) == 2) {
      ++i;
      wordStart = false;
      continue;
    }
    char& c = out[i];
    const bool lower = c >= 'a' && c <= 'z';
    const bool upper = c >= 'A' && c <= 'Z';
    const bool up = to == LetterCase::Upper || (to == LetterCase::Title && wordStart);
    if (up && lower) c = static_cast<char>(c - 0x20);
    if (!up && upper) c = static_cast<char>(c + 0x20);
    // Words begin after a space, hyphen, underscore or dot: in title case "my-file_name" becomes
    // "My-File_Name".
    wordStart = c == ' ' || c == '-' || c == '_' || c == '.';
  }
  return out;
}

}  // namespace

// One rule ready to run: its counter texts parsed and, for a regex rule, the pattern compiled and
// the template split into literal parts and token holes.
struct RuleChain::Step {
  Rule rule;
  CountedText with, prefix, suffix, text;
  std::shared_ptr<const CompiledPattern> pattern;
  ReplacementTemplate replacement;
  std::vector<NameToken> holes;  // a regex template's tokens

  // True when any text of the step holds a counter, regex template holes included.
  bool counts() const {
    return with.counts() || prefix.counts() || suffix.counts() || text.counts() ||
           holdsCounter(holes);
  }
  bool countsPerFolder() const {
    return with.countsPerFolder() || prefix.countsPerFolder() || suffix.countsPerFolder() ||
           text.countsPerFolder() || holdsCounter(holes, true);
  }

  Text regex(std::string_view part, const TokenRow& row, bool& limitHit,
             std::optional<DateField>& missing) const {
    // The part is converted to UTF-16 because the pattern is matched in UTF-16; the result is
    // converted back to GBK.
    const std::u16string subject = codepage::gbkToUtf16(part);
    std::vector<std::size_t> spans;
    bool hit = false;
    const std::size_t matches =
        pattern->findMatches(subject, /*global=*/true, spans, &hit, row.lease);
    // A search cut short by the engine's limits would rename by part of the matches: never.
    if (hit) limitHit = true;
    // With no match, or a search cut short, the part is returned whole, so a row never gets a name
    // built from only some of its matches.
    if (matches == 0 || hit) return Text(part);
    const std::size_t pairs = pattern->groupCount() + 1;
    std::u16string out;
    std::size_t copied = 0;
    for (std::size_t m = 0; m < matches; ++m) {
      // Spans hold a start and end for group 0 and each group, so match m starts at m times
      // (groups + 1) times 2.
      const std::size_t* span = spans.data() + m * pairs * 2;
      out.append(subject, copied, span[0] - copied);
      // Text between matches is copied as it is; each match is replaced by the expanded template,
      // and a hole whose token has no value records the missing date field and expands to nothing.
      replacement.expand(subject, span, out, [&](std::size_t hole) {
        std::optional<Text> text = tokenText(holes[hole], row);
        if (!text) missing = holes[hole].field;
        return text ? codepage::gbkToUtf16(*text) : std::u16string();
      });
      copied = span[1];
    }
    out.append(subject, copied, std::u16string::npos);
    return codepage::utf16ToGbk(out);
  }

  ChainResult apply(std::string_view name, const TokenRow& row) const {
    std::optional<DateField> missing;
    const auto expanded = [&](const CountedText& t) {
      // Texts without tokens skip expansion; otherwise a failed expansion records which date field
      // was missing.
      if (!t.hasTokens()) return t.plain();
      Text out;
      DateField field{};
      if (!t.expand(row, out, field)) missing = field;
      return out;
    };
    ChainResult result = applyRule(name, row, expanded, missing);
    if (missing) result.missingDate = missing;
    return result;
  }

  template <typename Expanded>
  ChainResult applyRule(std::string_view name, const TokenRow& row, const Expanded& expanded,
                        std::optional<DateField>& missing) const {
    const std::string_view path = row.path;
    switch (rule.kind) {
      case RuleKind::Replace: {
        // The replacement is expanded once per row, before the scope is applied.
        const Text replacement = expanded(with);
        return {inScope(name, rule.scope,
                        [&](std::string_view part) {
                          return replaceRule(part, rule.find, replacement, rule.ignoreCase);
                        }),
                false};
      }
      case RuleKind::Affix:
        return {affixRule(name, expanded(prefix), expanded(suffix)), false};
      case RuleKind::Insert: {
        NewName next = insertRule(name, rule.anchor, expanded(text), rule.exclude, rule.position);
        return {std::move(next.name), next.excluded};
      }
      case RuleKind::Regex: {
        bool limitHit = false;
        Text renamed = inScope(name, rule.scope, [&](std::string_view part) {
          return regex(part, row, limitHit, missing);
        });
        return {std::move(renamed), false, limitHit};
      }
      case RuleKind::Case:
        // A case rule always acts on the stem, whatever its scope, so the extension keeps its
        // case.
        return {inScope(name, Scope::Stem,
                        [&](std::string_view part) { return changeCase(part, rule.letterCase); }),
                false};
      case RuleKind::Mapping: {
        if (!rule.table) return {Text(name), false};
        // The table is looked up by the row's full path, and the entry is the whole new name, not
        // a change to what earlier steps made; a path not in the table keeps the current name.
        const auto it = rule.table->find(Text(path));
        return {it == rule.table->end() ? Text(name) : it->second, false};
      }
    }
    return {Text(name), false};
  }
};

// Defined here, where Step is a complete type, as destroying or moving the owned steps needs.
RuleChain::RuleChain() = default;
RuleChain::~RuleChain() = default;
RuleChain::RuleChain(RuleChain&&) noexcept = default;
RuleChain& RuleChain::operator=(RuleChain&&) noexcept = default;

std::optional<RuleChain> RuleChain::make(const std::vector<Rule>& rules, RuleError& error) {
  RuleChain chain;
  for (std::size_t i = 0; i < rules.size(); ++i) {
    auto step = std::make_unique<Step>();
    step->rule = rules[i];
    // Set before any check, so any failure below names this rule's index.
    error.rule = i;
    const bool regex = rules[i].kind == RuleKind::Regex;
    if (regex) {
      PatternError failure;
      PatternOptions options;
      options.ignoreCase = rules[i].ignoreCase;
      options.multiline = false;
      step->pattern = compilePattern(codepage::gbkToUtf16(rules[i].find), options, &failure);
      if (!step->pattern) {
        error.fault = RuleFault::Pattern;
        // Stored one above the engine's offset.
        error.at = failure.offset + 1;
        error.detail = failure.message;
        error.code = failure.code;
        return std::nullopt;
      }
    }
    // In a regex template a named group wins over a token of the same name.
    const CompiledPattern* pattern = step->pattern.get();
    const auto isGroup = [pattern](std::string_view name) {
      return pattern && pattern->groupNumber(codepage::gbkToUtf16(name)) >= 0;
    };
    const auto read = [&](const Text& text, CountedText& into, bool keepDollars) {
      // keepDollars is true only for a regex template, so "$1" and "${name}" are left for
      // readRegexTemplate instead of being read as counters.
      std::optional<CountedText> counted = parseCounters(text, keepDollars, error, isGroup);
      if (counted) into = std::move(*counted);
      return counted.has_value();
    };
    // The first text that fails stops make; parseCounters has already filled `error`.
    if (!read(rules[i].with, step->with, regex) || !read(rules[i].prefix, step->prefix, false) ||
        !read(rules[i].suffix, step->suffix, false) || !read(rules[i].text, step->text, false))
      return std::nullopt;
    if (regex &&
        !readRegexTemplate(step->with, *step->pattern, step->replacement, step->holes, error))
      return std::nullopt;
    chain.m_steps.push_back(std::move(step));
  }
  return chain;
}

ChainResult RuleChain::apply(const TokenRow& row) const {
  // The chain starts from the row's own name, and with no steps that name is the result.
  ChainResult result{Text(row.name), false, false};
  for (const auto& step : m_steps) {
    ChainResult next = step->apply(result.name, row);
    // Any step that hit the pattern limits throws away every change already made to this row.
    if (next.patternLimit) return {Text(row.name), false, true};
    // A missing date also restores the row's own name, and reports which field was missing.
    if (next.missingDate) return {Text(row.name), false, false, next.missingDate};
    result.name = std::move(next.name);
    // Once any insert step excludes the row, it stays excluded, even though later steps still
    // change the name.
    result.excluded = result.excluded || next.excluded;
  }
  return result;
}

bool RuleChain::countersFit(std::size_t rows, RuleError& error) const {
  for (std::size_t i = 0; i < m_steps.size(); ++i) {
    const Step& step = *m_steps[i];
    // (A regex rule's counters are those of its template.)
    std::vector<const Counter*> counters;
    const auto take = [&](const std::vector<NameToken>& tokens) {
      for (const NameToken& token : tokens)
        if (token.kind == NameToken::Kind::Counter) counters.push_back(&token.counter);
    };
    for (const CountedText* text : {&step.prefix, &step.suffix, &step.text}) take(text->tokens);
    // For a regex rule the counters are the template's holes, not the parsed `with` text.
    take(step.rule.kind == RuleKind::Regex ? step.holes : step.with.tokens);
    for (const Counter* counter : counters) {
      if (counter->fits(rows)) continue;
      error.rule = i;
      error.fault = RuleFault::CounterRange;
      // The row count that did not fit is reported in `at`, with the counter's start and increment
      // in `detail`.
      error.at = rows;
      error.detail = "start=" + std::to_string(counter->start) +
                     ",increment=" + std::to_string(counter->increment);
      return false;
    }
  }
  return true;
}

bool RuleChain::counts() const {
  for (const auto& step : m_steps)
    if (step->counts()) return true;
  return false;
}

bool RuleChain::countsPerFolder() const {
  for (const auto& step : m_steps)
    if (step->countsPerFolder()) return true;
  return false;
}

}  // namespace netdisk
