#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <glib.h>

#include "runtime/host/SdlHost.h"

namespace rt {

// Runs GLib's default main context (the AT-SPI bridge's D-Bus traffic) on the window's thread,
// inside the host's own loop. While the host sleeps, a watcher thread waits on the context's
// descriptors and wakes the host when one of them is ready: nothing polls on a clock, so an idle
// app with a screen reader connected still sleeps until a message comes.
class AtkLoopPump final : public IHostLoopSource {
public:
    // `wake` ends the host's sleep from the watcher thread; `beforeDispatch` runs on every pass,
    // before GLib's sources (the bridge reads the tree there).
    AtkLoopPump(std::function<void()> wake, std::function<void()> beforeDispatch = {});
    ~AtkLoopPump() override;
    AtkLoopPump(const AtkLoopPump&) = delete;
    AtkLoopPump& operator=(const AtkLoopPump&) = delete;

    void dispatch() override;
    std::int64_t prepareSleep() override;

    struct Stats {
        std::uint64_t passes = 0;  // dispatch() calls
        std::uint64_t wakes = 0;   // times the watcher woke the host
    };
    Stats stats() const;

private:
    void watch();
    void disarm();

    std::function<void()> _wake;
    std::function<void()> _beforeDispatch;
    GMainContext* _context;
    std::vector<GPollFD> _fds;  // the context's, as last asked
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    std::vector<GPollFD> _watched;  // the watcher's copy
    bool _armed = false;
    bool _polling = false;
    bool _stop = false;
    int _interrupt = -1;  // eventfd that ends the watcher's poll
    Stats _stats;
    std::thread _watcher;
};

}  // namespace rt
