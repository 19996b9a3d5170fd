#pragma once

#include <string>

namespace netdisk::sim {

/// The login form (Chinese); `failed` adds the wrong-login message.
std::string loginPage(bool failed, const std::string& userName);

/// The logged-in file page, titled "百度网盘-全部文件", with initPrefetch('<token>', '<user>').
std::string homePage(const std::string& bdstoken, const std::string& userName);

/// The minified-looking prefetch script carrying the app id.
std::string prefetchScript(const std::string& appId);

}  // namespace netdisk::sim
