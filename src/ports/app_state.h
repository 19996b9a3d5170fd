#pragma once

#include <vector>

#include "text/text.h"

namespace netdisk {

/// The program-wide state that every command shares.
struct AppState {
  int loggedIn = 0;
  int modeReplace = 0;
  int modeAffix = 0;
  int modeInsert = 0;
  int modeDelete = 0;
  Text operation;
  std::vector<Text> foundNames;
  std::vector<Text> foundPaths;
  std::vector<Text> newNames;
  /// The keyword whose search listed every element of foundPaths; empty when they came
  /// otherwise (another keyword joined in, or nothing listed yet).
  Text foundKeyword;
  Text bdstoken;
  Text userName;
  Text prefetchScript;
  Text appId;
};

}  // namespace netdisk
