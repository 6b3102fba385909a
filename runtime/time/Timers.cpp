/*
 * Holds pending timers in an unsorted vector and fires them when a caller passes in a time;
 * nothing here runs by itself. Each firing searches for the smallest due time, with a sequence
 * number to break ties. The entry is rescheduled or erased before its callback runs, so the
 * callback already sees the updated list.
 */
#include "runtime/time/Timers.h"

#include <algorithm>

#include "runtime/time/Clock.h"

namespace rt {

TimerId Timers::add(std::int64_t delayMs, bool repeat, std::function<void()> fn) {
    if (delayMs < 0) delayMs = 0;
    // A repeating timer of 0 ms would fire forever within one instant.
    if (repeat && delayMs == 0) delayMs = 1;
    // Ids start at 1, so 0 names no timer.
    TimerId id = ++_nextId;
    std::int64_t interval = delayMs * 1000;
    _entries.push_back({id, _clock.monotonicMicros() + interval, repeat ? interval : 0, ++_seq,
                        std::make_shared<std::function<void()>>(std::move(fn))});
    return id;
}

TimerId Timers::setTimeout(std::int64_t delayMs, std::function<void()> fn) {
    return add(delayMs, false, std::move(fn));
}

TimerId Timers::setInterval(std::int64_t intervalMs, std::function<void()> fn) {
    return add(intervalMs, true, std::move(fn));
}

void Timers::cancel(TimerId id) {
    _entries.erase(std::remove_if(_entries.begin(), _entries.end(),
                                  [id](const Entry& e) { return e.id == id; }),
                   _entries.end());
}

bool Timers::isPending(TimerId id) const {
    return std::any_of(_entries.begin(), _entries.end(),
                       [id](const Entry& e) { return e.id == id; });
}

std::size_t Timers::pendingCount() const { return _entries.size(); }

std::vector<Timers::Entry>::iterator Timers::earliest() {
    return std::min_element(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
        return a.dueMicros != b.dueMicros ? a.dueMicros < b.dueMicros : a.seq < b.seq;
    });
}

std::int64_t Timers::nextDueMicros() const {
    if (_entries.empty()) return -1;
    return const_cast<Timers*>(this)->earliest()->dueMicros;
}

bool Timers::runNext(std::int64_t nowMicros) {
    if (_entries.empty()) return false;
    auto it = earliest();
    if (it->dueMicros > nowMicros) return false;
    // The shared copy keeps the function alive if the callback cancels its own timer, and `it` is
    // not used after the call because an added timer may reallocate the vector.
    auto fn = it->fn;
    if (it->intervalMicros > 0) {
        // Counts from the due time, not from now: a 100 ms interval run at 250 ms fires for 100
        // and 200, then waits for 300.
        it->dueMicros += it->intervalMicros;
        // A new number queues it behind timers already waiting for the same instant.
        it->seq = ++_seq;
    } else {
        _entries.erase(it);
    }
    (*fn)();
    return true;
}

int Timers::runDue(std::int64_t nowMicros) {
    // Timers added by a callback fire in this same call if they are due by nowMicros.
    int fired = 0;
    while (runNext(nowMicros)) ++fired;
    return fired;
}

}  // namespace rt
