#pragma once

#include <string>

#include "runtime/geom/Geometry.h"
#include "runtime/textinput/TextInputTypes.h"

namespace rt {

// What a host provides behind the native text fields: text input and its input method, the
// clipboard, and (on phones) the soft keyboard. A platform with a soft keyboard tells the text
// input service when the keyboard starts to rise, has risen, moves or goes away.
class ITextInputPlatform {
public:
    virtual ~ITextInputPlatform() = default;

    // A focused, editable field wants text: deliver typed text and compositions from now on
    // (on a phone, the soft keyboard rises).
    virtual void startTextInput(const TextInputHints& hints) = 0;
    virtual void stopTextInput() = 0;
    // The caret's rectangle in stage coordinates, where an input method puts its candidates.
    virtual void setTextInputRect(const Rect& stageRect) = 0;

    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(const std::string& utf8) = 0;

    // Whether text comes from a keyboard drawn over the screen. Without one there is no
    // soft-keyboard event, and the keyboard's top is the bottom of the screen.
    virtual bool hasSoftKeyboard() const = 0;
};

}  // namespace rt
