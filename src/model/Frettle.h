#pragma once

#include <cstdint>
#include <memory>

#include "runtime/event/EventDispatcher.h"
#include "runtime/signal/Signal.h"
#include "runtime/time/Clock.h"
#include "runtime/time/Timers.h"
#include "src/core/AppComponent.h"
#include "src/event/FrettleSignalData.h"
#include "src/model/Time.h"

namespace frettle {

// The daily Frettle period: a start time of day and a length. Registered as FRETTLE. Ticks once
// a second from construction until release and publishes the period's state on frettleSignal.
// Needs a current runtime (its clocks and timers).
class Frettle : public AppComponent {
public:
    static constexpr unsigned DEFAULT_DURATION = 900;
    // What a duration of 0 becomes.
    static constexpr unsigned SHORTEST_DURATION = 300;
    static constexpr std::int64_t TICK_MS = 1000;

    // The window of the period as seen at one moment.
    struct Window {
        std::int64_t startMs = 0;  // epoch milliseconds
        std::int64_t endMs = 0;
        bool inside = false;
        int timeUntil = 0;  // whole seconds until startMs, never below 0
    };

    explicit Frettle(DispatcherPtr dispatcher);
    ~Frettle() override;
    void release() override;

    // The model's own start time; callers must not change it.
    const Time& frettle() const { return _frettle; }
    Time getFrettle() const { return _frettle; }
    unsigned duration() const { return _duration; }
    // Sets the period (a duration of 0 means SHORTEST_DURATION) and announces FRETTLE_UPDATED.
    void setFrettle(const Time& time, unsigned durationSeconds);

    // Starts the period now, on the monotonic clock. Whether that is allowed is the caller's
    // decision.
    void startFrettle();
    bool frettleStarted() const { return _frettleStarted; }
    void setFrettleStarted(bool started) { _frettleStarted = started; }
    bool unlockAnimPlayed() const { return _unlockAnimPlayed; }

    bool isFrettle() const { return windowAt(_clock.epochMs()).inside; }
    int timeUntilFrettle() const { return windowAt(_clock.epochMs()).timeUntil; }

    // The window that matters at `nowMs`: the earliest of yesterday's, today's and tomorrow's
    // (each at the period's local clock time) that has not yet ended. Yesterday's still counts
    // after midnight while a window that began before midnight runs on.
    Window windowAt(std::int64_t nowMs) const;
    // The first start of the period at or after `nowMs`, at its local clock time (for the
    // reminder); 0 when no period is set.
    std::int64_t nextStartMs(std::int64_t nowMs) const;

    rt::Signal<const FrettleSignalData&>& frettleSignal() { return _frettleSignal; }
    // The object every tick fills and sends.
    const FrettleSignalData& frettleSignalData() const { return _data; }

private:
    void tick();
    std::int64_t startOnDay(const rt::LocalDateTime& today, int dayOffset) const;

    rt::Clock& _clock;
    rt::Timers& _timers;
    Time _frettle;
    unsigned _duration = DEFAULT_DURATION;
    bool _frettleStarted = false;
    double _frettleStartMs = 0;  // monotonic
    bool _unlockAnimPlayed = false;
    rt::ScopedTimer _timer;
    rt::Connection _unlockListener;
    rt::Signal<const FrettleSignalData&> _frettleSignal;
    FrettleSignalData _data;
    // Lets a tick notice that an observer destroyed the model while it was being told.
    std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

}  // namespace frettle
