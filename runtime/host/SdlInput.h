#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <SDL.h>

#include "runtime/geom/Geometry.h"
#include "runtime/textinput/TextInputTypes.h"
#include "runtime/time/Timers.h"

namespace rt {

class Stage;
class TextInputService;

// Turns SDL input and window-state events into stage calls: the mouse and the first finger as
// the pointer, two fingers or Ctrl + wheel as a pinch, Escape and the Android back key as the
// platform back key, focus and minimising as deactivate/activate. With a text input service,
// typed text and compositions go to the focused native field, which also hears keys before the
// stage, and presses on a field's view port (with their drags) go to the field. Needs no
// window, so every mapping can be driven with hand-made events.
class SdlInput {
public:
    enum class Action { None, Quit };

    // The stage and timers must outlive this object; its wheel-pinch timer is cancelled with it.
    SdlInput(Stage& stage, Timers& timers);
    ~SdlInput();
    SdlInput(const SdlInput&) = delete;
    SdlInput& operator=(const SdlInput&) = delete;

    // Window size in SDL window coordinates; mouse positions are mapped from it onto the stage.
    void setWindowSize(int width, int height);
    // Where native text fields take their input; nullptr for none. Must outlive its use.
    void setTextInput(TextInputService* service) { _text = service; }

    static KeyMod modifiers(Uint16 sdlMod);
    // SDL's millisecond clock, which stamps its events (a test may give its own).
    void setTicks(std::function<Uint32()> ticks) { _ticks = std::move(ticks); }

    // Quit when the window closes or the back key's default (leave the app) was not prevented.
    Action handle(const SDL_Event& event);

    bool minimized() const { return _minimized; }
    bool pinching() const { return _pinch != PinchSource::None; }

    // A wheel pinch ends this long after its last Ctrl + wheel notch. With nothing pressed, it
    // comes as a touch at the pointer that is held for the pinch (as the first of two fingers
    // would be), so whatever reads pinches after a press hears a wheel pinch too.
    static constexpr std::int64_t WHEEL_PINCH_END_MS = 250;
    // Scale of one wheel notch towards the user's screen (zoom in); the other way divides.
    static constexpr double WHEEL_NOTCH_SCALE = 1.1;
    // An event older than this when read is stamped with the time it is read at.
    static constexpr Uint32 MAX_EVENT_AGE_MS = 1000;

private:
    struct Finger {
        SDL_TouchID touch;
        SDL_FingerID id;
        Point at;  // stage coordinates
    };
    enum class PinchSource { None, Touch, Wheel };

    Point fromWindow(double x, double y) const;
    // When an SDL event happened, on the runtime's monotonic clock (now for a hand-made one).
    std::int64_t eventMicros(Uint32 timestamp) const;
    Point fromTouch(float x, float y) const;
    void mouseButton(const SDL_MouseButtonEvent& e, bool down);
    void mouseMotion(const SDL_MouseMotionEvent& e);
    void mouseWheel(const SDL_MouseWheelEvent& e);
    void fingerDown(const SDL_TouchFingerEvent& e);
    void fingerMotion(const SDL_TouchFingerEvent& e);
    void fingerUp(const SDL_TouchFingerEvent& e);
    Action key(const SDL_KeyboardEvent& e, bool down);
    void editing(const char* text, Sint32 start);
    void window(const SDL_WindowEvent& e);
    void updateActive();
    Finger* findFinger(SDL_TouchID touch, SDL_FingerID id);
    bool inTouchPinch(const Finger& f) const;
    void touchPinchGeometry(Point& centre, double& distance) const;
    void endPinch();

    Stage& _stage;
    Timers& _timers;
    std::function<Uint32()> _ticks = SDL_GetTicks;
    int _windowWidth = 0;
    int _windowHeight = 0;

    bool _mouseDown = false;
    bool _mouseInside = true;

    std::vector<Finger> _fingers;
    bool _hasPrimary = false;
    SDL_TouchID _primaryTouch = 0;
    SDL_FingerID _primaryFinger = 0;

    PinchSource _pinch = PinchSource::None;
    Point _pinchCentre;
    double _pinchDistance = 0;
    SDL_FingerID _pinchFingers[2] = {0, 0};
    SDL_TouchID _pinchTouch = 0;
    ScopedTimer _wheelPinchEnd;
    bool _wheelTouch = false;  // the wheel pinch holds a touch of its own down

    TextInputService* _text = nullptr;
    bool _textMouse = false;   // the mouse button went down on a native field
    bool _textFinger = false;  // a finger went down on a native field
    SDL_TouchID _textTouch = 0;
    SDL_FingerID _textFingerId = 0;

    bool _focused = true;
    bool _minimized = false;
    bool _background = false;
};

}  // namespace rt
