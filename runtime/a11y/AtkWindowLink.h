#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "runtime/a11y/AtkBridge.h"
#include "runtime/a11y/AtkLoopPump.h"
#include "runtime/a11y/AtkSessionWatch.h"
#include "runtime/host/SdlHost.h"
#include "runtime/util/Connection.h"

namespace rt {

// The screen reader bridge of a window: its tree is the host's stage, its focus the runtime's
// keyboard focus, its GLib context runs in the host's loop, and its screen coordinates follow
// the window. Detaches from the host when it
// goes, which must be before the host does.
class AtkWindowLink final : public IHostLoopSource {
public:
    // Asks the session whether it wants accessibility (AtkBridge::sessionWantsAccessibility) on
    // a thread of its own, so the question costs the start-up nothing, and starts the bridge on
    // the window's thread once the answer is yes, or later when the session's status turns on
    // (a screen reader started after the app). nullptr when FRETTLE_ACCESSIBILITY says no.
    // The answer, and a missing library (a warning, since someone asked for a screen reader),
    // go to the debug log.
    static std::unique_ptr<AtkWindowLink> attachIfWanted(SdlHost& host,
                                                         AtkBridgeOptions options = {});
    // Started at once whatever the session says; nullptr with the reason in `why`.
    static std::unique_ptr<AtkWindowLink> attach(SdlHost& host, AtkBridgeOptions options,
                                                 std::string* why = nullptr);
    ~AtkWindowLink() override;
    AtkWindowLink(const AtkWindowLink&) = delete;
    AtkWindowLink& operator=(const AtkWindowLink&) = delete;

    // nullptr until the bridge has started (and for good when the session wants none).
    AtkBridge* bridge() { return _bridge.get(); }
    // The session's status is watched for a screen reader that comes later.
    bool watchingSession() const { return _session && _session->watching(); }
    AtkLoopPump::Stats pumpStats() const { return _pump ? _pump->stats() : AtkLoopPump::Stats{}; }

    void dispatch() override;
    std::int64_t prepareSleep() override;

private:
    AtkWindowLink(SdlHost& host, AtkBridgeOptions options);
    bool startBridge(std::string* why);
    void takeAnswer();
    void startWhenTurnedOn();
    void startAndSay(const std::string& how);

    SdlHost& _host;
    AtkBridgeOptions _options;
    std::unique_ptr<AtkBridge> _bridge;
    std::unique_ptr<AtkLoopPump> _pump;
    // The app's keyboard focus, told on as focus and screen changes.
    Connection _focusChanged, _screenChanged;
    // The session's answer, from the asking thread.
    std::thread _asking;
    std::atomic<bool> _answered{false};
    bool _wanted = false;
    std::string _how;
    // Kept after a no; tells, from GDBus's thread, when the status turns on.
    std::unique_ptr<AtkSessionWatch> _session;
    std::mutex _turnedOnMutex;
    std::optional<std::string> _turnedOn;
};

}  // namespace rt
