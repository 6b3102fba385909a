/*
 * Drives a Runtime without a window, on a virtual clock that stands still until advance() moves
 * it. Pointer and key input is offered to the text input service first and reaches the stage only
 * if the service does not take it. Timers and frames run inside advance(), or a single frame
 * inside frame(), while drawing waits for render(). The text platform and address opener are set
 * up in the constructor and detached in the destructor.
 */
#include "runtime/host/HeadlessHost.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/opener/AddressOpener.h"
#include "runtime/store/Storage.h"
#include "runtime/textinput/NativeTextField.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/util/Log.h"

namespace rt {

HeadlessHost::HeadlessHost(int width, int height, double contentScale) {
    auto clock = std::make_unique<VirtualClock>();
    // The runtime takes ownership of the clock on the next line; this raw pointer stays good for
    // as long as _runtime lives.
    _clock = clock.get();
    _runtime = std::make_unique<Runtime>(std::move(clock), width, height);
    _runtime->makeCurrent();
    _textPlatform = std::make_unique<ScriptedTextPlatform>(_runtime->textInput());
    _runtime->textInput().setPlatform(_textPlatform.get());
    _renderer.setOverlay(&_runtime->textInput());
    if (contentScale != 1.0) _runtime->stage().resize(width, height, contentScale);
    // The first frame is due one interval after zero, at 60 fps at 16667 microseconds.
    _nextFrameMicros = std::llround(1e6 / _runtime->stage().frameRate());
    // Links and calls go nowhere but into this host's record.
    _addresses = std::make_shared<RecordingAddressOpener>();
    AddressOpener::install(_addresses);
}

HeadlessHost::~HeadlessHost() {
    // Another opener may have been installed since; only this host's own is taken down.
    if (AddressOpener::current() == _addresses) AddressOpener::reset();
    // _textPlatform is declared after _runtime and so is destroyed before it; the service must let
    // go of it first.
    _runtime->textInput().setPlatform(nullptr);
}

namespace {
// Computed from the index rather than by adding up rounded intervals, so that errors do not pile
// up: at 60 fps frame 3 falls on 50000, while three steps of 16667 would give 50001.
std::int64_t frameTime(std::uint64_t index, double fps) {
    return std::llround(static_cast<double>(index) * 1e6 / fps);
}
}  // namespace

// Each turn picks the earlier of the next timer and the next frame, sets the clock to it and runs
// just that one. Both are looked up again every turn, because a callback may add timers or change
// whether frames are wanted. The frame rate is read once, so a change made during the call takes
// effect in the next one.
void HeadlessHost::advance(double ms) {
    const double fps = _runtime->stage().frameRate();
    const std::int64_t end = _clock->monotonicMicros() + std::llround(ms * 1000.0);
    constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    while (true) {
        std::int64_t now = _clock->monotonicMicros();
        std::int64_t timer = _runtime->timers().nextDueMicros();
        // An overdue timer counts as due now, so the clock is not set back.
        if (timer >= 0 && timer < now) timer = now;
        std::int64_t frame = never;
        if (_runtime->wantsFrames()) {
            if (_nextFrameMicros < now) {
                // Idle time was skipped: rejoin the frame grid at the next slot.
                _frameIndex = static_cast<std::uint64_t>(std::ceil(double(now) * fps / 1e6));
                _nextFrameMicros = frameTime(_frameIndex, fps);
                // Should rounding put that slot before now, the one after it is taken.
                if (_nextFrameMicros < now) _nextFrameMicros = frameTime(++_frameIndex, fps);
            }
            frame = _nextFrameMicros;
        }
        std::int64_t next = std::min(timer < 0 ? never : timer, frame);
        // Work due exactly at the end still runs. With no timer and no frame wanted, next is the
        // largest value and the loop stops here.
        if (next > end) break;
        _clock->setMonotonicMicros(next);
        if (timer >= 0 && timer <= frame) {
            _runtime->timers().runNext(next);
            settleWrites();
        } else {
            settleWrites();
            _runtime->runFrame();
            ++_framesRun;
            // The index comes from the time just run, as the first frame is scheduled without
            // setting it: 16667 at 60 fps rounds to 1, so frame 2 follows at 33333.
            _frameIndex = static_cast<std::uint64_t>(std::llround(double(next) * fps / 1e6)) + 1;
            _nextFrameMicros = frameTime(_frameIndex, fps);
        }
    }
    _clock->setMonotonicMicros(end);
    settleWrites();
}

void HeadlessHost::settleWrites() {
    // In virtual time a commit takes no time: what a step wrote is stored, and heard of, before
    // the next step, so that a run goes the same way every time.
    if (_settleWrites) Storage::settleCurrent();
}

// Leaves the frame grid as it is, so this frame comes on top of those advance() will run.
void HeadlessHost::frame() {
    settleWrites();
    _runtime->runFrame();
    ++_framesRun;
}

void HeadlessHost::press(double x, double y) {
    if (_runtime->textInput().pointerDown({x, y}, PointerKind::Touch)) return;
    stage().pointerDown(x, y, true);
}

void HeadlessHost::move(double x, double y) {
    if (_runtime->textInput().pointerMove({x, y})) return;
    stage().pointerMove(x, y, true);
}

void HeadlessHost::release(double x, double y) {
    if (_runtime->textInput().pointerUp({x, y})) return;
    stage().pointerUp(x, y, true);
}

void HeadlessHost::mouseDown(double x, double y, KeyMod mods) {
    if (_runtime->textInput().pointerDown({x, y}, PointerKind::Mouse, mods)) return;
    stage().pointerDown(x, y, false);
}

void HeadlessHost::mouseMove(double x, double y) {
    if (_runtime->textInput().pointerMove({x, y})) return;
    stage().pointerMove(x, y, false);
}

void HeadlessHost::mouseUp(double x, double y) {
    if (_runtime->textInput().pointerUp({x, y})) return;
    stage().pointerUp(x, y, false);
}

// No time passes between the two halves, nor between two calls; move the clock in between when
// clicks must not count as a multi-click.
void HeadlessHost::mouseClick(double x, double y, KeyMod mods) {
    mouseDown(x, y, mods);
    mouseUp(x, y);
}

// Goes to the text input service alone; the stage does not hear of a wheel turn that no field
// used.
bool HeadlessHost::wheel(double x, double y, double dy) {
    return _runtime->textInput().wheel({x, y}, 0, dy);
}

void HeadlessHost::tap(double x, double y) {
    press(x, y);
    release(x, y);
}

void HeadlessHost::pinchBegin(double x, double y) {
    // Kept because the update and end calls bring no position of their own.
    _pinchX = x;
    _pinchY = y;
    stage().pinch(GesturePhase::Begin, 1, 1, x, y);
}

void HeadlessHost::pinchUpdate(double scale) {
    stage().pinch(GesturePhase::Update, scale, scale, _pinchX, _pinchY);
}

void HeadlessHost::pinchEnd() { stage().pinch(GesturePhase::End, 1, 1, _pinchX, _pinchY); }

bool HeadlessHost::key(int keyCode, KeyMod mods) {
    TextInputService& text = _runtime->textInput();
    // A key the field keeps is the app's: the platform takes no default action for it.
    bool allowed = !text.keyDown(keyCode, mods) && stage().keyDown(keyCode, mods);
    if (!text.keyUp(keyCode, mods)) stage().keyUp(keyCode, mods);
    return allowed;
}

bool HeadlessHost::typeText(const std::string& utf8) {
    TextInputService& text = _runtime->textInput();
    if (!text.focusedField() && !text.holdingTyping()) {
        log::debug("HeadlessHost: typing '{}' with no text field in focus", utf8);
        return false;
    }
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    while (p < end) {
        // One character at a time, as keys deliver it; a bad byte goes on its own.
        std::size_t n = 1;
        // The lead byte gives the length of a UTF-8 sequence: 0xC3 starts two bytes, 0xE2 three.
        // ASCII and stray continuation bytes stay at one.
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0xF0)
            n = 4;
        else if (c >= 0xE0)
            n = 3;
        else if (c >= 0xC0)
            n = 2;
        // A sequence cut off by the end of the text is sent as far as it goes, so the read stays
        // inside the string.
        n = std::min<std::size_t>(n, static_cast<std::size_t>(end - p));
        if (*p == '\n') {
            // A line break is a full key press, so the stage hears Enter as well if the field does
            // not keep it.
            key(Keys::ENTER);
        } else {
            text.textInput(std::string(p, n));
        }
        p += n;
    }
    return true;
}

