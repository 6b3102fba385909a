#pragma once

#include "src/view/settings/SettingsState.h"

namespace frettle {

// "unlocked": no PIN is set; the switch rows show with the PIN switch off.
class SettingsStateUnlocked : public SettingsState {
public:
    explicit SettingsStateUnlocked(SettingsView& view);
    void onEnter(ISettingsState* oldState) override;
    void onExit(ISettingsState* newState) override;
    void onPinSwitchOn() override;
};

}  // namespace frettle
