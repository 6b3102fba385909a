#include "runtime/host/SdlInput.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/time/Clock.h"
#include "runtime/util/Log.h"

namespace rt {

// Fields read SDL's key codes as the keys' codes.
static_assert(EditKeys::TAB == SDLK_TAB && EditKeys::DELETE == SDLK_DELETE &&
              EditKeys::INSERT == SDLK_INSERT && EditKeys::HOME == SDLK_HOME &&
              EditKeys::END == SDLK_END && EditKeys::PAGE_UP == SDLK_PAGEUP &&
              EditKeys::PAGE_DOWN == SDLK_PAGEDOWN && EditKeys::LEFT == SDLK_LEFT &&
              EditKeys::RIGHT == SDLK_RIGHT && EditKeys::UP == SDLK_UP &&
              EditKeys::DOWN == SDLK_DOWN && Keys::BACKSPACE == SDLK_BACKSPACE &&
              Keys::ENTER == SDLK_RETURN && Keys::SPACE == SDLK_SPACE);

namespace {
// Below this many stage pixels apart two fingers give no usable scale.
constexpr double MIN_PINCH_DISTANCE = 1.0;
}  // namespace

SdlInput::SdlInput(Stage& stage, Timers& timers)
    : _stage(stage), _timers(timers), _windowWidth(stage.stageWidth()),
      _windowHeight(stage.stageHeight()) {}

SdlInput::~SdlInput() = default;

void SdlInput::setWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        log::debug("SdlInput: ignoring window size {}x{}", width, height);
        return;
    }
    _windowWidth = width;
    _windowHeight = height;
}

Point SdlInput::fromWindow(double x, double y) const {
    return {x * _stage.stageWidth() / _windowWidth, y * _stage.stageHeight() / _windowHeight};
}

// SDL stamps events in milliseconds on its own clock; their age maps them onto ours, so moves
// read in one batch per frame keep their real spacing.
std::int64_t SdlInput::eventMicros(Uint32 timestamp) const {
    std::int64_t now = _timers.clock().monotonicMicros();
    if (timestamp == 0) return now;
    Uint32 age = _ticks() - timestamp;
    if (age > MAX_EVENT_AGE_MS) return now;
    return now - static_cast<std::int64_t>(age) * 1000;
}

// Finger positions arrive normalised to the window (0..1).
Point SdlInput::fromTouch(float x, float y) const {
    return {static_cast<double>(x) * _stage.stageWidth(),
            static_cast<double>(y) * _stage.stageHeight()};
}

KeyMod SdlInput::modifiers(Uint16 sdlMod) {
    KeyMod mods = KeyMod::None;
    if (sdlMod & KMOD_SHIFT) mods = mods | KeyMod::Shift;
    if (sdlMod & KMOD_CTRL) mods = mods | KeyMod::Ctrl;
#if defined(__APPLE__)
    if (sdlMod & KMOD_GUI) mods = mods | KeyMod::Ctrl;  // Command does there what Ctrl does here
#endif
    if (sdlMod & KMOD_ALT) mods = mods | KeyMod::Alt;
    return mods;
}

void SdlInput::editing(const char* text, Sint32 start) {
    if (_text) _text->composition(text ? text : "", static_cast<int>(start));
}

SdlInput::Action SdlInput::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_TEXTINPUT:
            if (_text) _text->textInput(event.text.text);
            break;
        case SDL_TEXTEDITING:
            editing(event.edit.text, event.edit.start);
            break;
#if SDL_VERSION_ATLEAST(2, 0, 22)
        case SDL_TEXTEDITING_EXT:
            // Long compositions come in their own allocation, which the receiver frees.
            editing(event.editExt.text, event.editExt.start);
            SDL_free(event.editExt.text);
            break;
