#pragma once

#include <cstddef>

#include "listing/listed_file.h"
#include "text/text.h"

// The texts the front ends show for a row (GBK): its status and why it ended so.
namespace netdisk {

/// 等待, 成功, 失败, 未知, 跳过
const Text& statusText(RowStatus status);
/// waiting, success, failed, unknown, skipped
const char* statusWord(RowStatus status);
/// ok, unchanged, excluded, not-matching, invalid-name, duplicate, exists, unsendable,
/// not-selected, folder
const char* checkWord(Check check);
/// The short reason of a check that keeps a row from being sent; empty for Ok.
Text checkReason(Check check);
/// The reason the service gives with an error number (the table of its answers).
Text errnoReason(int errorNumber);
/// Why the row ended as it did; empty for a waiting row or a plain success.
Text reasonOf(const ListedFile& row);
/// A whole number with a space between groups of three digits: "1 234".
std::string groupedNumber(std::size_t number);

}  // namespace netdisk
