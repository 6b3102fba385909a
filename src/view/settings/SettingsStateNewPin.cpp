/*
 * Takes a new PIN and passes it on to the confirmation mode through the view. The base class
 * collects the digits and calls onPinComplete on the fourth.
 */
#include "src/view/settings/SettingsStateNewPin.h"

#include "src/tracking/GATrackingId.h"
#include "src/view/settings/SettingsView.h"

namespace frettle {

SettingsStateNewPin::SettingsStateNewPin(SettingsView& view)
    : SettingsStatePinEntry(view, SettingsView::MODE_NEW_PIN,
                            GATrackingId::SETTINGS_PIN_LOCK_SCREEN) {}

void SettingsStateNewPin::onEnter(ISettingsState* oldState) {
    enterKeypad("Enter a 4 digit pin:");
    if (oldState == &view().stateUnlocked()) view().slideKeypadIn(SettingsView::Side::Right);
}

void SettingsStateNewPin::onExit(ISettingsState* newState) {
    // Only a return to the unlocked mode slides the keypad out; going on to the confirmation asks
    // for no slide here.
    if (newState == &view().stateUnlocked()) view().slideKeypadOut(SettingsView::Side::Right);
}

void SettingsStateNewPin::onPinComplete() {
    // The PIN is read when the delayed step runs, and is stored before the mode changes so that
    // the next mode finds it on entry.
    view().afterPinStep(SettingsView::PIN_STEP_MS, [this] {
        view().setEnteredPin(pin());
        view().setSettingsState(&view().stateReenterPin());
    });
}

ISettingsState& SettingsStateNewPin::backTo() { return view().stateUnlocked(); }

}  // namespace frettle
