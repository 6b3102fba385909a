#pragma once

#include <functional>
#include <memory>
#include <string>

#include <gio/gio.h>

namespace rt {

// The session bus's org.a11y.Status, the switch screen readers turn on: asked once, then watched
// for IsEnabled or ScreenReaderEnabled turning on, so a reader started after the app is heard.
// The watch is a match rule on the bus and a filter on GDBus's own thread: the status's signal
// is heard without any main context running, and nothing wakes the app until it comes.
class AtkSessionWatch {
public:
    // The session bus, or nullptr with the reason in `why` (none, or unreachable). Blocking:
    // meant for a thread of its own.
    static std::unique_ptr<AtkSessionWatch> connect(std::string* why);
    ~AtkSessionWatch();
    AtkSessionWatch(const AtkSessionWatch&) = delete;
    AtkSessionWatch& operator=(const AtkSessionWatch&) = delete;

    // `turnedOn` runs on GDBus's thread each time the status reports either switch on; `how`
    // names it. Call before ask(), so no change between the two is missed. Blocking.
    void watch(std::function<void(const std::string& how)> turnedOn);
    // After it returns, `turnedOn` is not called again.
    void stopWatching();
    bool watching() const { return _filter != 0; }

    // Whether the status says on now, with what it said in `how`. Blocks for a second at most;
    // does not start the accessibility bus for the question.
    bool ask(std::string* how);

    struct Listener;

private:
    explicit AtkSessionWatch(GDBusConnection* bus) : _bus(bus) {}

    GDBusConnection* _bus;
    guint _filter = 0;
    Listener* _listener = nullptr;  // owned by the filter, freed by GDBus once unused
};

}  // namespace rt
