#include "runtime/a11y/AtkWindowLink.h"

#include <SDL.h>

#include "runtime/host/SdlHost.h"
#include "runtime/util/Log.h"

namespace rt {

std::unique_ptr<AtkWindowLink> AtkWindowLink::attachIfWanted(SdlHost& host,
                                                             AtkBridgeOptions options) {
    std::string how;
    if (!AtkBridge::sessionWantsAccessibility(&how)) {
        log::debug("AtkWindowLink: no screen reader bridge ({})", how);
        return nullptr;
    }
    std::string why;
    auto link = attach(host, std::move(options), &why);
    if (!link)
        log::warn("Screen reader support is off: {} (wanted: {})", why, how);
    else
        log::debug("AtkWindowLink: screen reader bridge started ({})", how);
    return link;
}

std::unique_ptr<AtkWindowLink> AtkWindowLink::attach(SdlHost& host, AtkBridgeOptions options,
                                                     std::string* why) {
    if (!options.windowPosition) {
        SDL_Window* window = host.window();
        options.windowPosition = [window] {
            int x = 0, y = 0;
            if (window) SDL_GetWindowPosition(window, &x, &y);
            return Point{static_cast<double>(x), static_cast<double>(y)};
        };
    }
    auto bridge = AtkBridge::start(host.stage(), std::move(options), why);
    if (!bridge) return nullptr;
    return std::unique_ptr<AtkWindowLink>(new AtkWindowLink(host, std::move(bridge)));
}

AtkWindowLink::AtkWindowLink(SdlHost& host, std::unique_ptr<AtkBridge> bridge)
    : _host(host), _bridge(std::move(bridge)) {
    AtkBridge* b = _bridge.get();
    _pump = std::make_unique<AtkLoopPump>([] { SdlHost::wake(); }, [b] { b->sync(); });
    _host.setLoopSource(_pump.get());
}

AtkWindowLink::~AtkWindowLink() {
    _host.setLoopSource(nullptr);
    // The bridge's last messages go out through the context before the pump stops.
    _bridge->release();
    _pump.reset();
}

}  // namespace rt
