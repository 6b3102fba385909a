/*
 * Shows the switch rows while no PIN is set, and starts the choice of a new one when the PIN
 * switch is turned on.
 */
#include "src/view/settings/SettingsStateUnlocked.h"

#include "src/tracking/GATrackingId.h"
#include "src/view/settings/SettingsView.h"

namespace frettle {

SettingsStateUnlocked::SettingsStateUnlocked(SettingsView& view)
    : SettingsState(view, SettingsView::MODE_UNLOCKED) {}

void SettingsStateUnlocked::onEnter(ISettingsState* oldState) {
    view().showRows();
    // The switch has already animated to on when the new-PIN mode opens, so backing out of that
    // mode needs it reset here.
    view().setPinSwitch(false);
    if (oldState == &view().stateUnlockPin())
        view().slideRowsIn(SettingsView::Side::Right);
    else if (oldState == &view().stateNewPin())
        view().slideRowsIn(SettingsView::Side::Left);
    screenView(GATrackingId::SETTINGS_SCREEN);
}

void SettingsStateUnlocked::onExit(ISettingsState*) {
    view().slideRowsOut(SettingsView::Side::Left);
}

void SettingsStateUnlocked::onPinSwitchOn() { view().setSettingsState(&view().stateNewPin()); }

}  // namespace frettle
