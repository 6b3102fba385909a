#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "runtime/display/Stage.h"
#include "runtime/time/Clock.h"
#include "runtime/time/Timers.h"

namespace rt {

class KeyboardFocus;
class TextInputService;

// What the app runs on: the stage, the clocks and timers, and the frame loop. A host owns one
// and makes it current; app code reaches it through Runtime::current().
class Runtime {
public:
    Runtime(std::unique_ptr<Clock> clock, int stageWidth, int stageHeight);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    static Runtime& current();
    static bool hasCurrent();
    void makeCurrent();

    Stage& stage() { return *_stage; }
    const StagePtr& stagePtr() { return _stage; }
    Clock& clock() { return *_clock; }
    Timers& timers() { return _timers; }
    // The native text fields on the screen, their focus and the soft keyboard.
    TextInputService& textInput() { return *_textInput; }
    // The Tab ring: which control has the keyboard focus, and the keys that move and press it.
    KeyboardFocus& keyboardFocus() { return *_keyboardFocus; }
    // The pointer's look where it is: a text cursor over a native field, else the stage's.
    Cursor pointerCursor() const;

    // Frame hooks run at the start of every frame with the frame's monotonic time in seconds,
    // before the stage's ENTER_FRAME; a hook returns true while it still needs frames (a tween
    // engine with running tweens). Hooks run in order of registration.
    using FrameHook = std::function<bool(double nowSeconds)>;
    std::uint64_t addFrameHook(FrameHook hook);
    void removeFrameHook(std::uint64_t id);

    // Asks for at least one more frame (a hook that was idle and got new work calls this, so
    // a sleeping host wakes up).
    void requestFrame() { _frameRequested = true; }

    // One frame at the clock's current time: frame hooks, then the stage's frame.
    void runFrame();
    std::uint64_t frameCount() const { return _frameCount; }
    // Whether the next frame has any work: active hooks, playing clips or frame listeners. (A
    // host also draws when stage().needsRender().) An idle app runs no frames and the window
    // host sleeps.
    bool wantsFrames() const;

private:
    std::unique_ptr<Clock> _clock;
    Timers _timers;
    StagePtr _stage;
    std::unique_ptr<TextInputService> _textInput;
    std::unique_ptr<KeyboardFocus> _keyboardFocus;
    struct Hook {
        std::uint64_t id;
        std::shared_ptr<FrameHook> fn;
        bool active = true;
    };
    std::vector<Hook> _hooks;
    std::uint64_t _nextHookId = 0;
    std::uint64_t _frameCount = 0;
    bool _frameRequested = false;
};

}  // namespace rt
