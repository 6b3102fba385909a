#pragma once

#include <string>

#include "runtime/textinput/ITextInputPlatform.h"

typedef struct SDL_Window SDL_Window;

namespace rt {

class TextInputService;

// Text input through SDL: SDL's text input (and with it the desktop's input method, whose
// candidate window follows the caret) runs only while a field wants text; the clipboard is the
// system's. On devices with an on-screen keyboard SDL shows it with text input; SDL does not
// say how tall it is, so its top is reported as the screen's bottom, and poll() notices when
// the user has put it away.
class SdlTextPlatform : public ITextInputPlatform {
public:
    SdlTextPlatform(SDL_Window* window, TextInputService& service);
    ~SdlTextPlatform() override;
    SdlTextPlatform(const SdlTextPlatform&) = delete;
    SdlTextPlatform& operator=(const SdlTextPlatform&) = delete;

    void startTextInput(const TextInputHints& hints) override;
    void stopTextInput() override;
    void setTextInputRect(const Rect& stageRect) override;
    std::string clipboardText() override;
    void setClipboardText(const std::string& utf8) override;
    bool hasSoftKeyboard() const override;

    // Called by the host after each round of events.
    void poll();

private:
    Rect bottomEdge() const;

    SDL_Window* _window;
    TextInputService& _service;
    bool _active = false;
    bool _keyboardShown = false;
    bool _seenShown = false;
};

}  // namespace rt
