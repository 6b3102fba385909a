#pragma once

#include <string>

namespace rt {

// What the app may ask about the platform it runs on.
struct PlatformInfo {
    // The runtime's version text; begins with "IOS", "AND" or "LNX" and the version.
    std::string version = "LNX 1,0,0";
    // The device manufacturer text ("Android ..." on Android devices).
    std::string manufacturer = "Linux";
    // "Desktop" for an installed app; another value for a windowed test player.
    std::string playerType = "Desktop";

    // The one instance; hosts and tests may change it before the app starts.
    static PlatformInfo& current();
};

}  // namespace rt
