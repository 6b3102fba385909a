#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace rt {

class Clock;
using TimerId = std::uint64_t;

// One-shot and repeating timers on a clock's monotonic time. Due timers fire in due-time order
// (then in order of creation); a repeating timer keeps its cadence instead of drifting.
class Timers {
public:
    explicit Timers(const Clock& clock) : _clock(clock) {}
    const Clock& clock() const { return _clock; }

    TimerId setTimeout(std::int64_t delayMs, std::function<void()> fn);
    TimerId setInterval(std::int64_t intervalMs, std::function<void()> fn);
    // Cancelling an unknown or finished timer does nothing. Safe from inside a timer callback.
    void cancel(TimerId id);
    bool isPending(TimerId id) const;
    std::size_t pendingCount() const;

    // Monotonic microseconds of the next due timer, or -1 when none.
    std::int64_t nextDueMicros() const;
    // Fires every timer due at or before `nowMicros`, earliest first. A timer due at exactly
    // `nowMicros` fires. Returns the number fired.
    int runDue(std::int64_t nowMicros);
    // Fires only the earliest due timer (if due). The headless host uses it to step time exactly.
    bool runNext(std::int64_t nowMicros);

private:
    struct Entry {
        TimerId id;
        std::int64_t dueMicros;
        std::int64_t intervalMicros;  // 0 for one-shot
        std::uint64_t seq;
        std::shared_ptr<std::function<void()>> fn;
    };
    TimerId add(std::int64_t delayMs, bool repeat, std::function<void()> fn);
    std::vector<Entry>::iterator earliest();
    const Clock& _clock;
    std::vector<Entry> _entries;
    TimerId _nextId = 0;
    std::uint64_t _seq = 0;
};

// A timer that is cancelled when this handle goes away.
class ScopedTimer {
public:
    ScopedTimer() = default;
    ScopedTimer(Timers& timers, TimerId id) : _timers(&timers), _id(id) {}
    ScopedTimer(ScopedTimer&& o) noexcept { *this = std::move(o); }
    ScopedTimer& operator=(ScopedTimer&& o) noexcept {
        if (this != &o) {
            cancel();
            _timers = o._timers;
            _id = o._id;
            o._timers = nullptr;
        }
        return *this;
    }
    ~ScopedTimer() { cancel(); }
    void cancel() {
        if (_timers) _timers->cancel(_id);
        _timers = nullptr;
    }
    bool pending() const { return _timers && _timers->isPending(_id); }

private:
    Timers* _timers = nullptr;
    TimerId _id = 0;
};

}  // namespace rt
