#include "plan/requests.h"

namespace netdisk {

RenameRequest replaceRequest(Text search, Text replacement) {
  RenameRequest request;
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

std::string kindOf(const RenameRequest& request) {
  if (request.rules.size() == 1) {
    const Rule& rule = request.rules.front();
    if (rule.kind == RuleKind::Affix) return "affix";
    if (rule.kind == RuleKind::Insert) return "insert";
    if (rule.kind == RuleKind::Replace && rule.ignoreCase && rule.scope == Scope::Name)
      return "replace";
  }
  return "rules";
}

}  // namespace netdisk
