/*
 * Checks a second typing of a PIN against the one kept in the view and, on a match, moves to the
 * locked mode and saves the PIN.
 */
#include "src/view/settings/SettingsStateReenterPin.h"

#include <sodium.h>

#include "src/tracking/GATrackingId.h"
#include "src/view/settings/SettingsView.h"

namespace frettle {

SettingsStateReenterPin::SettingsStateReenterPin(SettingsView& view)
    : SettingsStatePinEntry(view, SettingsView::MODE_REENTER_PIN,
                            GATrackingId::SETTINGS_PIN_CONFIRM_SCREEN) {}

void SettingsStateReenterPin::onEnter(ISettingsState*) { enterKeypad("Reenter your pin:"); }

void SettingsStateReenterPin::onExit(ISettingsState* newState) {
    // Going back to the new-PIN mode leaves the keypad where it is, since both modes use it.
    if (newState == &view().stateLocked()) view().slideKeypadOut(SettingsView::Side::Left);
}

void SettingsStateReenterPin::onPinComplete() {
    const std::string& first = view().enteredPin();
    // The sizes must match first, because sodium_memcmp reads the same number of bytes from both
    // buffers.
    bool same = first.size() == pin().size() &&
                sodium_memcmp(first.data(), pin().data(), pin().size()) == 0;
    if (!same) {
        showError("Pins don\u2019t match! Try again.");
        view().afterPinStep(SettingsView::MISMATCH_CLEAR_MS, [this] { clearDigits(); });
        return;
    }
    view().afterPinStep(SettingsView::PIN_STEP_MS, [this] {
        // This copy does not depend on what the mode change does to pin(), and is wiped below
        // before its memory is freed.
        std::string chosen = pin();
        view().setEnteredPin(chosen);
        view().setSettingsState(&view().stateLocked());
        view().savePin(chosen);
        sodium_memzero(chosen.data(), chosen.size());
    });
}

ISettingsState& SettingsStateReenterPin::backTo() { return view().stateNewPin(); }

}  // namespace frettle
