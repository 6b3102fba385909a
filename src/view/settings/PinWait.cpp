/*
 * Counts a PIN wait down on the error line with one-shot timers. After check finds a wait, show
 * writes the message and sets a timer, and tick either shows again or ends the wait and calls
 * back. The time left is asked for afresh at each step, so late timers do not add up to a drift.
 */
#include "src/view/settings/PinWait.h"

#include "runtime/Runtime.h"
#include "src/model/Settings.h"
#include "src/view/settings/PinDisplay.h"

namespace frettle {

namespace {
// Rounds up, so 1 ms left still reads as 1 second.
std::int64_t wholeSeconds(std::int64_t ms) { return (ms + 999) / 1000; }
}  // namespace

PinWait::PinWait(PinDisplay& display, Settings* settings, Callback onEnd)
    : _display(display), _settings(settings), _onEnd(std::move(onEnd)) {}

std::int64_t PinWait::remainingMs() const {
    if (!_settings || !rt::Runtime::hasCurrent()) return 0;
    return _settings->pinWaitRemainingMs(rt::Runtime::current().clock().epochMs());
}

std::string PinWait::message(std::int64_t remainingMs) {
    std::int64_t s = wholeSeconds(remainingMs);
    return "Too many tries. Try again in " + std::to_string(s) +
           (s == 1 ? " second." : " seconds.");
}

bool PinWait::check() {
    std::int64_t left = remainingMs();
    // The time can run out before the last timer fires; the wait then still counts as on until
    // tick has hidden the error.
    if (left <= 0) return _waiting;
    _waiting = true;
    show(left);
    return true;
}

// With 2500 ms left the text says 3 seconds and the timer is set to 2500 - 2 * 1000 = 500 ms, just
// when 2 becomes right.
void PinWait::show(std::int64_t left) {
    _display.showError(message(left));
    // The next change of the whole seconds shown, or the end.
    std::int64_t next = left - (wholeSeconds(left) - 1) * 1000;
    auto& timers = rt::Runtime::current().timers();
    _timer = rt::ScopedTimer(timers, timers.setTimeout(next, [this] { tick(); }));
}

void PinWait::tick() {
    std::int64_t left = remainingMs();
    if (left > 0) {
        show(left);
        return;
    }
    // Cleared before the callback, so that waiting() is already false when the owner hears of the
    // end.
    _waiting = false;
    _timer.cancel();
    _display.hideError();
    if (_onEnd) _onEnd();
}

void PinWait::stop() {
    _timer.cancel();
    _waiting = false;
}

}  // namespace frettle
