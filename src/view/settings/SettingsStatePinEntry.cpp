/*
 * Collects typed digits for the keypad modes and keeps the dots in step with them. A mode calls
 * enterKeypad on entry to reset the prompt, error and digits; number and delete keys then edit
 * _pin, and the fourth digit hands over to the mode's onPinComplete.
 */
#include "src/view/settings/SettingsStatePinEntry.h"

#include "src/event/TrackingEvent.h"
#include "src/view/settings/PinDisplay.h"
#include "src/view/settings/SettingsView.h"

namespace frettle {

SettingsStatePinEntry::SettingsStatePinEntry(SettingsView& view, std::string name,
                                             std::string gaScreen)
    : SettingsState(view, std::move(name)), _gaScreen(std::move(gaScreen)) {}

void SettingsStatePinEntry::enterKeypad(const std::string& prompt) {
    view().showKeypad();
    view().pinDisplay().setPrompt(prompt);
    hideError();
    clearDigits();
    screenView(_gaScreen);
}

void SettingsStatePinEntry::stepBack() {
    if (const auto& d = dispatcher())
        d->dispatchEvent(TrackingEvent::gaEvent({.category = _gaScreen,
                                                 .action = std::string("Tapped"),
                                                 .label = std::string("Back")}));
    view().setSettingsState(&backTo());
}

void SettingsStatePinEntry::onKeypadBack() { stepBack(); }
void SettingsStatePinEntry::onKeyboardBack() { stepBack(); }

void SettingsStatePinEntry::onKeypadDelete() {
    // With no digits typed the key does nothing, so a shown error stays even where
    // deleteHidesError is true.
    if (_pin.empty()) return;
    if (deleteHidesError()) hideError();
    _pin.pop_back();
    view().pinDisplay().showDigits(_pin.size());
}

void SettingsStatePinEntry::onKeypadNum(int num) {
    // Further digits are ignored once four are held, so onPinComplete cannot run again until a
    // digit has been removed.
    if (_pin.size() >= PinDisplay::PIN_LENGTH || !takesDigits()) return;
    if (_error) hideError();
    // Expects num from 0 to 9; 7 becomes the character '7'.
    _pin.push_back(static_cast<char>('0' + num));
    view().pinDisplay().showDigits(_pin.size());
    // Runs last, after the fourth dot is lit, because the mode's check may itself change the
    // digits or the error.
    if (_pin.size() == PinDisplay::PIN_LENGTH) onPinComplete();
}

void SettingsStatePinEntry::showError(const std::string& message) {
    _error = true;
    view().pinDisplay().showError(message);
}

void SettingsStatePinEntry::hideError() {
    _error = false;
    view().pinDisplay().hideError();
}

void SettingsStatePinEntry::clearDigits() {
    // Overwrites the digits first, since clear by itself only resets the length and can leave them
    // in the string's buffer.
    std::fill(_pin.begin(), _pin.end(), '\0');
    _pin.clear();
    view().pinDisplay().showDigits(0);
}

}  // namespace frettle
