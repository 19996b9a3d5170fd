/*
 * Turns a planned row's failed check into the GBK text that follows its reason: for a refused
 * name, the first character at fault or the name's length; for a clash, the path of the other
 * listed row; for a missing match, the listing's keyword.
 */
#include "plan/check_detail.h"

#include <cstdio>
#include <string>

#include "listing/name_check.h"
#include "text/codepage.h"

namespace netdisk {
namespace {

Text gbk(std::string_view utf8) { return codepage::utf8ToGbk(utf8); }

// The first character of a GBK name the service refuses, as it reads: "“*”", or the code of a
// control character.
Text forbiddenCharacter(std::string_view name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Two-byte characters are stepped over whole, so their trail bytes are never taken for a
    // refused ASCII character.
    if (codepage::characterSize(name, i) == 2) {
      ++i;
      continue;
    }
    const auto byte = static_cast<unsigned char>(name[i]);
    if (byte < 0x20 || byte == 0x7F) {
      char code[8];
      // A tab, for instance, reads 0x09.
      std::snprintf(code, sizeof code, "0x%02X", byte);
      return gbk(std::string("（控制字符 ") + code + "）");
    }
    if (std::string_view("\\/:*?\"<>|").find(name[i]) != std::string_view::npos || byte > 0x80)
      return gbk("：“") + Text(1, name[i]) + gbk("”");
  }
  return {};
}

}  // namespace

Text checkDetail(const Listing& listing, const Plan& plan, std::size_t row) {
  const PlannedRow& planned = plan.rows[row];
  switch (planned.check) {
    case Check::InvalidName:
      if (planned.problem == NameProblem::Forbidden) return forbiddenCharacter(planned.newName);
      if (planned.problem == NameProblem::TooLong)
        return gbk("（" + std::to_string(codepage::gbkToUtf8(planned.newName).size()) + " 字节）");
      return {};
    case Check::Duplicate:
      if (planned.other == kNoRow) return gbk("（改名的次序互相冲突）");
      return gbk("：与 ") + listing.row(planned.other).path + gbk(" 改名后同名");
    case Check::Exists:
      if (planned.other == kNoRow) return {};
      return gbk("：") + listing.row(planned.other).path + gbk(" 已用这个名称，且不改名");
    case Check::NotMatching:
      return gbk("“") + listing.keyword() + gbk("”");
    default:
      return {};
  }
}

}  // namespace netdisk
