#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "text/codepage.h"

namespace netdisk::testing {

/// A file as the service knows it (UTF-8).
struct AccountFile {
  std::string path, name;
};

/// A JSON string body the way the service writes it: non-ASCII as \uXXXX (surrogate pairs
/// beyond the BMP), "/" as "\/", quotes and backslashes escaped.
inline std::string serviceJsonString(const std::string& utf8) {
  std::string out;
  for (char16_t unit : codepage::utf8ToUtf16(utf8)) {
    if (unit == u'"' || unit == u'\\') {
      out += '\\';
      out += static_cast<char>(unit);
    } else if (unit == u'/') {
      out += "\\/";
    } else if (unit < 0x20 || unit >= 0x80) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(unit));
      out += escape;
    } else {
      out += static_cast<char>(unit);
    }
  }
  return out;
}

/// A JSON string body with only what JSON requires escaped: non-ASCII as raw UTF-8.
inline std::string rawJsonString(const std::string& utf8) {
  std::string out;
  for (char c : utf8) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

/// One search answer listing `files`, members in the service's order; `raw` writes the strings
/// with raw UTF-8 and plain slashes.
inline std::string searchAnswer(const std::vector<AccountFile>& files, bool raw = false) {
  const auto string = raw ? &rawJsonString : &serviceJsonString;
  std::string out = R"({"errno":0,"has_more":0,"list":[)";
  for (size_t i = 0; i < files.size(); ++i) {
    if (i > 0) out += ',';
    out += R"({"category":6,"fs_id":)" + std::to_string(1000 + i) + R"(,"isdir":0,"path":")" +
           string(files[i].path) + R"(","server_filename":")" + string(files[i].name) +
           R"(","size":1024})";
  }
  return out + R"(],"request_id":1})";
}

}  // namespace netdisk::testing
