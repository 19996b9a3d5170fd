#pragma once

#include <string_view>

namespace netdisk {

/// True when a listed row can safely be sent: its name is the last segment of its path, and the
/// path holds no "?" (a character lost in conversion; the service allows none in names). A row
/// that fails this could name another file than the one shown, so it is never sent.
bool rowIsSendable(std::string_view name, std::string_view path);

}  // namespace netdisk
