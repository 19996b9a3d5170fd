#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "listing/name_check.h"
#include "plan/counter.h"
#include "plan/requests.h"
#include "plan/rule_error.h"
#include "text/text.h"

// A move's or copy's destination folder as the user wrote it: an absolute folder path that may
// hold the tokens ${ext}, ${parent}, ${date:FIELD:FORMAT} and, with a regex rule, that rule's
// groups ($1, ${name}) as the pattern matches the row's listed name.
namespace netdisk {

class DestTemplate {
 public:
  ~DestTemplate();
  DestTemplate(DestTemplate&&) noexcept;
  DestTemplate& operator=(DestTemplate&&) noexcept;

  /// The template of `dest` (GBK) under `rules` (the first regex rule gives the groups); none
  /// with `error` (marked as the destination's) when a token or a group is written wrong.
  static std::optional<DestTemplate> make(const Text& dest, const std::vector<Rule>& rules,
                                          RuleError& error);
  /// The folder for `row` (GBK; "/" the root, no slash at the end); none with `problem` when
  /// it cannot be given or used.
  std::optional<Text> folderFor(const TokenRow& row, NameProblem& problem) const;

 private:
  struct Parts;
  DestTemplate();
  std::unique_ptr<Parts> m_parts;
};

/// Why a folder path (GBK) cannot be a destination; None when it can. "/" is the root.
NameProblem destProblem(std::string_view folder);

}  // namespace netdisk
