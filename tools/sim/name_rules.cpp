/*
 * Holds the service's name checks and the path-string helpers that use '/' as the separator.
 * checkNewName tests a single name. The other helpers take and return paths as plain strings and
 * never touch a file system.
 */
#include "name_rules.h"

namespace netdisk::sim {
namespace {

// The limit is in bytes, not characters; a UTF-8 Chinese character takes three.
constexpr std::size_t kMostNameBytes = 255;

bool startsWithWhiteSpace(std::string_view s) {
  // Callers must pass a non-empty view; checkNewName rejects empty names before it calls this.
  const unsigned char c = static_cast<unsigned char>(s.front());
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' ||
         s.starts_with("\xE3\x80\x80");  // U+3000 ideographic space
}

bool endsWithWhiteSpace(std::string_view s) {
  const unsigned char c = static_cast<unsigned char>(s.back());
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' ||
         s.ends_with("\xE3\x80\x80");
}

}  // namespace

std::string asciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 0x20);
  return lower;
}

int checkNewName(std::string_view name) {
  // The empty test comes first so that front() and back() below are valid.
  if (name.empty() || name.size() > kMostNameBytes) return task_errno::kNameInvalid;
  for (const char c : name) {
    if (static_cast<unsigned char>(c) < 0x20) return task_errno::kNameInvalid;
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        return task_errno::kNameInvalid;
      default:
        break;
    }
  }
  // Names such as ".hidden" or "a." are refused, while "a.b" passes.
  if (name.front() == '.' || name.back() == '.') return task_errno::kNameInvalid;
  if (startsWithWhiteSpace(name) || endsWithWhiteSpace(name)) return task_errno::kNameInvalid;
  return 0;
}

std::string parentPath(std::string_view path) {
  if (path.empty() || path == "/") return {};
  // A path without '/' has no parent. "/a/" gives "/a", because its trailing slash is taken as the
  // last separator.
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return {};
  if (slash == 0) return "/";
  return std::string(path.substr(0, slash));
}

std::string baseName(std::string_view path) {
  const size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string childPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  if (out.empty() || out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

std::string normalizePath(std::string_view path) {
  std::string out;
  size_t i = 0;
  while (i < path.size()) {
    const size_t slash = path.find('/', i);
    const size_t end = slash == std::string_view::npos ? path.size() : slash;
    // Empty segments from repeated or trailing slashes are dropped, "." and ".." are kept as
    // ordinary segments, and empty input gives "/".
    if (end > i) {
      out.push_back('/');
      out.append(path.substr(i, end - i));
    }
    i = end + 1;
  }
  return out.empty() ? "/" : out;
}

}  // namespace netdisk::sim
