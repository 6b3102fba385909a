#include "runtime/Runtime.h"

#include <algorithm>
#include <stdexcept>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/textinput/TextInputService.h"

namespace rt {

namespace {
Runtime* g_current = nullptr;
}

Runtime::Runtime(std::unique_ptr<Clock> clock, int stageWidth, int stageHeight)
    : _clock(std::move(clock)), _timers(*_clock), _stage(Stage::create(stageWidth, stageHeight)),
      _textInput(std::make_unique<TextInputService>(*_stage, _timers, *_clock)),
      _keyboardFocus(std::make_unique<KeyboardFocus>(*_stage, *_textInput)) {
    _stage->setClock(_clock.get());
}

Runtime::~Runtime() {
    _keyboardFocus->release();
    // Items may outlive the stage in app code; drop the tree first so nothing points back here.
    _stage->removeChildren();
    _stage->removeAllListeners();
    _stage->setClock(nullptr);
    // Native fields still held by app code leave the screen before the timers go.
    _textInput.reset();
    if (g_current == this) g_current = nullptr;
}

Cursor Runtime::pointerCursor() const {
    if (_textInput->fieldUnder(_stage->pointerPosition())) return Cursor::Text;
    return _stage->cursor();
}

Runtime& Runtime::current() {
    if (!g_current) throw std::logic_error("No runtime is current: create a host first");
    return *g_current;
}

bool Runtime::hasCurrent() { return g_current != nullptr; }

void Runtime::makeCurrent() { g_current = this; }

std::uint64_t Runtime::addFrameHook(FrameHook hook) {
    std::uint64_t id = ++_nextHookId;
    _hooks.push_back({id, std::make_shared<FrameHook>(std::move(hook)), true});
    return id;
}

void Runtime::removeFrameHook(std::uint64_t id) {
    _hooks.erase(
        std::remove_if(_hooks.begin(), _hooks.end(), [id](const Hook& h) { return h.id == id; }),
        _hooks.end());
}

void Runtime::runFrame() {
    ++_frameCount;
    _frameRequested = false;
    double now = _clock->monotonicSeconds();
    auto hooks = _hooks;
    for (auto& h : hooks) {
        bool active = (*h.fn)(now);
        for (auto& live : _hooks)
            if (live.id == h.id) live.active = active;
    }
    _stage->runFrame();
    // After the tweens and the frame's listeners, so the ring is where its item ended up.
    _keyboardFocus->afterFrame();
}

bool Runtime::wantsFrames() const {
    if (_frameRequested || _stage->wantsFrames() || _keyboardFocus->wantsFrame()) return true;
    return std::any_of(_hooks.begin(), _hooks.end(), [](const Hook& h) { return h.active; });
}

}  // namespace rt
