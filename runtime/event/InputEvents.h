#pragma once

#include <cstdint>
#include <string>

#include "runtime/event/Event.h"

namespace rt {

namespace PointerEvents {
inline const std::string DOWN = "mouseDown";
inline const std::string UP = "mouseUp";
inline const std::string CLICK = "click";
inline const std::string MOVE = "mouseMove";
inline const std::string OVER = "mouseOver";      // bubbles
inline const std::string OUT = "mouseOut";        // bubbles
inline const std::string ROLL_OVER = "rollOver";  // each item the pointer enters, no bubbling
inline const std::string ROLL_OUT = "rollOut";    // each item the pointer leaves, no bubbling
inline const std::string RELEASE_OUTSIDE = "releaseOutside";
}  // namespace PointerEvents

// A pointer (mouse or primary touch) event. Coordinates are global (stage) and local to the
// item whose listener runs (computed on demand). `timeMicros` is when the input happened, on the
// runtime's monotonic clock: a host that reads its events late still reports their real spacing.
class PointerEvent : public Event {
public:
    PointerEvent(std::string type, double stageX, double stageY, bool bubbles)
        : Event(std::move(type), bubbles, false), stageX(stageX), stageY(stageY) {}
    double stageX;
    double stageY;
    std::int64_t timeMicros = 0;
    bool buttonDown = false;
    bool isTouch = false;
    class DisplayObject* relatedObject = nullptr;
};

enum class GesturePhase { Begin, Update, End };

namespace GestureEvents {
inline const std::string ZOOM = "gestureZoom";
}

// A two-finger pinch: scale factors relative to the previous pinch event.
class PinchEvent : public Event {
public:
    PinchEvent(GesturePhase phase, double scaleX, double scaleY, double stageX, double stageY)
        : Event(GestureEvents::ZOOM, true, false), phase(phase), scaleX(scaleX), scaleY(scaleY),
          stageX(stageX), stageY(stageY) {}
    GesturePhase phase;
    double scaleX;
    double scaleY;
    double stageX;
    double stageY;
};

namespace KeyEvents {
inline const std::string KEY_DOWN = "keyDown";
inline const std::string KEY_UP = "keyUp";
}  // namespace KeyEvents

// Key codes as the hosts report them (SDL's key codes; printable keys are their character).
namespace Keys {
inline constexpr int BACK = 16777238;  // the platform back key
inline constexpr int ENTER = 13;
inline constexpr int ESCAPE = 27;
inline constexpr int BACKSPACE = 8;
inline constexpr int TAB = 9;
inline constexpr int SPACE = 32;
inline constexpr int DELETE = 127;
inline constexpr int RIGHT = 0x4000004F;
inline constexpr int LEFT = 0x40000050;
inline constexpr int DOWN = 0x40000051;
inline constexpr int UP = 0x40000052;
}  // namespace Keys

// Modifier keys held with a key or a press.
enum class KeyMod : unsigned { None = 0, Shift = 1, Ctrl = 2, Alt = 4 };
constexpr KeyMod operator|(KeyMod a, KeyMod b) {
    return static_cast<KeyMod>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool has(KeyMod set, KeyMod flag) {
    return (static_cast<unsigned>(set) & static_cast<unsigned>(flag)) != 0;
}

class KeyEvent : public Event {
public:
    KeyEvent(std::string type, int keyCode, KeyMod mods = KeyMod::None)
        : Event(std::move(type), true, true), keyCode(keyCode), ctrl(has(mods, KeyMod::Ctrl)),
          shift(has(mods, KeyMod::Shift)), alt(has(mods, KeyMod::Alt)) {}
    int keyCode;
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    // The keyboard focus acted on this key (moved the ring, pressed the focused control): a
    // listener that would act on the same key skips it.
    bool takenByFocus = false;
};

namespace StageEvents {
inline const std::string ENTER_FRAME = "enterFrame";
inline const std::string EXIT_FRAME = "exitFrame";
inline const std::string RESIZE = "resize";
inline const std::string ACTIVATE = "activate";
inline const std::string DEACTIVATE = "deactivate";
// The pointer left the screen (a mouse leaving the window).
inline const std::string MOUSE_LEAVE = "mouseLeave";
}  // namespace StageEvents

}  // namespace rt
