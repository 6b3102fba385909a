#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "runtime/time/Timers.h"

namespace frettle {

class PinDisplay;
class Settings;

// The wait after too many wrong PINs in a row, as a keypad shows it: the error line counts the
// seconds down, and number keys are not taken until it ends. The wait itself is the settings
// store's, so it holds across screens and restarts.
class PinWait {
public:
    using Callback = std::function<void()>;

    // `settings` may be null (no store: never waits).
    PinWait(PinDisplay& display, Settings* settings, Callback onEnd = nullptr);
    ~PinWait() = default;
    PinWait(const PinWait&) = delete;
    PinWait& operator=(const PinWait&) = delete;

    // Starts (or goes on with) the countdown when the store says the keypad waits now; true
    // while it waits.
    bool check();
    bool waiting() const { return _waiting; }
    // Stops counting without calling back (the keypad is going away).
    void stop();

    // "Too many tries. Try again in 30 seconds."
    static std::string message(std::int64_t remainingMs);

private:
    void show(std::int64_t remainingMs);
    void tick();
    std::int64_t remainingMs() const;

    PinDisplay& _display;
    Settings* _settings;
    Callback _onEnd;
    bool _waiting = false;
    rt::ScopedTimer _timer;
};

}  // namespace frettle
