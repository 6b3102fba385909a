#pragma once

#include "src/view/settings/SettingsStatePinEntry.h"

namespace frettle {

// "reenterPIN": typing the new PIN again; a match stores it 300 ms later, a mismatch shows an
// error and clears the digits after 500 ms.
class SettingsStateReenterPin : public SettingsStatePinEntry {
public:
    explicit SettingsStateReenterPin(SettingsView& view);
    void onEnter(ISettingsState* oldState) override;
    void onExit(ISettingsState* newState) override;

protected:
    void onPinComplete() override;
    ISettingsState& backTo() override;
    bool deleteHidesError() const override { return true; }
};

}  // namespace frettle
