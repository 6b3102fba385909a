#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "runtime/textinput/ITextInputPlatform.h"
#include "runtime/time/Timers.h"

namespace rt {

class TextInputService;

// A text input platform without a window, for the headless host and tests: an in-memory
// clipboard, a record of what text input was asked for, and optionally a simulated phone
// keyboard that rises over a set time when text input starts, can change its height (a
// suggestion bar appearing), goes down when input stops and can be dismissed by the "user".
class ScriptedTextPlatform : public ITextInputPlatform {
public:
    explicit ScriptedTextPlatform(TextInputService& service);
    ~ScriptedTextPlatform() override;
    ScriptedTextPlatform(const ScriptedTextPlatform&) = delete;
    ScriptedTextPlatform& operator=(const ScriptedTextPlatform&) = delete;

    void startTextInput(const TextInputHints& hints) override;
    void stopTextInput() override;
    void setTextInputRect(const Rect& stageRect) override { _inputRect = stageRect; }
    std::string clipboardText() override { return _clipboard; }
    void setClipboardText(const std::string& utf8) override { _clipboard = utf8; }
    bool hasSoftKeyboard() const override { return _keyboard.has_value(); }

    bool textInputActive() const { return _active; }
    const TextInputHints& hints() const { return _hints; }
    const Rect& textInputRect() const { return _inputRect; }

    struct SoftKeyboard {
        double height = 260;        // stage pixels
        std::int64_t riseMs = 250;  // 0: up at once
    };
    // nullopt: a hardware keyboard only (the default).
    void simulateSoftKeyboard(std::optional<SoftKeyboard> keyboard);
    // The keyboard, while up, changes its height at once.
    void setSoftKeyboardHeight(double height);
    // The keyboard covers exactly this rectangle (stage coordinates) while it is up; a
    // keyboard is simulated from now on if none was.
    void setSoftKeyboardRect(const Rect& rect);
    // The user hides the keyboard.
    void dismissSoftKeyboard();

    static constexpr std::int64_t STEP_MS = 16;

private:
    void step();
    Rect rectFor(double height) const;

    TextInputService& _service;
    std::string _clipboard;
    bool _active = false;
    TextInputHints _hints;
    Rect _inputRect;
    std::optional<SoftKeyboard> _keyboard;
    std::optional<Rect> _fixedRect;
    enum class State { Down, Rising, Up } _state = State::Down;
    std::int64_t _riseStartMs = 0;
    ScopedTimer _riseTimer;
};

}  // namespace rt
