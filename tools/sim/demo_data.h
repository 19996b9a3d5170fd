#pragma once

#include <string>
#include <vector>

namespace netdisk::sim {

/// The built-in demo account: a few hundred paths in nested folders, newest first.
std::vector<std::string> demoPaths();

/// N generated files ("/批量/folder_001/file_000001 文档.txt" ...), 1000 to a folder.
std::vector<std::string> generatedPaths(int count);
/// A generated tree under /树: `folders` folders, each below the one (i - 1) / 4 (a tree four
/// wide), and `files` files dealt round them ("f_000001.txt" in folder 0, the next in folder 1,
/// ...). The same numbers give the same tree.
std::vector<std::string> treePaths(int files, int folders);

/// Reads a JSON list of UTF-8 paths; throws std::runtime_error with a readable reason.
std::vector<std::string> readDataFile(const std::string& fileName);

}  // namespace netdisk::sim
