/*
 * Builds rename requests for the described one-rule functions, splits a user's list of extensions,
 * and tells which kind of run a request is. Texts are GBK throughout, and the extension reader
 * steps through them by GBK characters.
 */
#include "plan/requests.h"

#include "text/codepage.h"

namespace netdisk {

RenameRequest replaceRequest(Text search, Text replacement) {
  RenameRequest request;
  // Every other field of the rule keeps its default, so a replace ignores ASCII case and acts on
  // the whole name, which kindOf reports as RunKind::Replace.
  Rule& rule = request.rules.emplace_back();
  rule.kind = RuleKind::Replace;
  rule.find = std::move(search);
  rule.with = std::move(replacement);
  return request;
}

RenameRequest affixRequest(Text prefix, Text suffix) {
  RenameRequest request;
  Rule& rule = request.rules.emplace_back();
  rule.kind = RuleKind::Affix;
  rule.prefix = std::move(prefix);
  rule.suffix = std::move(suffix);
  return request;
}

RenameRequest insertRequest(Text search, Text insertText, Text exclusion, InsertPosition position) {
  RenameRequest request;
  Rule& rule = request.rules.emplace_back();
  rule.kind = RuleKind::Insert;
  rule.anchor = std::move(search);
  rule.text = std::move(insertText);
  rule.exclude = std::move(exclusion);
  rule.position = position;
  return request;
}

std::vector<Text> readExtensions(std::string_view list) {
  std::vector<Text> extensions;
  Text one;
  const auto flush = [&] {
    // Leading dots are stripped, and an entry made only of dots is dropped: ".jpg" gives "jpg",
    // and ".." gives nothing.
    const std::size_t start = one.find_first_not_of('.');
    if (start != Text::npos) extensions.push_back(one.substr(start));
    one.clear();
  };
  // Stepping by whole characters keeps a wide separator from being matched across the bytes of two
  // neighbouring characters; "jpg，.png;;txt" gives jpg, png and txt.
  for (std::size_t i = 0; i < list.size(); i += codepage::characterSize(list, i)) {
    const std::string_view character = list.substr(i, codepage::characterSize(list, i));
    if (character == "," || character == ";" || character == " " || character == "\t" ||
        character == "\xA3\xAC" /* ， */ || character == "\xA3\xBB" /* ； */ ||
        character == "\xA1\xA2" /* 、 */ || character == "\xA1\xA1" /* U+3000 */) {
      flush();
    } else {
      one += character;
    }
  }
  flush();
  return extensions;
}

RunKind kindOf(const RenameRequest& request) {
  // Zero rules, several rules, or a single rule of another form (a regex, exact case, or a stem or
  // extension scope) make a Rules run.
  if (request.rules.size() == 1) {
    const Rule& rule = request.rules.front();
    if (rule.kind == RuleKind::Affix) return RunKind::Affix;
    if (rule.kind == RuleKind::Insert) return RunKind::Insert;
    if (rule.kind == RuleKind::Replace && rule.ignoreCase && rule.scope == Scope::Name)
      return RunKind::Replace;
  }
  return RunKind::Rules;
}

}  // namespace netdisk
