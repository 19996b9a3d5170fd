#pragma once

#include <string>
#include <string_view>

namespace netdisk::sim {

/// Task errnos the service reports for a failed file operation.
namespace task_errno {
inline constexpr int kNameInvalid = -7;  // empty name, forbidden character, bad start or end
inline constexpr int kExists = -8;       // the target name is taken in the same folder
inline constexpr int kNotFound = -9;     // the path does not exist
inline constexpr int kShared = -22;      // a shared file or folder cannot be renamed
}  // namespace task_errno

/// 0 when the service accepts the name, else kNameInvalid (its characters, its ends, or over
/// 255 bytes).
int checkNewName(std::string_view name);

/// The text with A-Z as a-z, as the service compares names.
std::string asciiLower(std::string_view text);

/// "/a/b/c.txt" -> "/a/b"; "/c.txt" -> "/"; "/" -> "".
std::string parentPath(std::string_view path);

/// "/a/b/c.txt" -> "c.txt".
std::string baseName(std::string_view path);

/// Joins a folder and a name: ("/", "x") -> "/x", ("/a", "x") -> "/a/x".
std::string childPath(std::string_view folder, std::string_view name);

/// Makes a path absolute and drops empty segments and a trailing slash ("a//b/" -> "/a/b").
std::string normalizePath(std::string_view path);

}  // namespace netdisk::sim
