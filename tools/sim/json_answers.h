#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "account.h"

namespace netdisk::sim {

/// The service's JSON text: non-ASCII as \uXXXX (surrogate pairs beyond the BMP), "/" as "\/".
std::string serviceJson(const nlohmann::ordered_json& value);

/// Plain UTF-8 JSON for the test endpoints (bytes that are not UTF-8 become U+FFFD).
std::string plainJson(const nlohmann::ordered_json& value);

/// One entry of a search answer, members in the service's order.
nlohmann::ordered_json searchItem(const FileEntry& entry);

/// {"errno":N,"request_id":R}
nlohmann::ordered_json errnoAnswer(int errorNumber, std::uint64_t requestId);

}  // namespace netdisk::sim
