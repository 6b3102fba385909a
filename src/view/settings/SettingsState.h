#pragma once

#include <string>

#include "runtime/display/DisplayContainer.h"
#include "src/core/AppComponent.h"
#include "src/view/settings/ISettingsState.h"

namespace frettle {

class SettingsView;

// What every settings mode shares: the screen, its asset, the shared dispatcher and the mode's
// name. The list modes inherit the do-nothing keypad and the device back key leaving the screen.
class SettingsState : public ISettingsState {
public:
    SettingsState(SettingsView& view, std::string name);

    void onEnter(ISettingsState*) override {}
    void onExit(ISettingsState*) override {}
    void onKeypadBack() override {}
    void onKeypadDelete() override {}
    void onKeypadNum(int) override {}
    void onPinSwitchOn() override {}
    void onPinSwitchOff() override {}
    void onKeyboardBack() override;

    const std::string& name() const override { return _name; }
    std::string description() const override;

protected:
    SettingsView& view() const { return _view; }
    const rt::DisplayContainerPtr& asset() const;
    const DispatcherPtr& dispatcher() const;
    void screenView(const std::string& gaName) const;

private:
    SettingsView& _view;
    std::string _name;
};

}  // namespace frettle
