#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "text/codepage.h"

namespace netdisk {

/// GBK text of the core as a QString.
inline QString fromGbk(std::string_view gbk) {
  return QString::fromStdU16String(codepage::gbkToUtf16(gbk));
}

/// A QString as GBK text of the core ("?" for characters GBK lacks).
inline std::string toGbk(const QString& text) {
  return codepage::utf16ToGbk(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()),
                                                  static_cast<size_t>(text.size())));
}

}  // namespace netdisk
