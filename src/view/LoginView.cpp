/*
 * Collects digits from a keypad into a PIN and tests it against the settings as soon as the last
 * digit is in. A match starts a short delay, then a fade, then the owner's callback; a mismatch is
 * recorded, may start a wait, and clears the digits after a pause. The typed PIN, the error and
 * unlocking flags and the wait together decide which keys count. One timer slot serves both the
 * unlock delay and the clearing of a wrong PIN.
 */
#include "src/view/LoginView.h"

#include <sodium.h>

#include "runtime/Runtime.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/event/SoundEvent.h"
#include "src/layout/Constraint.h"
#include "src/model/Settings.h"
#include "src/view/settings/PinPadFit.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

LoginView::LoginView(DispatcherPtr dispatcher, std::function<void()> onUnlocked)
    : AppView(std::move(dispatcher), assets().create("LoginAsset")),
      _onUnlocked(std::move(onUnlocked)) {
    _root = std::static_pointer_cast<rt::DisplayContainer>(view());
    // Only the backdrop takes touches, and it takes them all: nothing beneath can be reached.
    _root->setMouseEnabled(false);
    _root->setMouseChildren(true);
    auto bg = _root->part<rt::DisplayObject>("bg");
    bg->setMouseEnabled(true);
    if (auto container = std::dynamic_pointer_cast<rt::DisplayContainer>(bg))
        container->setMouseChildren(false);

    _keypad = std::make_unique<PinKeypad>(
        _root->part<rt::DisplayContainer>("keypad"), PinKeypad::BackKey::PaintedOver, "LoginView",
        [this](const PinKeypad::Press& press) { onKeypadPress(press); });
    _display = std::make_unique<PinDisplay>(_root->part<rt::DisplayContainer>("display"));
    _display->hideError();
    _display->setPrompt(PROMPT);
    // The lock screen covers everything: a frame of its own, named by what it asks.
    _root->makeAccessible(rt::AccessibleRole::Frame, PROMPT);
    _display->showDigits(0);
    // The wait is handed the display, so release drops the wait first. Checking here lets earlier
    // failures count from the moment the screen is built.
    _pinWait = std::make_unique<PinWait>(*_display, settings());
    _pinWait->check();
    addConstraints();
}

LoginView::~LoginView() {
    if (!released()) LoginView::release();
}

Settings* LoginView::settings() const { return modelAs<Settings>(ModelList::SETTINGS); }

void LoginView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto bg = _root->part("bg");
    auto display = _root->part("display");
    auto keypad = _root->part("keypad");
    addConstraint({bg, A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({bg, A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({display, A::WIDTH, screen, A::WIDTH});
    addConstraint({keypad, A::WIDTH, screen, A::WIDTH});
    addConstraint({keypad, A::BOTTOM, screen, A::BOTTOM});
    addConstraint({display, A::BOTTOM, keypad, A::TOP});
}

void LoginView::onLayout() {
    const rt::Stage& stage = rt::Runtime::current().stage();
    fitPinPad(*_root->part("display"), *_root->part("keypad"), 0, stage.stageWidth(),
              stage.stageHeight());
}

void LoginView::onKeypadPress(const PinKeypad::Press& press) {
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    if (press.key == PinKeypad::Key::Digit)
        onDigit(press.digit);
    else if (press.key == PinKeypad::Key::Delete)
        onDelete();
}

void LoginView::onDelete() {
    // Once the right PIN is in, the digits stay as they are through the delay and the fade.
    if (_pin.empty() || _unlocking) return;
    _pin.pop_back();
    _display->showDigits(_pin.size());
}

void LoginView::onDigit(int digit) {
    // A full PIN takes no more digits until some are removed, so a fifth key press cannot start a
    // second test.
    if (_pin.size() >= PinDisplay::PIN_LENGTH || _unlocking || _pinWait->waiting()) return;
    if (_error) {
        _error = false;
        _display->hideError();
    }
    // The PIN is kept as text: key 7 is stored as the character '7'. This relies on digits from 0
    // to 9.
    _pin.push_back(static_cast<char>('0' + digit));
    _display->showDigits(_pin.size());
    if (_pin.size() < PinDisplay::PIN_LENGTH) return;

    Settings* s = settings();
    // Without settings no PIN can match, and the entry is handled as a wrong one.
    if (s && s->testPin(_pin)) {
        s->clearPinFailures();
        // Set before the delay, so that keys pressed during it or the fade change nothing.
        _unlocking = true;
        after(UNLOCK_DELAY_MS, [this] {
            _fade =
                rt::Tween::to(_root, FADE_DURATION, {rt::Prop::alpha(0)}, {.onComplete = [this] {
                                  // The tween is dropped first because it has finished. The
                                  // callback is copied because release clears _onUnlocked, which
                                  // would otherwise destroy the function while it runs.
                                  _fade.reset();
                                  // The controller releases this screen: call last.
                                  if (auto done = _onUnlocked) done();
                              }});
        });
        return;
    }
    // Recorded before the check below, so that the check takes this failure into account.
    if (s) s->recordPinFailure(rt::Runtime::current().clock().epochMs());
    // When a wait applies, the plain error message is not shown and _error stays false.
    if (!_pinWait->check()) {
        _error = true;
        _display->showError(WRONG_PIN);
    }
    // All four digits stay visible for a second. Clearing them leaves _error set, so the message
    // remains until the next digit is typed.
    after(WRONG_CLEAR_MS, [this] { clearDigits(); });
}

void LoginView::clearDigits() {
    // The characters are overwritten first, since clear() alone only resets the length and may
    // leave them in memory.
    sodium_memzero(_pin.data(), _pin.size());
    _pin.clear();
    _display->showDigits(0);
}

void LoginView::after(std::int64_t ms, std::function<void()> step) {
    auto& timers = rt::Runtime::current().timers();
    // The pending step is held in a single member, so release has just one timer to cancel.
    _step = rt::ScopedTimer(timers, timers.setTimeout(ms, std::move(step)));
}

void LoginView::release() {
    if (_root) _root->clearAccessible();
    if (released()) return;
    // The timer and the fade call back into this object, so both are stopped before the members
    // they use are dropped.
    _step.cancel();
    if (_fade) _fade->kill();
    _fade.reset();
    _onUnlocked = nullptr;
    if (_pinWait) _pinWait->stop();
    if (_keypad) _keypad->release();
    // Wiping the PIN also redraws the display, so it must happen while _display still exists.
    clearDigits();
    _pinWait.reset();
    _display.reset();
    _keypad.reset();
    _root.reset();
    AppView::release();
}

}  // namespace frettle
