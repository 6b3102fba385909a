#pragma once

#include "src/view/settings/SettingsStatePinEntry.h"

namespace frettle {

// "unlockPIN": typing the stored PIN to remove it; the right one removes it 300 ms later, a
// wrong one shows an error and clears the digits after 1000 ms. Wrong PINs count toward the
// same wait as on the lock screen.
class SettingsStateUnlockPin : public SettingsStatePinEntry {
public:
    explicit SettingsStateUnlockPin(SettingsView& view);
    void onEnter(ISettingsState* oldState) override;
    void onExit(ISettingsState* newState) override;

protected:
    void onPinComplete() override;
    ISettingsState& backTo() override;
    bool takesDigits() const override;
};

}  // namespace frettle
