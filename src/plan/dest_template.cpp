/*
 * Builds the text that names a row's destination folder and checks the folder it gives. make reads
 * the destination against the first regex rule's pattern, when it compiles, so group references
 * and tokens become one replacement template; otherwise it keeps plain literals and tokens.
 * folderFor expands that for a row, and destProblem checks the result is an absolute path of valid
 * names.
 */
#include "plan/dest_template.h"

#include "text/codepage.h"
#include "text/compiled_pattern.h"
#include "text/replacement_template.h"

namespace netdisk {

struct DestTemplate::Parts {
  CountedText text;  // without a regex rule: the literals and the tokens
  std::shared_ptr<const CompiledPattern> pattern;
  ReplacementTemplate replacement;  // with a regex rule: its groups, the tokens as holes
  std::vector<NameToken> holes;
};

DestTemplate::DestTemplate() : m_parts(std::make_unique<Parts>()) {}
DestTemplate::~DestTemplate() = default;
DestTemplate::DestTemplate(DestTemplate&&) noexcept = default;
DestTemplate& DestTemplate::operator=(DestTemplate&&) noexcept = default;

std::optional<DestTemplate> DestTemplate::make(const Text& dest, const std::vector<Rule>& rules,
                                               RuleError& error) {
  DestTemplate made;
  Parts& parts = *made.m_parts;
  const Rule* regex = nullptr;
  for (const Rule& rule : rules)
    if (rule.kind == RuleKind::Regex && !regex) regex = &rule;
  if (regex) {
    PatternOptions options;
    options.ignoreCase = regex->ignoreCase;
    options.multiline = false;
    // The chain reports a pattern that does not compile; here it only gives no groups.
    parts.pattern = compilePattern(codepage::gbkToUtf16(regex->find), options, nullptr);
  }
  const CompiledPattern* pattern = parts.pattern.get();
  const auto isGroup = [pattern](std::string_view name) {
    return pattern && pattern->groupNumber(codepage::gbkToUtf16(name)) >= 0;
  };
  error = {};
  // Faults are marked as the destination's, not a rule's.
  error.inDest = true;
  // With a pattern, "$$" is kept for the template to read, and ${parent} or ${ext} stay group
  // references when the pattern has a group of that name.
  std::optional<CountedText> counted = parseCounters(dest, pattern != nullptr, error, isGroup);
  if (!counted) return std::nullopt;
  // A counter is refused in the destination.
  if (counted->counts()) {
    error.fault = RuleFault::DestCounter;
    return std::nullopt;
  }
  if (!pattern) {
    parts.text = std::move(*counted);
    return made;
  }
  if (!readRegexTemplate(*counted, *pattern, parts.replacement, parts.holes, error))
    return std::nullopt;
  return made;
}

std::optional<Text> DestTemplate::folderFor(const TokenRow& row, NameProblem& problem) const {
  const Parts& parts = *m_parts;
  Text folder;
  std::optional<DateField> missing;
  if (!parts.pattern) {
    DateField field{};
    if (!parts.text.expand(row, folder, field)) missing = field;
  } else {
    // The groups of the pattern's first match in the listed name.
    const std::u16string subject = codepage::gbkToUtf16(row.name);
    std::vector<std::size_t> spans;
    bool limitHit = false;
    // No match, or hitting the pattern's limit, leaves the row without a folder.
    if (parts.pattern->findMatches(subject, /*global=*/false, spans, &limitHit, row.lease) == 0 ||
        limitHit) {
      problem = limitHit ? NameProblem::PatternLimit : NameProblem::DestNoMatch;
      return std::nullopt;
    }
    std::u16string out;
    parts.replacement.expand(subject, spans.data(), out, [&](std::size_t hole) {
      std::optional<Text> text = tokenText(parts.holes[hole], row);
      // A missing date only records its field and gives an empty text here, so the expansion runs
      // to the end before the row is refused below.
      if (!text) missing = parts.holes[hole].field;
      return text ? codepage::gbkToUtf16(*text) : std::u16string();
    });
    folder = codepage::utf16ToGbk(out);
  }
  if (missing) {
    static constexpr NameProblem kNoTime[] = {NameProblem::NoMtime, NameProblem::NoCtime,
                                              NameProblem::NoLocalMtime, NameProblem::NoLocalCtime};
    // kNoTime follows DateField's order: Mtime, Ctime, LocalMtime, LocalCtime.
    problem = kNoTime[static_cast<int>(*missing)];
    return std::nullopt;
  }
  // A slash at the end names the same folder.
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  problem = destProblem(folder);
  if (problem != NameProblem::None) return std::nullopt;
  return folder;
}

NameProblem destProblem(std::string_view folder) {
  if (folder.empty() || folder.front() != '/') return NameProblem::DestNotAbsolute;
  if (folder == "/") return NameProblem::None;
  // For "/a/b" the segments are "a" and "b"; past the last one, at reaches size + 1 and the loop
  // ends. A doubled or trailing slash gives an empty segment and so reads as not absolute.
  for (std::size_t at = 1; at <= folder.size();) {
    // Two-byte characters are taken whole: a GBK trail byte is never "/".
    std::size_t end = at;
    while (end < folder.size() && folder[end] != '/')
      end += codepage::characterSize(folder, end) == 2 ? 2 : 1;
    const std::string_view segment = folder.substr(at, end - at);
    if (segment.empty() || segment == "." || segment == "..") return NameProblem::DestNotAbsolute;
    if (nameProblem(segment) != NameProblem::None) return NameProblem::DestBadName;
    at = end + 1;
  }
  return NameProblem::None;
}

}  // namespace netdisk
