#pragma once

#include <cstdint>
#include <string>

#include "runtime/event/Event.h"
#include "runtime/event/InputEvents.h"

namespace rt {

// Event types a native text field sends. "keyDown" and "keyUp" carry a KeyEvent; the soft
// keyboard events carry a SoftKeyboardEvent; the others are plain events.
namespace TextInputEvents {
inline const std::string CHANGE = "change";  // every edit by the user, never a programmatic one
inline const std::string FOCUS_IN = "focusIn";
inline const std::string FOCUS_OUT = "focusOut";
inline const std::string KEY_DOWN = "keyDown";
inline const std::string KEY_UP = "keyUp";
inline const std::string SOFT_KEYBOARD_ACTIVATE = "softKeyboardActivate";
inline const std::string SOFT_KEYBOARD_ACTIVATING = "softKeyboardActivating";
inline const std::string SOFT_KEYBOARD_DEACTIVATE = "softKeyboardDeactivate";
}  // namespace TextInputEvents

// Who made the soft keyboard come or go: the user (a hide key, a back press) or the content
// (focus given or taken by the app).
enum class SoftKeyboardTrigger { User, Content };

class SoftKeyboardEvent : public Event {
public:
    SoftKeyboardEvent(std::string type, SoftKeyboardTrigger trigger)
        : Event(std::move(type), false, false), trigger(trigger) {}
    SoftKeyboardTrigger trigger;
};

// Key codes of the editing keys, as the hosts report them (SDL's key codes; printable keys are
// their character). The back key and Enter are in Keys (InputEvents.h).
namespace EditKeys {
inline constexpr int TAB = Keys::TAB;
inline constexpr int DELETE = Keys::DELETE;
inline constexpr int INSERT = 0x40000049;
inline constexpr int HOME = 0x4000004A;
inline constexpr int PAGE_UP = 0x4000004B;
inline constexpr int END = 0x4000004D;
inline constexpr int PAGE_DOWN = 0x4000004E;
inline constexpr int RIGHT = Keys::RIGHT;
inline constexpr int LEFT = Keys::LEFT;
inline constexpr int DOWN = Keys::DOWN;
inline constexpr int UP = Keys::UP;
}  // namespace EditKeys

// Where a press comes from: a mouse drags a selection, a finger scrolls and long-presses.
enum class PointerKind { Mouse, Touch };

// Which letters a soft keyboard offers in capitals (its shift state). A hint, never applied to
// the text.
enum class AutoCapitalize { None, Word, Sentence, All };

// Single-line fields keep their text on one line; multi-line fields wrap and take Enter.
enum class TextInputLines { Single, Multi };

// What a soft keyboard would want to know about the field that asks for text. Hosts without
// such a keyboard may ignore it.
struct TextInputHints {
    AutoCapitalize autoCapitalize = AutoCapitalize::None;
    bool autoCorrect = false;
    bool password = false;
    bool multiline = false;
    std::string softKeyboardType = "default";  // "default", "number", "email", "url", ...
    std::string returnKeyLabel = "default";    // "default", "done", "go", "next", "search"
    std::string locale = "en";
    bool operator==(const TextInputHints&) const = default;
};

}  // namespace rt