#endif
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            return Action::Quit;
        case SDL_MOUSEBUTTONDOWN:
            mouseButton(event.button, true);
            break;
        case SDL_MOUSEBUTTONUP:
            mouseButton(event.button, false);
            break;
        case SDL_MOUSEMOTION:
            mouseMotion(event.motion);
            break;
        case SDL_MOUSEWHEEL:
            mouseWheel(event.wheel);
            break;
        case SDL_FINGERDOWN:
            fingerDown(event.tfinger);
            break;
        case SDL_FINGERMOTION:
            fingerMotion(event.tfinger);
            break;
        case SDL_FINGERUP:
            fingerUp(event.tfinger);
            break;
        case SDL_KEYDOWN:
            return key(event.key, true);
        case SDL_KEYUP:
            return key(event.key, false);
        case SDL_WINDOWEVENT:
            window(event.window);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            _background = true;
            updateActive();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            _background = false;
            updateActive();
            break;
        default:
            break;
    }
    return Action::None;
}

// SDL repeats each touch as a mouse event marked SDL_TOUCH_MOUSEID; the finger events already
// carry it, so those copies are dropped.
void SdlInput::mouseButton(const SDL_MouseButtonEvent& e, bool down) {
    if (e.which == SDL_TOUCH_MOUSEID || e.button != SDL_BUTTON_LEFT) return;
    Point p = fromWindow(e.x, e.y);
    if (down) {
        // A real press takes over from a wheel pinch and the touch it held.
        if (_pinch == PinchSource::Wheel) endPinch();
        if (_text && _text->pointerDown(p, PointerKind::Mouse, modifiers(SDL_GetModState()))) {
            _textMouse = true;
            return;
        }
        _mouseDown = true;
        _stage.pointerDown(p.x, p.y, false, eventMicros(e.timestamp));
        return;
    }
    if (_textMouse) {
        _textMouse = false;
        if (_text) _text->pointerUp(p);
        return;
    }
    if (!_mouseDown) return;  // the press began outside the window
    _mouseDown = false;
    _stage.pointerUp(p.x, p.y, false, eventMicros(e.timestamp));
    // A drag that ended outside the window left it while the button was held.
    if (!_mouseInside) _stage.pointerLeave(eventMicros(e.timestamp));
}

void SdlInput::mouseMotion(const SDL_MouseMotionEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    Point p = fromWindow(e.x, e.y);
    if (_textMouse && _text) {
        _text->pointerMove(p);
        return;
    }
    _stage.pointerMove(p.x, p.y, false, eventMicros(e.timestamp));
}

void SdlInput::mouseWheel(const SDL_MouseWheelEvent& e) {
    if (e.which == SDL_TOUCH_MOUSEID) return;
    double notches = e.preciseY != 0.0f ? e.preciseY : e.y;
    double across = e.preciseX != 0.0f ? e.preciseX : e.x;
    if (e.direction == SDL_MOUSEWHEEL_FLIPPED) {
        notches = -notches;
        across = -across;
    }
#if SDL_VERSION_ATLEAST(2, 26, 0)
    Point at = fromWindow(e.mouseX, e.mouseY);
#else
    int mx = 0, my = 0;
    SDL_GetMouseState(&mx, &my);
    Point at = fromWindow(mx, my);
#endif
    if (!(SDL_GetModState() & KMOD_CTRL)) {
        // Ctrl let go: the zoom is over even if the timer has not run out yet.
        if (_pinch == PinchSource::Wheel) endPinch();
        // A plain wheel over a text field scrolls it (the wheel's "up" is the text's up).
        if (_text && std::isfinite(notches) && std::isfinite(across))
            _text->wheel(at, across, -notches);
        return;
    }
    if (_pinch == PinchSource::Touch) return;
    if (notches == 0.0 || !std::isfinite(notches)) return;
    if (_pinch == PinchSource::None) {
        _pinch = PinchSource::Wheel;
        _pinchCentre = at;
        if (!_mouseDown && !_textMouse && _fingers.empty() && !_stage.pointerIsDown()) {
            _wheelTouch = true;
            _stage.pointerDown(at.x, at.y, true, eventMicros(e.timestamp));
        }
        _stage.pinch(GesturePhase::Begin, 1.0, 1.0, at.x, at.y);
    }
    double scale = std::pow(WHEEL_NOTCH_SCALE, notches);
    _stage.pinch(GesturePhase::Update, scale, scale, _pinchCentre.x, _pinchCentre.y);
    // The wheel has no "fingers lifted"; a pause in the notches ends the gesture.
    _wheelPinchEnd = ScopedTimer(_timers, _timers.setTimeout(WHEEL_PINCH_END_MS, [this] {
        if (_pinch == PinchSource::Wheel) endPinch();
    }));
}

