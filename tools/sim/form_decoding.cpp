/*
 * Decodes the parts of an HTTP request that carry fields: percent escapes, form-encoded bodies or
 * queries, the query part of a target, and single cookies. The functions keep no state. parseForm
 * decodes through percentDecode, and fieldValue reads its result, taking the first of any repeated
 * names.
 */
#include "form_decoding.h"

namespace netdisk::sim {
namespace {

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string_view trimSpaces(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::string percentDecode(std::string_view text, bool plusAsSpace) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // The bound keeps both hex digits inside the text. A trailing "%4" or a bad pair such as "%zz"
    // is copied as it is, and decoding goes on at the next byte. A decoded byte may be any value,
    // NUL included.
    if (c == '%' && i + 2 < text.size()) {
      const int hi = hexDigit(text[i + 1]);
      const int lo = hexDigit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(plusAsSpace && c == '+' ? ' ' : c);
  }
  return out;
}

FormFields parseForm(std::string_view text) {
  FormFields fields;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    const std::string_view pair = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view{} : text.substr(amp + 1);
    // Empty pairs, from "a=1&&b=2" or a trailing '&', are skipped.
    if (pair.empty()) continue;
    // The split is at the first '=' only, so "a=b=c" gives name a and value "b=c". A name with no
    // '=' gets an empty value.
    const size_t eq = pair.find('=');
    if (eq == std::string_view::npos) {
      fields.emplace_back(percentDecode(pair, true), std::string{});
    } else {
      fields.emplace_back(percentDecode(pair.substr(0, eq), true),
                          percentDecode(pair.substr(eq + 1), true));
    }
  }
  return fields;
}

std::optional<std::string> fieldValue(const FormFields& fields, std::string_view name) {
  for (const auto& [key, value] : fields) {
    if (key == name) return value;
  }
  return std::nullopt;
}

std::string_view rawQuery(std::string_view target) {
  const size_t hash = target.find('#');
  // The fragment is cut first, so a '?' after '#' never starts a query. "/x?a=1#f" gives "a=1",
  // and "/x#f?a" gives an empty query.
  if (hash != std::string_view::npos) target = target.substr(0, hash);
  const size_t q = target.find('?');
  return q == std::string_view::npos ? std::string_view{} : target.substr(q + 1);
}

std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name) {
  while (!cookieHeader.empty()) {
    const size_t semi = cookieHeader.find(';');
    const std::string_view item = trimSpaces(cookieHeader.substr(0, semi));
    cookieHeader =
        semi == std::string_view::npos ? std::string_view{} : cookieHeader.substr(semi + 1);
    const size_t eq = item.find('=');
    // Spaces and tabs around the name and the value are trimmed, items without '=' are passed
    // over, and the first match wins. The value is neither unquoted nor decoded.
    if (eq != std::string_view::npos && trimSpaces(item.substr(0, eq)) == name) {
      return std::string(trimSpaces(item.substr(eq + 1)));
    }
  }
  return std::nullopt;
}

}  // namespace netdisk::sim
