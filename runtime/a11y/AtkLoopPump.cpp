#include "runtime/a11y/AtkLoopPump.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>

#include "runtime/util/Log.h"

namespace rt {

namespace {
// Sources dispatched in one pass at most, so a flood of messages cannot starve the frames.
constexpr int ATK_PUMP_MAX_ITERATIONS = 16;
}  // namespace

AtkLoopPump::AtkLoopPump(std::function<void()> wake, std::function<void()> beforeDispatch)
    : _wake(std::move(wake)), _beforeDispatch(std::move(beforeDispatch)),
      _context(g_main_context_ref(g_main_context_default())),
      _interrupt(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
    if (_interrupt < 0) log::warn("AtkLoopPump: no eventfd: errno {}", errno);
    _watcher = std::thread([this] { watch(); });
}

AtkLoopPump::~AtkLoopPump() {
    {
        std::lock_guard lock(_mutex);
        _stop = true;
    }
    if (_interrupt >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(_interrupt, &one, sizeof one);
    }
    _changed.notify_all();
    _watcher.join();
    if (_interrupt >= 0) close(_interrupt);
    g_main_context_unref(_context);
}

AtkLoopPump::Stats AtkLoopPump::stats() const {
    std::lock_guard lock(_mutex);
    return _stats;
}

void AtkLoopPump::dispatch() {
    disarm();
    {
        std::lock_guard lock(_mutex);
        ++_stats.passes;
    }
    if (_beforeDispatch) _beforeDispatch();
    for (int i = 0; i < ATK_PUMP_MAX_ITERATIONS && g_main_context_iteration(_context, FALSE); ++i) {
    }
    // What the sources changed (an action run) is read before the host sleeps.
    if (_beforeDispatch) _beforeDispatch();
}

std::int64_t AtkLoopPump::prepareSleep() {
    if (!g_main_context_acquire(_context)) return -1;
    gint priority = 0, timeout = -1;
    g_main_context_prepare(_context, &priority);
    if (_fds.empty()) _fds.resize(8);
    gint n;
    while ((n = g_main_context_query(_context, priority, &timeout, _fds.data(),
                                     static_cast<gint>(_fds.size()))) >
           static_cast<gint>(_fds.size()))
        _fds.resize(static_cast<std::size_t>(n));
    // This cycle ends without dispatching: what is ready runs in the next pass's iteration.
    for (gint i = 0; i < n; ++i) _fds[static_cast<std::size_t>(i)].revents = 0;
    bool ready = g_main_context_check(_context, priority, _fds.data(), n);
    g_main_context_release(_context);
    if (ready) return 0;
    {
        std::lock_guard lock(_mutex);
        _watched.assign(_fds.begin(), _fds.begin() + n);
        _armed = true;
    }
    _changed.notify_all();
    return timeout < 0 ? -1 : static_cast<std::int64_t>(timeout) * 1000;
}

void AtkLoopPump::disarm() {
    std::unique_lock lock(_mutex);
    _armed = false;
    if (!_polling) return;
    // The context may close its descriptors once it runs: the watcher lets go of them first.
    if (_interrupt >= 0) {
        std::uint64_t one = 1;
        [[maybe_unused]] auto n = write(_interrupt, &one, sizeof one);
    }
    _changed.wait(lock, [this] { return !_polling; });
}

void AtkLoopPump::watch() {
    std::unique_lock lock(_mutex);
    while (true) {
        _changed.wait(lock, [this] { return _stop || _armed; });
        if (_stop) return;
        std::vector<pollfd> fds;
        fds.reserve(_watched.size() + 1);
        for (const GPollFD& f : _watched) fds.push_back({f.fd, static_cast<short>(f.events), 0});
        fds.push_back({_interrupt, POLLIN, 0});
        // A disarm meant for an earlier poll must not end this one.
        std::uint64_t stale = 0;
        [[maybe_unused]] auto drained = read(_interrupt, &stale, sizeof stale);
        _polling = true;
        lock.unlock();
        int got;
        do {
            got = poll(fds.data(), fds.size(), -1);
        } while (got < 0 && errno == EINTR);
        bool ready = false;
        for (std::size_t i = 0; i + 1 < fds.size(); ++i)
            if (fds[i].revents) ready = true;
        lock.lock();
        _polling = false;
        _changed.notify_all();
        // Interrupted: disarmed, or stopping. Otherwise one wake per sleep, since the
        // descriptor stays ready until the context reads it.
        if (!ready || !_armed || _stop) continue;
        _armed = false;
        ++_stats.wakes;
        lock.unlock();
        _wake();
        lock.lock();
    }
}

}  // namespace rt
