/*
 * Connects a window's host loop to a screen reader bridge that may start at once, later or not at
 * all. The link is the host's loop source: dispatch() takes the asking thread's answer, runs the
 * pump, then looks for a status that has turned on. Other threads only store results and wake the
 * host; the bridge is started from dispatch() or attach(). _wanted, _how and _session belong to
 * the asking thread until it has been joined.
 */
#include "runtime/a11y/AtkWindowLink.h"

#include <SDL.h>

#include <chrono>
#include <utility>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/util/Log.h"

namespace rt {

std::unique_ptr<AtkWindowLink> AtkWindowLink::attachIfWanted(SdlHost& host,
                                                             AtkBridgeOptions options) {
    if (const char* v = std::getenv("FRETTLE_ACCESSIBILITY"); v && *v) {
        std::string how;
        // The switch alone decides: no bus is asked.
        if (!AtkBridge::sessionWantsAccessibility(&how)) {
            log::debug("AtkWindowLink: no screen reader bridge ({})", how);
            return nullptr;
        }
    }
    std::unique_ptr<AtkWindowLink> link(new AtkWindowLink(host, std::move(options)));
    // The thread may use this raw pointer because the destructor joins it before any member is
    // destroyed.
    AtkWindowLink* self = link.get();
    link->_asking = std::thread([self] {
        auto t0 = std::chrono::steady_clock::now();
        self->_wanted = AtkBridge::sessionWantsAccessibility(
            &self->_how, &self->_session, [self](const std::string& how) {
                // A newer notice replaces one not yet taken. Starting the bridge is left to
                // dispatch(), on the loop's thread.
                std::lock_guard lock(self->_turnedOnMutex);
                self->_turnedOn = how;
                SdlHost::wake();
            });
        auto us = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - t0)
                      .count();
        // For 1500 microseconds this appends "(asked in 1.500000 ms)".
        self->_how += " (asked in " + std::to_string(us / 1000.0) + " ms)";
        // Set after _how is complete, so once dispatch() sees the flag its join has little left to
        // wait for.
        self->_answered = true;
        SdlHost::wake();
    });
    host.setLoopSource(self);
    return link;
}

std::unique_ptr<AtkWindowLink> AtkWindowLink::attach(SdlHost& host, AtkBridgeOptions options,
                                                     std::string* why) {
    std::unique_ptr<AtkWindowLink> link(new AtkWindowLink(host, std::move(options)));
    if (!link->startBridge(why)) return nullptr;
    host.setLoopSource(link.get());
    return link;
}

AtkWindowLink::AtkWindowLink(SdlHost& host, AtkBridgeOptions options)
    : _host(host), _options(std::move(options)) {
    // A position function given by the caller wins. The default asks SDL at each call, so it
    // follows a moved window, and gives 0,0 without a window.
    if (!_options.windowPosition) {
        SDL_Window* window = host.window();
        _options.windowPosition = [window] {
            int x = 0, y = 0;
            if (window) SDL_GetWindowPosition(window, &x, &y);
            return Point{static_cast<double>(x), static_cast<double>(y)};
        };
    }
}

AtkWindowLink::~AtkWindowLink() {
    // The order matters: the host stops calling in first, then the asking thread ends, since it
    // writes _session. Dropping the session ends its callbacks into this object, and the focus
    // slots go before the bridge because they hold a raw pointer to it.
    _host.setLoopSource(nullptr);
    if (_asking.joinable()) _asking.join();
    _session.reset();
    _focusChanged.disconnect();
    _screenChanged.disconnect();
    // The bridge's last messages go out through the context before the pump stops.
    if (_bridge) _bridge->release();
    _pump.reset();
}

bool AtkWindowLink::startBridge(std::string* why) {
    KeyboardFocus& focus = _host.runtime().keyboardFocus();
    if (!_options.requestFocus)
        _options.requestFocus = [&focus](DisplayObject* item) { return focus.focus(item); };
    _bridge = AtkBridge::start(_host.stage(), _options, why);
    if (!_bridge) return false;
    AtkBridge* b = _bridge.get();
    _focusChanged = focus.connectFocusChanged([b](DisplayObject* item) { b->setFocused(item); });
    _screenChanged =
        focus.connectScreenChanged([b](DisplayObject* frame) { b->screenChanged(frame); });
    // The slots above report only later changes, so the focus that already exists is passed on by
    // hand.
    b->setFocused(focus.focused());
    _pump = std::make_unique<AtkLoopPump>([] { SdlHost::wake(); }, [b] { b->sync(); });
    return true;
}

void AtkWindowLink::takeAnswer() {
    // After the join the thread is no longer joinable, which is how dispatch() takes the answer
    // only once.
    _asking.join();
    if (!_wanted) {
        if (!watchingSession()) {
            log::debug("AtkWindowLink: no screen reader bridge ({})", _how);
            _session.reset();
            return;
        }
        log::debug("AtkWindowLink: no screen reader bridge yet ({}); watching the session", _how);
        startWhenTurnedOn();
        return;
    }
    startAndSay(_how);
}

void AtkWindowLink::startAndSay(const std::string& how) {
    // With the session gone dispatch() no longer looks for a status, so a start that fails is not
    // tried again.
    _session.reset();
    std::string why;
    if (startBridge(&why))
        log::debug("AtkWindowLink: screen reader bridge started ({})", how);
    else
        log::warn("Screen reader support is off: {} (wanted: {})", why, how);
}

void AtkWindowLink::startWhenTurnedOn() {
    std::optional<std::string> how;
    {
        // The lock covers only the exchange. Holding it through the start could deadlock: dropping
        // the session waits for a running callback, and that callback wants this mutex.
        std::lock_guard lock(_turnedOnMutex);
        how = std::exchange(_turnedOn, std::nullopt);
    }
    if (how && !_bridge) startAndSay(*how);
}

void AtkWindowLink::dispatch() {
    if (_asking.joinable() && _answered) takeAnswer();
    if (_pump) _pump->dispatch();
    // The asking thread sets the watch up; it is this thread's once the answer is taken.
    if (!_asking.joinable() && _session) startWhenTurnedOn();
}

// Without a pump there is no deadline to give; the asking thread and the session callback end the
// sleep through SdlHost::wake().
std::int64_t AtkWindowLink::prepareSleep() { return _pump ? _pump->prepareSleep() : -1; }

}  // namespace rt
