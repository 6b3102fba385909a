#pragma once

#include "src/view/settings/SettingsState.h"

namespace frettle {

// "locked": a PIN is set; the switch rows show with the PIN switch on.
class SettingsStateLocked : public SettingsState {
public:
    explicit SettingsStateLocked(SettingsView& view);
    void onEnter(ISettingsState* oldState) override;
    void onExit(ISettingsState* newState) override;
    void onPinSwitchOff() override;
};

}  // namespace frettle
