#pragma once

#include <string>

namespace frettle {

// One mode of the settings screen. The screen calls the old mode's onExit with the new one,
// then the new mode's onEnter with the old one (none for the first mode).
class ISettingsState {
public:
    virtual ~ISettingsState() = default;
    virtual void onEnter(ISettingsState* oldState) = 0;
    virtual void onExit(ISettingsState* newState) = 0;
    virtual void onKeypadBack() = 0;
    virtual void onKeypadDelete() = 0;
    virtual void onKeypadNum(int num) = 0;
    virtual void onPinSwitchOn() = 0;
    virtual void onPinSwitchOff() = 0;
    virtual void onKeyboardBack() = 0;

    virtual const std::string& name() const = 0;
    // "[ SettingsState name=" + name + " ]".
    virtual std::string description() const = 0;
};

}  // namespace frettle
