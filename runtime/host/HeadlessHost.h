#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Runtime.h"
#include "runtime/display/BitmapData.h"
#include "runtime/opener/RecordingAddressOpener.h"
#include "runtime/render/Renderer.h"
#include "runtime/textinput/ScriptedTextPlatform.h"
#include "runtime/textinput/TextInputTypes.h"
#include "runtime/time/Clock.h"

namespace rt {

// A host without a window: a virtual clock that tests move, scripted input, and rendering of the
// current frame into memory or a PNG. Frames run at the stage's frame rate on the virtual clock.
class HeadlessHost {
public:
    explicit HeadlessHost(int width = 375, int height = 667, double contentScale = 1.0);
    ~HeadlessHost();

    Runtime& runtime() { return *_runtime; }
    Stage& stage() { return _runtime->stage(); }
    VirtualClock& clock() { return *_clock; }

    // Moves time forward by `ms`, running every timer and frame in time order (a frame due at
    // the same moment as a timer runs after it). Frames run on the frame-rate grid while the
    // runtime wants them; an idle stretch jumps straight to the next timer, so an hour of idle
    // app time costs next to nothing. Drawing happens only in render().
    void advance(double ms);
    // Runs one frame now without moving the clock.
    void frame();
    std::uint64_t framesRun() const { return _framesRun; }
    // Before each frame and after each timer the current storage's writers are waited for and
    // their outcome told (on unless turned off: a benchmark timing the writer itself).
    void setSettleWrites(bool on) { _settleWrites = on; }

    // Input at stage coordinates. A press on a native text field's view port goes to the field.
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    void tap(double x, double y);  // press and release at one point
    void pinchBegin(double x, double y);
    void pinchUpdate(double scale);  // relative to the previous pinch event
    void pinchEnd();
    // A key press and release; a focused native field hears it first and may keep it from the
    // stage. Returns false when a listener prevented the platform default or a field kept it.
    bool key(int keyCode, KeyMod mods = KeyMod::None);
    // A mouse (not a finger): a drag selects text, presses close in time count as multi-clicks.
    void mouseDown(double x, double y, KeyMod mods = KeyMod::None);
    void mouseMove(double x, double y);
    void mouseUp(double x, double y);
    void mouseClick(double x, double y, KeyMod mods = KeyMod::None);
    // Wheel notches over a native field scroll it (positive dy: down).
    bool wheel(double x, double y, double dy);
    void activate();
    void deactivate();
    void resize(int width, int height);

    // Text input, as a keyboard and an input method deliver it to the focused native field.
    // typeText sends one text input per character; false when no field has the focus (nor is one
    // awaited: TextInputService::holdTypingForNextField).
    bool typeText(const std::string& utf8);
    bool compose(const std::string& composition, int cursorChars);
    bool commitComposition(const std::string& utf8);
    // Selects (or, with anchor == active, places the caret) in the focused field, in characters.
    bool select(std::size_t anchorIndex, std::size_t activeIndex);
    // The in-memory clipboard behind copy, cut and paste.
    std::string clipboardText();
    void setClipboardText(const std::string& utf8);
    // The keyboard: a hardware one by default (the keyboard's top is the screen's bottom). A
    // simulated phone keyboard rises when a field takes the focus and goes down when it loses
    // it; its height may change while it is up, and the "user" may dismiss it.
    void simulateSoftKeyboard(double height, std::int64_t riseMs = 250);
    void useHardwareKeyboard();
    void setSoftKeyboardHeight(double height);
    // Any rectangle the keyboard should report while up (a floating or split keyboard).
    void setSoftKeyboardRect(const Rect& rect);
    void dismissSoftKeyboard();
    Rect softKeyboardRect();
    ScriptedTextPlatform& textPlatform() { return *_textPlatform; }

    // The current frame, rendered (only what changed since the last render is drawn).
    const BitmapData& render();
    bool saveScreenshot(const std::string& path);
    const Renderer& renderer() const { return _renderer; }

    // The addresses the app opened (web links, "tel:" calls), installed as the process's opener
    // while this host lives.
    RecordingAddressOpener& addresses() { return *_addresses; }

private:
    void ensureTarget();
    void settleWrites();
    VirtualClock* _clock;
    std::unique_ptr<Runtime> _runtime;
    std::unique_ptr<ScriptedTextPlatform> _textPlatform;
    std::shared_ptr<RecordingAddressOpener> _addresses;
    Renderer _renderer;
    BitmapDataPtr _target;
    std::int64_t _nextFrameMicros = 0;
    std::uint64_t _frameIndex = 0;
    std::uint64_t _framesRun = 0;
    double _pinchX = 0, _pinchY = 0;
    bool _settleWrites = true;
};

}  // namespace rt
