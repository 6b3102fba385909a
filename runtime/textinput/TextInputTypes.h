#pragma once

#include <cstdint>
#include <string>

#include "runtime/event/Event.h"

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
inline constexpr int TAB = 9;
inline constexpr int DELETE = 127;
inline constexpr int INSERT = 0x40000049;
inline constexpr int HOME = 0x4000004A;
inline constexpr int PAGE_UP = 0x4000004B;
inline constexpr int END = 0x4000004D;
inline constexpr int PAGE_DOWN = 0x4000004E;
inline constexpr int RIGHT = 0x4000004F;
inline constexpr int LEFT = 0x40000050;
inline constexpr int DOWN = 0x40000051;
inline constexpr int UP = 0x40000052;
}  // namespace EditKeys

// Modifier keys held with a key or a press.
enum class KeyMod : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
constexpr KeyMod operator|(KeyMod a, KeyMod b) {
    return static_cast<KeyMod>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(KeyMod set, KeyMod flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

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
