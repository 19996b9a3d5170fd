#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace netdisk::sim {

using FormFields = std::vector<std::pair<std::string, std::string>>;

/// Decodes %XX escapes (invalid ones stay as they are); '+' becomes a space when asked.
std::string percentDecode(std::string_view text, bool plusAsSpace);

/// Splits "a=1&b=2" into decoded name/value pairs, in order ('+' is a space).
FormFields parseForm(std::string_view text);

/// The first value of a field, if present.
std::optional<std::string> fieldValue(const FormFields& fields, std::string_view name);

/// The part of a request target after '?', without a '#' fragment.
std::string_view rawQuery(std::string_view target);

/// The value of one cookie in a Cookie header ("a=1; b=2").
std::optional<std::string> cookieValue(std::string_view cookieHeader, std::string_view name);

}  // namespace netdisk::sim
