#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/InputEvents.h"

namespace rt {

class Clip;
class Clock;

// What the pointer looks like.
enum class Cursor { Arrow, Hand, Text };

// The root of the display list. Hosts feed it input and frames; the renderer reads from it what
// changed since the last present.
class Stage : public DisplayContainer {
public:
    static std::shared_ptr<Stage> create(int width, int height);
    ~Stage() override;

    // Size in logical pixels (the screen's coordinate space).
    int stageWidth() const { return _width; }
    int stageHeight() const { return _height; }
    // Device pixels per logical pixel (HiDPI).
    double contentScale() const { return _contentScale; }
    // Sends StageEvents::RESIZE when the size changes.
    void resize(int width, int height, double contentScale = 1.0);
    // Opaque colour behind everything (0xRRGGBB).
    std::uint32_t backgroundColor() const { return _background; }
    void setBackgroundColor(std::uint32_t rgb);
    double frameRate() const { return _frameRate; }
    void setFrameRate(double fps) { _frameRate = fps; }

    // The clock that stamps input a host gives no time for (the runtime's).
    void setClock(const Clock* clock) { _clock = clock; }
    // Pointer input at stage coordinates; `touch` ends hovering at release. `atMicros` is when
    // it happened on the monotonic clock; without it, now.
    void pointerDown(double x, double y, bool touch = false,
                     std::optional<std::int64_t> atMicros = std::nullopt);
    void pointerMove(double x, double y, bool touch = false,
                     std::optional<std::int64_t> atMicros = std::nullopt);
    void pointerUp(double x, double y, bool touch = false,
                   std::optional<std::int64_t> atMicros = std::nullopt);
    // Pointer left the window (hover ends).
    void pointerLeave(std::optional<std::int64_t> atMicros = std::nullopt);
    bool pointerIsDown() const { return _pointerDown; }
    Point pointerPosition() const { return _pointer; }
    // Hand while the pointer hovers an item that asks for it (see useHandCursor), else arrow.
    Cursor cursor() const;
    // Two-finger pinch centred at (x, y); scales relative to the previous pinch event.
    void pinch(GesturePhase phase, double scaleX, double scaleY, double x, double y);
    // Key press with the modifiers held; returns false when a listener prevented the platform
    // default.
    bool keyDown(int keyCode, KeyMod mods = KeyMod::None);
    bool keyUp(int keyCode, KeyMod mods = KeyMod::None);
    // Sees every key before the listeners and every press before it is dispatched (the keyboard
    // focus). Empty members see nothing.
    struct InputFilter {
        std::function<void(KeyEvent&)> key;
        std::function<void()> press;
    };
    void setInputFilter(InputFilter filter) { _inputFilter = std::move(filter); }
    void activate();
    void deactivate();
    bool active() const { return _active; }

    // One frame: advances playing clips, then sends ENTER_FRAME and EXIT_FRAME.
    void runFrame();
    // Whether anything asks for frames (playing clips or frame listeners). Drawing pending
    // changes is separate: see needsRender().
    bool wantsFrames() const;

    // Change tracking for the renderer.
    void noteDirty(DisplayObject* item);
    void addDamage(const Rect& deviceRect);
    bool needsRender() const { return _needsRender; }
    // Takes the items changed since the last call (each once) and the device-pixel damage left
    // by removed items. Read fullRedrawPending() before takeDamage(), which clears it.
    std::vector<std::weak_ptr<DisplayObject>> takeDirtyItems();
    Rect takeDamage();
    void markRendered() { _needsRender = false; }
    // Forces a full redraw next frame.
    void invalidateAll();
    bool fullRedrawPending() const { return _fullRedraw; }

    // Counts changes to what the accessibility tree shows (records, visibility, items added or
    // removed), so a reader rebuilds its view of the tree only when something changed.
    std::uint64_t accessibilityVersion() const { return _accessibilityVersion; }
    void noteAccessibilityChanged() { ++_accessibilityVersion; }

    void registerPlayingClip(Clip* clip);
    void unregisterPlayingClip(Clip* clip);

    Rect contentBounds() const override;
    bool hitTestContent(Point, bool) const override { return true; }

protected:
    Stage(int width, int height);

private:
    DisplayObject* targetAt(double x, double y);
    void updateHover(DisplayObject* target, double x, double y, bool buttonDown);
    void dispatchPointer(const std::string& type, DisplayObject* target, double x, double y,
                         bool touch);
    void stampInput(std::optional<std::int64_t> atMicros);
    PointerEvent pointerEvent(const std::string& type, double x, double y, bool bubbles) const;

    int _width;
    int _height;
    double _contentScale = 1.0;
    double _frameRate = 60.0;
    std::uint32_t _background = 0xF3F1EA;
    bool _active = true;

    const Clock* _clock = nullptr;
    std::int64_t _inputMicros = 0;  // time stamp of the input being dispatched
    bool _pointerDown = false;
    Point _pointer;
    std::weak_ptr<DisplayObject> _pressTarget;
    std::vector<std::weak_ptr<DisplayObject>> _hoverChain;  // target first, then ancestors

    std::vector<std::weak_ptr<DisplayObject>> _dirty;
    Rect _damage;
    bool _needsRender = true;
    bool _fullRedraw = true;
    std::vector<std::weak_ptr<DisplayObject>> _playingClips;
    std::uint64_t _accessibilityVersion = 0;
    InputFilter _inputFilter;
};

using StagePtr = std::shared_ptr<Stage>;

}  // namespace rt
