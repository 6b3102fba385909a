#pragma once

#include <string>

#include "src/view/settings/SettingsState.h"

namespace frettle {

// The keypad modes: the digits typed so far (at most four) and whether an error shows. A
// number key appends a digit (hiding a shown error first) and the fourth runs the mode's check;
// the keypad back and the device back key step back to `backTo` with the mode's "Back" event.
class SettingsStatePinEntry : public SettingsState {
public:
    SettingsStatePinEntry(SettingsView& view, std::string name, std::string gaScreen);

    void onKeypadBack() override;
    void onKeyboardBack() override;
    void onKeypadDelete() override;
    void onKeypadNum(int num) override;

    const std::string& pin() const { return _pin; }
    bool error() const { return _error; }

protected:
    // The keypad shown with the prompt, no error and no digits; the mode's screen view sent.
    void enterKeypad(const std::string& prompt);
    virtual void onPinComplete() = 0;
    // The mode the back keys lead to.
    virtual ISettingsState& backTo() = 0;
    // Whether the delete key also hides a shown error.
    virtual bool deleteHidesError() const { return false; }
    // Whether number keys are taken now.
    virtual bool takesDigits() const { return true; }
    void showError(const std::string& message);
    void hideError();
    void clearDigits();

private:
    void stepBack();
    std::string _gaScreen;
    std::string _pin;
    bool _error = false;
};

}  // namespace frettle
