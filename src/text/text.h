#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace netdisk {

/// Bytes of code page 936 (GBK), no NUL byte; lengths and positions count bytes.
using Text = std::string;

/// 1-based position of `search` at or after `start` (absent: 1), stepping whole GBK characters; -1
/// if absent.
int findText(std::string_view text, std::string_view search,
             std::optional<int> start = std::nullopt, bool ignoreCase = false);

/// Literal replacement; ASCII case is ignored unless `caseSensitive`. Count absent or negative:
/// all.
Text replaceText(std::string_view text, std::string_view find,
                 std::optional<std::string_view> replacement = std::nullopt,
                 std::optional<int> start = std::nullopt, std::optional<int> count = std::nullopt,
                 bool caseSensitive = false);

/// The bytes between the first `startMarker` and the first `endMarker` after it (exact case).
Text textBetween(std::string_view text, std::string_view startMarker, std::string_view endMarker);

/// Applies up to five find/replacement pairs one after another.
Text replacePairs(std::string_view text,
                  std::initializer_list<std::pair<std::string_view, std::string_view>> pairs,
                  std::optional<int> count = std::nullopt, std::optional<int> start = std::nullopt,
                  std::optional<bool> caseSensitive = std::nullopt);

}  // namespace netdisk
