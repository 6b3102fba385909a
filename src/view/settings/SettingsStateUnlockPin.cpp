/*
 * Asks for the stored PIN before the lock comes off: a match leads to the unlocked mode, a miss is
 * recorded and may start a wait during which digits are refused.
 */
#include "src/view/settings/SettingsStateUnlockPin.h"

#include "src/tracking/GATrackingId.h"
#include "src/view/settings/PinWait.h"
#include "src/view/settings/SettingsView.h"

namespace frettle {

SettingsStateUnlockPin::SettingsStateUnlockPin(SettingsView& view)
    : SettingsStatePinEntry(view, SettingsView::MODE_UNLOCK_PIN,
                            GATrackingId::SETTINGS_PIN_UNLOCK_SCREEN) {}

void SettingsStateUnlockPin::onEnter(ISettingsState* oldState) {
    enterKeypad("Enter your pin to make changes:");
    if (oldState == &view().stateLocked()) view().slideKeypadIn(SettingsView::Side::Right);
    // Wrong PINs from the lock screen count toward the same wait, so one may apply before a digit
    // is typed here.
    view().pinWait().check();
}

void SettingsStateUnlockPin::onExit(ISettingsState* newState) {
    view().pinWait().stop();
    if (newState == &view().stateUnlocked())
        view().slideKeypadOut(SettingsView::Side::Left);
    else if (newState == &view().stateLocked())
        view().slideKeypadOut(SettingsView::Side::Right);
}

bool SettingsStateUnlockPin::takesDigits() const { return !view().pinWait().waiting(); }

void SettingsStateUnlockPin::onPinComplete() {
    if (view().testPin(pin())) {
        view().afterPinStep(SettingsView::PIN_STEP_MS, [this] {
            view().savePin("");
            view().setSettingsState(&view().stateUnlocked());
        });
        return;
    }
    view().recordWrongPin();
    // Checked after the failure is recorded, so that this miss counts too. The plain error shows
    // only when check() returns false.
    if (!view().pinWait().check()) showError("Incorrect Pin. Try again.");
    view().afterPinStep(SettingsView::WRONG_CLEAR_MS, [this] { clearDigits(); });
}

ISettingsState& SettingsStateUnlockPin::backTo() { return view().stateLocked(); }

}  // namespace frettle