SdlInput::Finger* SdlInput::findFinger(SDL_TouchID touch, SDL_FingerID id) {
    for (auto& f : _fingers)
        if (f.touch == touch && f.id == id) return &f;
    return nullptr;
}

bool SdlInput::inTouchPinch(const Finger& f) const {
    return _pinch == PinchSource::Touch && f.touch == _pinchTouch &&
           (f.id == _pinchFingers[0] || f.id == _pinchFingers[1]);
}

void SdlInput::touchPinchGeometry(Point& centre, double& distance) const {
    const Finger* a = nullptr;
    const Finger* b = nullptr;
    for (const auto& f : _fingers) {
        if (!inTouchPinch(f)) continue;
        if (!a)
            a = &f;
        else
            b = &f;
    }
    if (!a || !b) return;
    centre = {(a->at.x + b->at.x) / 2, (a->at.y + b->at.y) / 2};
    distance = std::hypot(a->at.x - b->at.x, a->at.y - b->at.y);
}

void SdlInput::fingerDown(const SDL_TouchFingerEvent& e) {
    // With SDL_HINT_MOUSE_TOUCH_EVENTS on, the mouse comes back as a finger; it is already a mouse.
    if (e.touchId == SDL_MOUSE_TOUCHID) return;
    Point p = fromTouch(e.x, e.y);
    if (_textFinger && e.touchId == _textTouch && e.fingerId == _textFingerId) return;
    // A lone finger on a text field is the field's (a tap, a scroll, a long press).
    if (_text && !_textFinger && _fingers.empty() && _text->pointerDown(p, PointerKind::Touch)) {
        _textFinger = true;
        _textTouch = e.touchId;
        _textFingerId = e.fingerId;
        return;
    }
    // Fingers take over from a wheel pinch and the touch it held.
    if (_pinch == PinchSource::Wheel) endPinch();
    if (Finger* known = findFinger(e.touchId, e.fingerId)) {
        known->at = p;  // a down we already saw; keep one entry
        return;
    }
    _fingers.push_back({e.touchId, e.fingerId, p});
    if (!_hasPrimary && _fingers.size() == 1) {
        _hasPrimary = true;
        _primaryTouch = e.touchId;
        _primaryFinger = e.fingerId;
        _stage.pointerDown(p.x, p.y, true, eventMicros(e.timestamp));
        return;
    }
    if (_pinch == PinchSource::Touch) return;  // a third finger changes nothing
    // The second finger on the same screen starts a pinch with the first one still down.
    const Finger* other = nullptr;
    for (const auto& f : _fingers)
        if (f.touch == e.touchId && f.id != e.fingerId) other = &f;
    if (!other) return;
    _pinch = PinchSource::Touch;
    _pinchTouch = e.touchId;
    _pinchFingers[0] = other->id;
    _pinchFingers[1] = e.fingerId;
    touchPinchGeometry(_pinchCentre, _pinchDistance);
    _stage.pinch(GesturePhase::Begin, 1.0, 1.0, _pinchCentre.x, _pinchCentre.y);
}

