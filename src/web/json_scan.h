#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

// Finds the parts of a JSON text without reading their values: enough to read the entries of
// an answer one by one when the whole does not parse.
namespace netdisk::json_scan {

/// Where the value that begins at `at` (after white space) ends; none when it is cut off.
std::optional<std::size_t> valueEnd(std::string_view json, std::size_t at);

/// The members of the object that is the whole text: (key as written, without its quotes;
/// value text). None when the text is no whole object.
std::optional<std::vector<std::pair<std::string_view, std::string_view>>> objectMembers(
    std::string_view json);

/// The elements of an array text; none when it is no whole array.
std::optional<std::vector<std::string_view>> arrayElements(std::string_view json);

}  // namespace netdisk::json_scan
