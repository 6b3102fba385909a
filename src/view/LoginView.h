#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/time/Timers.h"
#include "runtime/tween/Tween.h"
#include "src/view/AppView.h"
#include "src/view/settings/PinDisplay.h"
#include "src/view/settings/PinKeypad.h"
#include "src/view/settings/PinWait.h"

namespace frettle {

class Settings;

// The lock screen: a yellow keypad screen over everything, which takes every touch and goes
// once the right four-digit PIN is typed. Built by the app lock controller, never presented;
// it sends no tracking.
class LoginView : public AppView {
public:
    static inline const std::string PROMPT = "Enter 4 digit PIN";
    static inline const std::string WRONG_PIN = "Incorrect Pin. Try again.";
    static constexpr std::int64_t UNLOCK_DELAY_MS = 300;
    static constexpr double FADE_DURATION = 0.5;
    static constexpr std::int64_t WRONG_CLEAR_MS = 1000;

    // `onUnlocked` runs once the fade after the right PIN has ended.
    LoginView(DispatcherPtr dispatcher, std::function<void()> onUnlocked);
    ~LoginView() override;
    void release() override;
    void onLayout() override;

    const std::string& pin() const { return _pin; }
    bool error() const { return _error; }
    // The right PIN has been typed: the fade is coming or running.
    bool unlocking() const { return _unlocking; }

    const rt::DisplayContainerPtr& root() const { return _root; }
    const PinKeypad& keypad() const { return *_keypad; }
    PinDisplay& pinDisplay() { return *_display; }
    const PinWait& pinWait() const { return *_pinWait; }

private:
    void addConstraints();
    void onKeypadPress(const PinKeypad::Press& press);
    void onDigit(int digit);
    void onDelete();
    void clearDigits();
    void after(std::int64_t ms, std::function<void()> step);
    Settings* settings() const;

    rt::DisplayContainerPtr _root;
    std::unique_ptr<PinKeypad> _keypad;
    std::unique_ptr<PinDisplay> _display;
    std::unique_ptr<PinWait> _pinWait;
    std::function<void()> _onUnlocked;
    std::string _pin;
    bool _error = false;
    bool _unlocking = false;
    rt::ScopedTimer _step;
    rt::TweenPtr _fade;
};

}  // namespace frettle
