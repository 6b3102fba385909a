#pragma once

#include <memory>
#include <string>

#include "runtime/a11y/AtkBridge.h"
#include "runtime/a11y/AtkLoopPump.h"

namespace rt {

class SdlHost;

// The screen reader bridge of a window: its tree is the host's stage, its GLib context runs in
// the host's loop, and its screen coordinates follow the window. Detaches from the host when it
// goes, which must be before the host does.
class AtkWindowLink {
public:
    // Started only when the session wants accessibility (AtkBridge::sessionWantsAccessibility);
    // nullptr otherwise, or when the libraries are missing: both said in the debug log, and a
    // missing library as a warning, since someone asked for a screen reader.
    static std::unique_ptr<AtkWindowLink> attachIfWanted(SdlHost& host,
                                                         AtkBridgeOptions options = {});
    // Started whatever the session says; nullptr with the reason in `why`.
    static std::unique_ptr<AtkWindowLink> attach(SdlHost& host, AtkBridgeOptions options,
                                                 std::string* why = nullptr);
    ~AtkWindowLink();
    AtkWindowLink(const AtkWindowLink&) = delete;
    AtkWindowLink& operator=(const AtkWindowLink&) = delete;

    AtkBridge& bridge() { return *_bridge; }
    AtkLoopPump::Stats pumpStats() const { return _pump->stats(); }

private:
    AtkWindowLink(SdlHost& host, std::unique_ptr<AtkBridge> bridge);

    SdlHost& _host;
    std::unique_ptr<AtkBridge> _bridge;
    std::unique_ptr<AtkLoopPump> _pump;
};

}  // namespace rt
