#pragma once

#include <cstddef>
#include <string>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/TextField.h"

namespace frettle {

// The PIN display the settings screen and the lock screen share: a prompt, four dots named
// pinField0 … pinField3 (frame labels "on" and "off") and an error line. Its records read the
// prompt, the dots as a count and the error.
class PinDisplay {
public:
    static constexpr std::size_t PIN_LENGTH = 4;

    explicit PinDisplay(rt::DisplayContainerPtr display);

    // How the dots read to a screen reader: "2 of 4 digits".
    static std::string digitsText(std::size_t count);

    // Dot i shows "on" when i < count.
    void showDigits(std::size_t count);
    std::size_t digitsShown() const;
    void setPrompt(const std::string& text);
    void showError(const std::string& message);
    void hideError();
    bool errorShowing() const;

    const rt::DisplayContainerPtr& display() const { return _display; }
    const rt::TextFieldPtr& promptText() const { return _prompt; }
    const rt::TextFieldPtr& errorText() const { return _errorText; }

private:
    rt::DisplayContainerPtr _display;
    rt::TextFieldPtr _prompt;
    rt::DisplayObjectPtr _error;
    rt::TextFieldPtr _errorText;
    rt::ClipPtr _dots[PIN_LENGTH];
};

}  // namespace frettle
