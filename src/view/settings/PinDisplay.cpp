#include "src/view/settings/PinDisplay.h"

#include "runtime/display/Clip.h"

namespace frettle {

PinDisplay::PinDisplay(rt::DisplayContainerPtr display) : _display(std::move(display)) {
    _prompt = _display->part<rt::TextField>("prompt.text");
    _error = _display->part("error");
    _errorText = _display->part<rt::TextField>("error.text");
    for (std::size_t i = 0; i < PIN_LENGTH; ++i)
        _dots[i] = _display->part<rt::Clip>("pinField" + std::to_string(i));
}

void PinDisplay::showDigits(std::size_t count) {
    for (std::size_t i = 0; i < PIN_LENGTH; ++i) _dots[i]->gotoAndStop(i < count ? "on" : "off");
}

std::size_t PinDisplay::digitsShown() const {
    std::size_t n = 0;
    for (const auto& dot : _dots)
        if (dot->currentLabel() == "on") ++n;
    return n;
}

void PinDisplay::setPrompt(const std::string& text) { _prompt->setText(text); }

void PinDisplay::showError(const std::string& message) {
    _errorText->setText(message);
    _error->setVisible(true);
}

void PinDisplay::hideError() { _error->setVisible(false); }

bool PinDisplay::errorShowing() const { return _error->visible(); }

}  // namespace frettle