bool HeadlessHost::compose(const std::string& composition, int cursorChars) {
    return _runtime->textInput().composition(composition, cursorChars);
}

// Hands over the whole string in one call, where typeText() splits it by character.
bool HeadlessHost::commitComposition(const std::string& utf8) {
    return _runtime->textInput().textInput(utf8);
}

bool HeadlessHost::select(std::size_t anchorIndex, std::size_t activeIndex) {
    auto field = _runtime->textInput().focusedField();
    if (!field) return false;
    field->selectRange(anchorIndex, activeIndex);
    return true;
}

std::string HeadlessHost::clipboardText() { return _textPlatform->clipboardText(); }

void HeadlessHost::setClipboardText(const std::string& utf8) {
    _textPlatform->setClipboardText(utf8);
}

void HeadlessHost::simulateSoftKeyboard(double height, std::int64_t riseMs) {
    _textPlatform->simulateSoftKeyboard(ScriptedTextPlatform::SoftKeyboard{height, riseMs});
}

void HeadlessHost::useHardwareKeyboard() { _textPlatform->simulateSoftKeyboard(std::nullopt); }

void HeadlessHost::setSoftKeyboardHeight(double height) {
    _textPlatform->setSoftKeyboardHeight(height);
}

void HeadlessHost::setSoftKeyboardRect(const Rect& rect) {
    _textPlatform->setSoftKeyboardRect(rect);
}

void HeadlessHost::dismissSoftKeyboard() { _textPlatform->dismissSoftKeyboard(); }

Rect HeadlessHost::softKeyboardRect() { return _runtime->textInput().softKeyboardRect(); }

void HeadlessHost::activate() { stage().activate(); }
void HeadlessHost::deactivate() { stage().deactivate(); }

void HeadlessHost::resize(int width, int height) {
    stage().resize(width, height, stage().contentScale());
}

void HeadlessHost::ensureTarget() {
    // The target is in device pixels: a 375x667 stage at scale 2 needs 750x1334.
    int w = static_cast<int>(std::lround(stage().stageWidth() * stage().contentScale()));
    int h = static_cast<int>(std::lround(stage().stageHeight() * stage().contentScale()));
    if (!_target || _target->width() != w || _target->height() != h) {
        _target = BitmapData::create(w, h, 0xFF000000u | stage().backgroundColor());
        // A new bitmap holds only the opaque background, and render() draws just what changed, so
        // everything must be marked for drawing.
        stage().invalidateAll();
    }
}

// The result is the host's own bitmap: later renders draw into it, and one after a size change
// replaces it, so copy what must last.
const BitmapData& HeadlessHost::render() {
    ensureTarget();
    _renderer.render(stage(), *_target);
    return *_target;
}

bool HeadlessHost::saveScreenshot(const std::string& path) { return render().savePng(path); }

}  // namespace rt
