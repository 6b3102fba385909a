/*
 * Keeps a daily time window and a separately started period, and publishes the state of both on a
 * repeating timer. Each tick works out the window from the wall clock and the period from the
 * monotonic clock, sends the result to the observers, and only then decides whether the period has
 * ended.
 */
#include "src/model/Frettle.h"

#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/util/Log.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"

namespace frettle {

namespace {
// Integer division truncates toward zero; this rounds down, so -1500 by 1000 gives -2, not -1.
std::int64_t floorQuotient(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}
}  // namespace

Frettle::Frettle(DispatcherPtr dispatcher)
    : AppComponent(std::move(dispatcher)), _clock(rt::Runtime::current().clock()),
      _timers(rt::Runtime::current().timers()) {
    registerModel(ModelList::FRETTLE);
    _timer = rt::ScopedTimer(_timers, _timers.setInterval(TICK_MS, [this] { tick(); }));
    _unlockListener = this->dispatcher()->connect(AppEvent::UNLOCK_ANIM_PLAYED,
                                                  [this](rt::Event&) { _unlockAnimPlayed = true; });
}

Frettle::~Frettle() = default;

// The timer and the listener call back into this object, so both are cut off before the base class
// releases.
void Frettle::release() {
    _timer.cancel();
    _unlockListener.disconnect();
    _frettleSignal.removeAll();
    AppComponent::release();
}

void Frettle::setFrettle(const Time& time, unsigned durationSeconds) {
    _frettle.copy(time);
    _duration = durationSeconds == 0 ? SHORTEST_DURATION : durationSeconds;
    rt::log::debug("Frettle set to {} for {} s", _frettle.toString(), _duration);
    // Without a dispatcher the new time and duration still hold, but no event is sent.
    if (!dispatcher()) return;
    AppEvent e(AppEvent::FRETTLE_UPDATED,
               EventData{{"frettle", _frettle}, {"duration", static_cast<int>(_duration)}}, this);
    dispatcher()->dispatchEvent(e);
}

void Frettle::startFrettle() {
    _frettleStartMs = static_cast<double>(_clock.monotonicMicros()) / 1000.0;
    _frettleStarted = true;
}

std::int64_t Frettle::startOnDay(const rt::LocalDateTime& today, int dayOffset) const {
    // The chosen clock time on that calendar day, not a multiple of 24 hours from today's: on
    // the days the clocks change those two differ by an hour.
    rt::LocalDateTime at = today;
    // The day can become 0 or 32 here; carrying it into the neighbouring month is left to
    // fromLocal.
    at.day += dayOffset;
    at.hour = _frettle.hours;
    at.minute = _frettle.minutes;
    at.second = 0;
    at.millisecond = 0;
    return _clock.fromLocal(at);
}

Frettle::Window Frettle::windowAt(std::int64_t nowMs) const {
    Window w;
    if (!_frettle.isSet()) return w;
    const rt::LocalDateTime today = _clock.toLocal(nowMs);
    const std::int64_t length = static_cast<std::int64_t>(_duration) * 1000;
    // A window counts until its end has passed; at its very end it is over but still the one
    // considered (time until 0).
    for (int day = -1; day <= 1; ++day) {
        // Starting from yesterday catches windows that cross midnight: at 00:05, a 20 minute
        // window from 23:50 ends at 00:10 and is still the current one.
        w.startMs = startOnDay(today, day);
        w.endMs = w.startMs + length;
        if (!(w.endMs < nowMs)) break;
    }
    w.inside = w.startMs <= nowMs && nowMs < w.endMs;
    // Rounded down, so 1999 ms gives 1 and the last second before the start already gives 0.
    std::int64_t until = floorQuotient(w.startMs - nowMs, 1000);
    w.timeUntil = until > 0 ? static_cast<int>(until) : 0;
    return w;
}

std::int64_t Frettle::nextStartMs(std::int64_t nowMs) const {
    if (!_frettle.isSet()) return 0;
    const rt::LocalDateTime today = _clock.toLocal(nowMs);
    std::int64_t start = startOnDay(today, 0);
    // A start exactly at nowMs counts as next; once it has passed, even inside the open window,
    // tomorrow's is returned.
    return start < nowMs ? startOnDay(today, 1) : start;
}

void Frettle::tick() {
    const std::int64_t nowMs = _clock.epochMs();
    const Window w = windowAt(nowMs);
    int remaining = -1;
    if (_frettleStarted) {
        double usedMs = static_cast<double>(_clock.monotonicMicros()) / 1000.0 - _frettleStartMs;
        // With 600 s and 1500 ms used this gives 598. Just past the end it gives -1, the same as
        // not started, so frettleStarted has to tell them apart.
        remaining = static_cast<int>(std::floor((_duration * 1000.0 - usedMs) / 1000.0));
    }
    _data.currentTimeMs = nowMs;
    _data.currentTime = _clock.toLocal(nowMs);
    _data.frettle.copy(_frettle);
    _data.duration = static_cast<int>(_duration);
    _data.isFrettle = w.inside;
    _data.frettleStarted = _frettleStarted;
    _data.frettleRemaining = remaining;
    _data.timeUntilFrettle = w.timeUntil;

    // An observer may destroy this object during dispatch; the local weak pointer can still be
    // checked afterwards without touching a member.
    std::weak_ptr<const int> alive = _alive;
    _frettleSignal.dispatch(_data);
    if (alive.expired() || released()) return;

    // A started period lasts its full length from the start and ends only once the scheduled
    // window is over too.
    if (_frettleStarted && remaining <= 0 && !w.inside) {
        // The data just sent still said started, so observers learn of the end on the next tick.
        _frettleStarted = false;
        _unlockAnimPlayed = false;
    }
}

}  // namespace frettle
