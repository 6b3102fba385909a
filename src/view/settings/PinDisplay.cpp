/*
 * Drives the prompt, dots and error line of a PIN display, keeping what is drawn in step with what
 * a screen reader hears. The dots themselves hold the count: showDigits sets their frames and
 * digitsShown counts them back, so no separate number is stored. The constructor gives the parts
 * their records first, because the setters rename those records.
 */
#include "src/view/settings/PinDisplay.h"

#include <algorithm>

#include "runtime/display/Clip.h"

namespace frettle {

PinDisplay::PinDisplay(rt::DisplayContainerPtr display) : _display(std::move(display)) {
    _prompt = _display->part<rt::TextField>("prompt.text");
    _error = _display->part("error");
    _errorText = _display->part<rt::TextField>("error.text");
    for (std::size_t i = 0; i < PIN_LENGTH; ++i)
        _dots[i] = _display->part<rt::Clip>("pinField" + std::to_string(i));
    // The dots read as one count, on the first of them.
    for (std::size_t i = 1; i < PIN_LENGTH; ++i) _dots[i]->setAccessibilityHidden(true);
    // The count is read back from the frames the asset starts on, so the first name matches the
    // dots before any showDigits call.
    _dots[0]->makeAccessible(rt::AccessibleRole::Label, digitsText(digitsShown()));
    _prompt->makeAccessible(rt::AccessibleRole::Label, _prompt->text());
    _error->makeAccessible(rt::AccessibleRole::Label, _errorText->text());
}

std::string PinDisplay::digitsText(std::size_t count) {
    return std::to_string(count) + " of " + std::to_string(PIN_LENGTH) + " digits";
}

void PinDisplay::showDigits(std::size_t count) {
    for (std::size_t i = 0; i < PIN_LENGTH; ++i) _dots[i]->gotoAndStop(i < count ? "on" : "off");
    // A count above four lights every dot, so the name is capped to match: 6 reads as "4 of 4
    // digits".
    _dots[0]->accessible()->setName(digitsText(std::min(count, PIN_LENGTH)));
}

std::size_t PinDisplay::digitsShown() const {
    std::size_t n = 0;
    for (const auto& dot : _dots)
        if (dot->currentLabel() == "on") ++n;
    return n;
}

void PinDisplay::setPrompt(const std::string& text) {
    _prompt->setText(text);
    _prompt->accessible()->setName(text);
}

void PinDisplay::showError(const std::string& message) {
    _errorText->setText(message);
    _error->accessible()->setName(message);
    _error->setVisible(true);
}

void PinDisplay::hideError() { _error->setVisible(false); }

bool PinDisplay::errorShowing() const { return _error->visible(); }

}  // namespace frettle
