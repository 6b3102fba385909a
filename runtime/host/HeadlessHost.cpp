#include "runtime/host/HeadlessHost.h"

#include <cmath>
#include <limits>

namespace rt {

HeadlessHost::HeadlessHost(int width, int height, double contentScale) {
    auto clock = std::make_unique<VirtualClock>();
    _clock = clock.get();
    _runtime = std::make_unique<Runtime>(std::move(clock), width, height);
    _runtime->makeCurrent();
    if (contentScale != 1.0) _runtime->stage().resize(width, height, contentScale);
    _nextFrameMicros = std::llround(1e6 / _runtime->stage().frameRate());
}

HeadlessHost::~HeadlessHost() = default;

namespace {
std::int64_t frameTime(std::uint64_t index, double fps) {
    return std::llround(static_cast<double>(index) * 1e6 / fps);
}
}  // namespace

void HeadlessHost::advance(double ms) {
    const double fps = _runtime->stage().frameRate();
    const std::int64_t end = _clock->monotonicMicros() + std::llround(ms * 1000.0);
    constexpr std::int64_t never = std::numeric_limits<std::int64_t>::max();
    while (true) {
        std::int64_t now = _clock->monotonicMicros();
        std::int64_t timer = _runtime->timers().nextDueMicros();
        if (timer >= 0 && timer < now) timer = now;
        std::int64_t frame = never;
        if (_runtime->wantsFrames()) {
            if (_nextFrameMicros < now) {
                // Idle time was skipped: rejoin the frame grid at the next slot.
                _frameIndex = static_cast<std::uint64_t>(std::ceil(double(now) * fps / 1e6));
                _nextFrameMicros = frameTime(_frameIndex, fps);
                if (_nextFrameMicros < now) _nextFrameMicros = frameTime(++_frameIndex, fps);
            }
            frame = _nextFrameMicros;
        }
        std::int64_t next = std::min(timer < 0 ? never : timer, frame);
        if (next > end) break;
        _clock->setMonotonicMicros(next);
        if (timer >= 0 && timer <= frame) {
            _runtime->timers().runNext(next);
        } else {
            _runtime->runFrame();
            ++_framesRun;
            _frameIndex = static_cast<std::uint64_t>(std::llround(double(next) * fps / 1e6)) + 1;
            _nextFrameMicros = frameTime(_frameIndex, fps);
        }
    }
    _clock->setMonotonicMicros(end);
}

void HeadlessHost::frame() {
    _runtime->runFrame();
    ++_framesRun;
}

void HeadlessHost::press(double x, double y) { stage().pointerDown(x, y, true); }
void HeadlessHost::move(double x, double y) { stage().pointerMove(x, y, true); }
void HeadlessHost::release(double x, double y) { stage().pointerUp(x, y, true); }

void HeadlessHost::tap(double x, double y) {
    press(x, y);
    release(x, y);
}

void HeadlessHost::pinchBegin(double x, double y) {
    _pinchX = x;
    _pinchY = y;
    stage().pinch(GesturePhase::Begin, 1, 1, x, y);
}

void HeadlessHost::pinchUpdate(double scale) {
    stage().pinch(GesturePhase::Update, scale, scale, _pinchX, _pinchY);
}

void HeadlessHost::pinchEnd() { stage().pinch(GesturePhase::End, 1, 1, _pinchX, _pinchY); }

bool HeadlessHost::key(int keyCode) {
    bool allowed = stage().keyDown(keyCode);
    stage().keyUp(keyCode);
    return allowed;
}

void HeadlessHost::activate() { stage().activate(); }
void HeadlessHost::deactivate() { stage().deactivate(); }

void HeadlessHost::resize(int width, int height) {
    stage().resize(width, height, stage().contentScale());
}

void HeadlessHost::ensureTarget() {
    int w = static_cast<int>(std::lround(stage().stageWidth() * stage().contentScale()));
    int h = static_cast<int>(std::lround(stage().stageHeight() * stage().contentScale()));
    if (!_target || _target->width() != w || _target->height() != h) {
        _target = BitmapData::create(w, h, 0xFF000000u | stage().backgroundColor());
        stage().invalidateAll();
    }
}

const BitmapData& HeadlessHost::render() {
    ensureTarget();
    _renderer.render(stage(), *_target);
    return *_target;
}

bool HeadlessHost::saveScreenshot(const std::string& path) { return render().savePng(path); }

}  // namespace rt
