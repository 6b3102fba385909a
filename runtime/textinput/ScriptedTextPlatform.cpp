/*
 * Simulates an on-screen keyboard as a small state machine and reports its movements to the text
 * input service. startTextInput takes it from Down to Up, directly or through Rising, where an
 * interval timer runs step until the rise time has passed. Stopping, dismissing or removing the
 * keyboard cancels that timer and sets Down before the service hears of it. Resizing sends a move
 * event only while the keyboard is Up.
 */
#include "runtime/textinput/ScriptedTextPlatform.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/Stage.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/time/Clock.h"
#include "runtime/util/Log.h"

namespace rt {

ScriptedTextPlatform::ScriptedTextPlatform(TextInputService& service) : _service(service) {}

ScriptedTextPlatform::~ScriptedTextPlatform() = default;

// Outside a rise the fixed rectangle wins; otherwise this is a full-width strip at the bottom. On
// a stage 480 high, a height of 260 gives y = 220, and 600 is cut to 480 at y = 0.
Rect ScriptedTextPlatform::rectFor(double height) const {
    if (_fixedRect && _state != State::Rising) return *_fixedRect;
    const Stage& s = _service.stage();
    double w = s.stageWidth(), h = s.stageHeight();
    height = std::clamp(height, 0.0, h);
    return {0, h - height, w, height};
}

void ScriptedTextPlatform::startTextInput(const TextInputHints& hints) {
    _active = true;
    _hints = hints;
    // A repeated start only records the new hints; it must not restart a rise or announce a
    // keyboard already up.
    if (!_keyboard || _state != State::Down) return;
    _service.softKeyboardActivating(rectFor(_keyboard->height));
    if (_keyboard->riseMs <= 0) {
        _state = State::Up;
        _service.softKeyboardActivated(rectFor(_keyboard->height));
        return;
    }
    _state = State::Rising;
    _riseStartMs = _service.clock().monotonicMs();
    _riseTimer =
        ScopedTimer(_service.timers(), _service.timers().setInterval(STEP_MS, [this] { step(); }));
}

void ScriptedTextPlatform::step() {
    if (!_keyboard || _state != State::Rising) {
        _riseTimer.cancel();
        return;
    }
    // Progress comes from the clock, not from counted ticks, so late ticks don't lengthen the
    // rise.
    double t = double(_service.clock().monotonicMs() - _riseStartMs) / double(_keyboard->riseMs);
    if (t >= 1) {
        _riseTimer.cancel();
        // Up must be set before rectFor runs, since a fixed rectangle is ignored while Rising.
        _state = State::Up;
        _service.softKeyboardActivated(rectFor(_keyboard->height));
        return;
    }
    // Fast at first, slowing to the end: t = 0.5 gives 0.75, so a height of 260 stands at 195.
    double eased = 1 - (1 - t) * (1 - t);
    _service.softKeyboardMoved(rectFor(_keyboard->height * eased));
}

void ScriptedTextPlatform::stopTextInput() {
    _active = false;
    if (_state == State::Down) return;
    _riseTimer.cancel();
    _state = State::Down;
    _service.softKeyboardDeactivated(SoftKeyboardTrigger::Content);
}

void ScriptedTextPlatform::simulateSoftKeyboard(std::optional<SoftKeyboard> keyboard) {
    if (keyboard && !(std::isfinite(keyboard->height) && keyboard->height >= 0)) {
        log::debug("text input: simulated keyboard height {} is unusable", keyboard->height);
        return;
    }
    _fixedRect.reset();
    if (!keyboard && _state != State::Down) {
        _riseTimer.cancel();
        _state = State::Down;
        _service.softKeyboardDeactivated(SoftKeyboardTrigger::Content);
    }
    _keyboard = keyboard;
}

void ScriptedTextPlatform::setSoftKeyboardHeight(double height) {
    if (!_keyboard || !std::isfinite(height) || height < 0) {
        log::debug("text input: no simulated keyboard to resize to {}", height);
        return;
    }
    _keyboard->height = height;
    // An old fixed rectangle would otherwise hide the new height from rectFor.
    _fixedRect.reset();
    if (_state == State::Up) _service.softKeyboardMoved(rectFor(height));
}

void ScriptedTextPlatform::setSoftKeyboardRect(const Rect& rect) {
    if (!rect.isFinite() || rect.width < 0 || rect.height < 0) {
        log::debug("text input: simulated keyboard rectangle refused");
        return;
    }
    // A rise time of 0 makes the next start go straight to Up.
    if (!_keyboard) _keyboard = SoftKeyboard{rect.height, 0};
    _keyboard->height = rect.height;
    _fixedRect = rect;
    if (_state == State::Up) _service.softKeyboardMoved(rect);
}

void ScriptedTextPlatform::dismissSoftKeyboard() {
    if (_state == State::Down) return;
    _riseTimer.cancel();
    _state = State::Down;
    _active = false;
    _service.softKeyboardDeactivated(SoftKeyboardTrigger::User);
}

}  // namespace rt
