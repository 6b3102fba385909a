/*
 * Shows the switch rows while a PIN is set, sliding them according to the mode before or after
 * this one. Turning the PIN switch off changes nothing but the mode: it leads to the unlock mode.
 */
#include "src/view/settings/SettingsStateLocked.h"

#include "src/tracking/GATrackingId.h"
#include "src/view/settings/SettingsView.h"

namespace frettle {

SettingsStateLocked::SettingsStateLocked(SettingsView& view)
    : SettingsState(view, SettingsView::MODE_LOCKED) {}

void SettingsStateLocked::onEnter(ISettingsState* oldState) {
    view().showRows();
    view().setPinSwitch(true);
    // Modes are told apart by address. With another old mode, or none, neither test matches and no
    // slide is asked for.
    if (oldState == &view().stateReenterPin())
        view().slideRowsIn(SettingsView::Side::Right);
    else if (oldState == &view().stateUnlockPin())
        view().slideRowsIn(SettingsView::Side::Left);
    screenView(GATrackingId::SETTINGS_SCREEN);
}

void SettingsStateLocked::onExit(ISettingsState* newState) {
    if (newState == &view().stateUnlockPin()) view().slideRowsOut(SettingsView::Side::Left);
}

void SettingsStateLocked::onPinSwitchOff() { view().setSettingsState(&view().stateUnlockPin()); }

}  // namespace frettle
