#pragma once

#include <string>

namespace netdisk {

/// What may be written into a rule's texts (tokens, a regex template's groups), in Chinese
/// (UTF-8): the help every front end shows where rules are made.
std::string ruleSyntaxHelp();

}  // namespace netdisk