void SdlInput::fingerMotion(const SDL_TouchFingerEvent& e) {
    if (_textFinger && e.touchId == _textTouch && e.fingerId == _textFingerId) {
        if (_text) _text->pointerMove(fromTouch(e.x, e.y));
        return;
    }
    Finger* f = findFinger(e.touchId, e.fingerId);
    if (!f) return;
    f->at = fromTouch(e.x, e.y);
    if (_hasPrimary && e.touchId == _primaryTouch && e.fingerId == _primaryFinger)
        _stage.pointerMove(f->at.x, f->at.y, true, eventMicros(e.timestamp));
    if (!inTouchPinch(*f)) return;
    double previous = _pinchDistance;
    touchPinchGeometry(_pinchCentre, _pinchDistance);
    double scale = previous >= MIN_PINCH_DISTANCE && _pinchDistance >= MIN_PINCH_DISTANCE
                       ? _pinchDistance / previous
                       : 1.0;
    _stage.pinch(GesturePhase::Update, scale, scale, _pinchCentre.x, _pinchCentre.y);
}

void SdlInput::fingerUp(const SDL_TouchFingerEvent& e) {
    if (_textFinger && e.touchId == _textTouch && e.fingerId == _textFingerId) {
        _textFinger = false;
        if (_text) _text->pointerUp(fromTouch(e.x, e.y));
        return;
    }
    Finger* f = findFinger(e.touchId, e.fingerId);
    if (!f) return;
    f->at = fromTouch(e.x, e.y);
    Point p = f->at;
    if (inTouchPinch(*f)) endPinch();
    _fingers.erase(_fingers.begin() + (f - _fingers.data()));
    if (_hasPrimary && e.touchId == _primaryTouch && e.fingerId == _primaryFinger) {
        // The pointer ends with its finger; the fingers still down do not take it over.
        _hasPrimary = false;
        _stage.pointerUp(p.x, p.y, true, eventMicros(e.timestamp));
    }
}

void SdlInput::endPinch() {
    if (_pinch == PinchSource::None) return;
    _pinch = PinchSource::None;
    _wheelPinchEnd.cancel();
    _stage.pinch(GesturePhase::End, 1.0, 1.0, _pinchCentre.x, _pinchCentre.y);
    if (_wheelTouch) {
        _wheelTouch = false;
        _stage.pointerUp(_pinchCentre.x, _pinchCentre.y, true);
    }
}

SdlInput::Action SdlInput::key(const SDL_KeyboardEvent& e, bool down) {
    int code = e.keysym.sym;
    if (e.keysym.scancode == SDL_SCANCODE_ESCAPE || e.keysym.scancode == SDL_SCANCODE_AC_BACK)
        code = Keys::BACK;
    else if (e.keysym.sym == SDLK_KP_ENTER)
        code = Keys::ENTER;
    KeyMod mods = modifiers(e.keysym.mod);
    if (!down) {
        if (_text && _text->keyUp(code, mods)) return Action::None;
        _stage.keyUp(code, mods);
        return Action::None;
    }
    // Holding back must not leave the app and then go on pressing back in whatever is behind.
    if (code == Keys::BACK && e.repeat) return Action::None;
    // A focused text field hears keys first; the ones it keeps (or cancels) stop there.
    if (_text && _text->keyDown(code, mods)) return Action::None;
    bool takeDefault = _stage.keyDown(code, mods);
    return code == Keys::BACK && takeDefault ? Action::Quit : Action::None;
}

void SdlInput::window(const SDL_WindowEvent& e) {
    switch (e.event) {
        case SDL_WINDOWEVENT_ENTER:
            _mouseInside = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            _mouseInside = false;
            // While the button is held SDL keeps the mouse captured; the hover ends at release.
            if (!_mouseDown) _stage.pointerLeave();
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            _focused = false;
            updateActive();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            _focused = true;
            updateActive();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            _minimized = true;
            updateActive();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
            _minimized = false;
            updateActive();
            break;
        default:
            break;
    }
}

void SdlInput::updateActive() {
    bool active = _focused && !_minimized && !_background;
    if (active == _stage.active()) return;
    if (active)
        _stage.activate();
    else
        _stage.deactivate();
}

}  // namespace rt
