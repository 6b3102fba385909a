#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/time/Timers.h"
#include "runtime/util/Connection.h"
#include "src/core/AppComponent.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/toolkit/ui/textInput/NativeText.h"

namespace frettle {

// The typing side of a page that writes one text down (a worry, an action): its native field,
// the OK button that is enabled exactly while the text is worth keeping, a footer that rides on
// the soft keyboard while the text area stretches down to it once the keyboard stands still,
// editing that stops under a menu or the lock screen and comes back after, the focus given back
// when the field loses it, and, off iOS, leaving when the user puts the keyboard away.
//
// The page makes the field and hands it over (attach); it calls setActive(true) once it is
// displayed and setActive(false) when it leaves.
class TextEntry {
public:
    static constexpr int FOCUS_DELAY_MS = 100;
    // Frames the keyboard must stand still before the text area is fitted to it.
    static constexpr int SOFT_KEYBOARD_WAIT_FRAMES = 3;
    // Frames during which a text selection still counts as recent.
    static constexpr int SELECTION_FRAMES = 5;
    // The field's default action for a keyboard and a screen reader.
    static inline const std::string FOCUS_ACTION = "focus";

    struct Hooks {
        // The screen-space top of the text area, where its view port starts once fitted.
        std::function<double()> textTop;
        // The first change of the text (the page's prompt goes for good).
        std::function<void()> firstChange;
        // The user put the soft keyboard away: the page goes back.
        std::function<void()> leave;
    };

    // `prompt` is what the field's placeholder says: typed exactly, it is not worth keeping.
    TextEntry(DispatcherPtr dispatcher, std::string prompt, rt::DisplayContainerPtr footer,
              std::shared_ptr<Button> okButton, Hooks hooks);
    ~TextEntry();
    TextEntry(const TextEntry&) = delete;
    TextEntry& operator=(const TextEntry&) = delete;

    // Takes the page's field: validates once and listens to its changes, focus and keyboard.
    void attach(NativeTextPtr field);
    const NativeTextPtr& field() const { return _field; }

    // The field's text is neither empty nor the prompt once trimmed.
    bool valid() const;
    std::string trimmedText() const;
    // OK enabled exactly when the text is valid; it keeps taking presses either way.
    void validate();

    // Active: the footer follows the keyboard every frame; editing goes back on after a menu
    // or the lock screen. Turning it on starts editing unless a menu or the lock is up.
    void setActive(bool active);
    bool active() const { return _active; }
    // On: the live field with the focus (the keyboard rises). Off: a still picture of it and the
    // focus on the screen (the keyboard goes).
    void setEditing(bool on);
    bool editing() const { return _editing; }
    // The field takes the keyboard, as after a tap on it; not while the page is inactive or a
    // menu or the lock screen is over it.
    void focusField();

    // What a screen reader's edit does: the characters [start, end) replaced by `text` as the
    // keys would, taking the keyboard as a tap does first; false when the field takes no typing.
    bool editAsTyped(std::size_t start, std::size_t end, const std::string& text);

    bool menuOpen() const { return _menuOpen; }
    bool appLocked() const { return _appLocked; }
    bool appDeactivated() const { return _appDeactivated; }
    bool focusTimerRunning() const { return _focusTimer.pending(); }
    void stopFocusTimer() { _focusTimer.cancel(); }

    int softKeyboardStableCount() const { return _softKeyboardStableCount; }
    bool textViewportValid() const { return _textViewportValid; }
    int selectionActive() const { return _selectionActive; }
    double lastKeyboardY() const { return _lastKeyboardY; }

    // Stops every listener and timer and forgets the field (which the page releases).
    void release();

private:
    void onTextChange();
    void onFocusOut();
    void onFocusTimer();
    void onSoftKeyboardDeactivate(rt::Event& event);
    void onEnterFrame();
    void fitTextViewport();

    DispatcherPtr _dispatcher;
    std::string _prompt;
    rt::DisplayContainerPtr _footer;
    std::shared_ptr<Button> _okButton;
    Hooks _hooks;
    NativeTextPtr _field;
    std::vector<rt::Connection> _fieldListeners;
    std::vector<rt::Connection> _appListeners;
    rt::Connection _frames;
    rt::ScopedTimer _focusTimer;

    bool _active = false;
    bool _editing = false;
    bool _menuOpen = false;
    bool _appLocked = false;
    bool _appDeactivated = false;
    bool _firstChange = true;
    double _lastKeyboardY = std::nan("");
    int _softKeyboardStableCount = SOFT_KEYBOARD_WAIT_FRAMES;
    bool _textViewportValid = false;
    int _selectionActive = 0;
};

}  // namespace frettle
