#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/Runtime.h"
#include "runtime/display/BitmapData.h"
#include "runtime/render/Renderer.h"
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

    // Input at stage coordinates.
    void press(double x, double y);
    void move(double x, double y);
    void release(double x, double y);
    void tap(double x, double y);  // press and release at one point
    void pinchBegin(double x, double y);
    void pinchUpdate(double scale);  // relative to the previous pinch event
    void pinchEnd();
    bool key(int keyCode);  // returns false when a listener prevented the platform default
    void activate();
    void deactivate();
    void resize(int width, int height);

    // The current frame, rendered (only what changed since the last render is drawn).
    const BitmapData& render();
    bool saveScreenshot(const std::string& path);
    const Renderer& renderer() const { return _renderer; }

private:
    void ensureTarget();
    VirtualClock* _clock;
    std::unique_ptr<Runtime> _runtime;
    Renderer _renderer;
    BitmapDataPtr _target;
    std::int64_t _nextFrameMicros = 0;
    std::uint64_t _frameIndex = 0;
    std::uint64_t _framesRun = 0;
    double _pinchX = 0, _pinchY = 0;
};

}  // namespace rt
