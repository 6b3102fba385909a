#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/time/Timers.h"
#include "src/event/EventData.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/toolkit/ui/timeline/TimelineTween.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"
#include "src/view/settings/PinDisplay.h"
#include "src/view/settings/PinKeypad.h"
#include "src/view/settings/PinWait.h"
#include "src/view/settings/SettingsStateLocked.h"
#include "src/view/settings/SettingsStateNewPin.h"
#include "src/view/settings/SettingsStateReenterPin.h"
#include "src/view/settings/SettingsStateUnlockPin.h"
#include "src/view/settings/SettingsStateUnlocked.h"

namespace frettle {

class Settings;

// The settings screen: switches for the PIN lock, the reminder, the sound and less motion, and
// the version line. Turning the PIN lock on asks for a new PIN twice; turning it off asks for the
// stored one. The five modes are state objects over one asset; a mode change slides the switch rows
// and the keypad sideways (forward to the left, back to the right).
class SettingsView : public AppView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::SETTINGS_SCREEN;
    }
    std::optional<std::string> gaTrackingId() const override {
        return GATrackingId::SETTINGS_SCREEN;
    }

    static inline const std::string MODE_UNLOCKED = "unlocked";
    static inline const std::string MODE_NEW_PIN = "newPIN";
    static inline const std::string MODE_REENTER_PIN = "reenterPIN";
    static inline const std::string MODE_LOCKED = "locked";
    static inline const std::string MODE_UNLOCK_PIN = "unlockPIN";

    static constexpr double TRANSITION_DURATION = 0.4;
    // After a fourth digit, before the mode acts on it.
    static constexpr std::int64_t PIN_STEP_MS = 300;
    static constexpr std::int64_t MISMATCH_CLEAR_MS = 500;
    static constexpr std::int64_t WRONG_CLEAR_MS = 1000;
    static constexpr int NOTIFICATIONS_ALERT_ID = 0;
    // Design pixels kept between the last switch and the version line.
    static constexpr double VERSION_GAP = 12;

    enum class Side { Left, Right };
    enum class Switch { PinLock, Notifications, Sounds, ReduceMotion };
    static constexpr int SWITCH_COUNT = 4;

    SettingsView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~SettingsView() override;

    void onViewDisplayed() override;
    void onLayout() override;
    void onKeyboardBack() override;
    void release() override;

    // ---- For the modes
    void setSettingsState(ISettingsState* state);
    ISettingsState* settingsState() const { return _settingsState; }
    SettingsStateUnlocked& stateUnlocked() { return _stateUnlocked; }
    SettingsStateNewPin& stateNewPin() { return _stateNewPin; }
    SettingsStateReenterPin& stateReenterPin() { return _stateReenterPin; }
    SettingsStateLocked& stateLocked() { return _stateLocked; }
    SettingsStateUnlockPin& stateUnlockPin() { return _stateUnlockPin; }

    bool savePin(const std::string& pin);
    bool testPin(const std::string& pin) const;
    void recordWrongPin();
    // The Back button's effect: a click, the "Back" event and NAV_HOME.
    void onBack();
    const std::string& enteredPin() const { return _enteredPin; }
    void setEnteredPin(const std::string& pin);

    // Runs `step` after `ms` unless the mode changes, the user leaves or the screen goes first;
    // while a drop-down panel is open over the screen it waits for the panel to close. A new
    // step replaces one still waiting.
    void afterPinStep(std::int64_t ms, std::function<void()> step);
    bool pinStepPending() const { return static_cast<bool>(_pendingStep); }

    void showRows();
    void slideRowsIn(Side from);
    void slideRowsOut(Side to);
    void showKeypad();
    void slideKeypadIn(Side from);
    void slideKeypadOut(Side to);
    // The PIN switch and its word, off (frame 1) or on (last frame), at once.
    void setPinSwitch(bool on);

    PinDisplay& pinDisplay() { return *_display; }
    PinWait& pinWait() { return *_pinWait; }

    // ---- For tests
    const rt::DisplayContainerPtr& root() const { return _root; }
    const std::shared_ptr<Button>& backButton() const { return _backButton; }
    const PinKeypad& keypad() const { return *_keypad; }
    const std::shared_ptr<TimelineTween>& switchTween(Switch s) const;
    const std::shared_ptr<TimelineTween>& switchTextTween(Switch s) const;
    rt::DisplayContainerPtr row(Switch s) const;
    // The rows: instructions, the switch rows and the version line.
    const std::vector<rt::DisplayObjectPtr>& rows() const { return _rows; }
    // The keypad and the display.
    const std::vector<rt::DisplayObjectPtr>& keypadParts() const { return _keypadParts; }
    std::string versionText() const;

private:
    struct SwitchRow {
        rt::DisplayContainerPtr row;
        std::shared_ptr<TimelineTween> button;
        std::shared_ptr<TimelineTween> text;
        rt::Connection press;
    };

    Settings* settings() const;
    SwitchRow& switchRow(Switch s) { return _switches[static_cast<int>(s)]; }
    const SwitchRow& switchRow(Switch s) const { return _switches[static_cast<int>(s)]; }
    void wrapSwitch(Switch s, const std::string& rowName, const std::string& textName);
    // The row's record: a toggle named by its title, checked while the switch is (or is going) on.
    void describeSwitch(Switch s);
    void noteSwitchChecked(Switch s, bool on);
    void describeScreen();
    void addConstraints();
    void rememberRestingPlaces();
    void slide(const std::vector<rt::DisplayObjectPtr>& items, bool in, Side side);
    void onKeypadPress(const PinKeypad::Press& press);
    void onSwitchPressed(Switch s);
    void turn(Switch s, bool on, std::function<void()> then);
    void trackSwitch(const std::string& action, bool turningOn);
    bool notificationsRegistered() const;

    rt::DisplayContainerPtr _root;
    SettingsStateUnlocked _stateUnlocked{*this};
    SettingsStateNewPin _stateNewPin{*this};
    SettingsStateReenterPin _stateReenterPin{*this};
    SettingsStateLocked _stateLocked{*this};
    SettingsStateUnlockPin _stateUnlockPin{*this};
    ISettingsState* _settingsState = nullptr;
    std::string _enteredPin;
    SwitchRow _switches[SWITCH_COUNT];
    std::shared_ptr<Button> _backButton;
    rt::Connection _backClick;
    std::unique_ptr<PinKeypad> _keypad;
    std::unique_ptr<PinDisplay> _display;
    std::unique_ptr<PinWait> _pinWait;
    std::vector<rt::DisplayObjectPtr> _rows;
    std::vector<rt::DisplayObjectPtr> _keypadParts;
    std::vector<double> _rowsRestX, _keypadRestX;
    void runPinStep();
    void cancelPinStep();

    rt::ScopedTimer _pinStep;
    std::function<void()> _pendingStep;
    bool _stepWaitsForPanel = false;
    rt::Connection _panelClosed;
};

}  // namespace frettle
