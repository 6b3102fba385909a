#pragma once

#include "src/view/settings/SettingsStatePinEntry.h"

namespace frettle {

// "newPIN": typing a new PIN; four digits lead to the confirmation 300 ms later.
class SettingsStateNewPin : public SettingsStatePinEntry {
public:
    explicit SettingsStateNewPin(SettingsView& view);
    void onEnter(ISettingsState* oldState) override;
    void onExit(ISettingsState* newState) override;

protected:
    void onPinComplete() override;
    ISettingsState& backTo() override;
};

}  // namespace frettle
