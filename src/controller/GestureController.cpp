#include "src/controller/GestureController.h"

#include <algorithm>
#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/display/Stage.h"
#include "runtime/util/Log.h"
#include "src/device/Device.h"

namespace frettle {

namespace {

// Screen height the tap radius scales with: the device's, or the runtime's screen when the
// device metrics are not set up (a tool or a test building one surface on its own).
double screenHeight() {
    if (Device::initialised()) return Device::currentDevice().stageRect().height;
    if (rt::Runtime::hasCurrent()) {
        rt::log::debug("GestureController: device metrics not set up; tap radius from the stage");
        return rt::Runtime::current().stage().stageHeight();
    }
    rt::log::debug("GestureController: no screen; tap radius for a 640-pixel screen");
    return 640;
}

}  // namespace

std::shared_ptr<GestureController> GestureController::create(rt::DisplayContainerPtr view,
                                                             std::optional<Axis> lockToAxis) {
    std::shared_ptr<GestureController> c(new GestureController(std::move(view), lockToAxis));
    c->listenForPresses();
    return c;
}

GestureController::GestureController(rt::DisplayContainerPtr view, std::optional<Axis> lockToAxis)
    : _view(std::move(view)), _lockAxis(lockToAxis) {
    _cancelTapRadius = 10.0 * screenHeight() / 640.0;
}

GestureController::~GestureController() = default;

void GestureController::listenForPresses() {
    if (!_view) {
        rt::log::debug("GestureController: created without a view; it will never drag");
        return;
    }
    if (_view->onStage()) {
        takePresses();
    } else {
        _placed = _view->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event&) {
            _placed.disconnect();
            takePresses();
        });
    }
}

void GestureController::takePresses() {
    _press = _view->connect(rt::PointerEvents::DOWN,
                            [this](rt::Event& e) { onPress(e.as<rt::PointerEvent>()); });
}

std::int64_t GestureController::nowMs() { return rt::Runtime::current().clock().monotonicMs(); }

void GestureController::onPress(const rt::PointerEvent& e) {
    auto keep = shared_from_this();
    if (!_dragging) {
        rt::Stage* stage = _view->stage();
        if (!stage) return;
        _screenMove = stage->connect(rt::PointerEvents::MOVE,
                                     [this](rt::Event& ev) { onMove(ev.as<rt::PointerEvent>()); });
        _screenUp = stage->connect(rt::PointerEvents::UP,
                                   [this](rt::Event& ev) { onRelease(ev.as<rt::PointerEvent>()); });
        // The screen's own roll-out towards nothing: the pointer left the screen.
        _screenLeave = stage->connect(rt::PointerEvents::ROLL_OUT, [this, stage](rt::Event& ev) {
            const auto& p = ev.as<rt::PointerEvent>();
            if (ev.target() == stage && p.relatedObject == nullptr) onRelease(p);
        });
        _dragStart = {e.stageX, e.stageY};
        _dragging = true;
        _delta = {};
        _velocity = {};
        _pressMs = static_cast<double>(e.timeMicros) / 1000.0;
        _samples.clear();
        _samples.push_back({_pressMs, _dragStart});
        send(GestureControllerEvent::START);
        if (!_view) return;  // released by a listener
    }
    _tapStart = nowMs();
    _fireTap = true;
}

void GestureController::onMove(const rt::PointerEvent& e) {
    auto keep = shared_from_this();
    rt::Point position{e.stageX, e.stageY};
    _delta = {position.x - _dragStart.x, position.y - _dragStart.y};
    // A stamp older than the last one (a clock step) counts as the same moment.
    double ms = static_cast<double>(e.timeMicros) / 1000.0;
    if (!_samples.empty()) ms = std::max(ms, _samples.back().ms);
    _samples.push_back({ms, position});
    // Keep one sample at or before the window's start, to interpolate from.
    while (_samples.size() > 2 && _samples[1].ms <= ms - VELOCITY_WINDOW_MS) _samples.pop_front();
    _velocity = velocityAt(ms);
    zeroLockedComponent(_delta);
    send(GestureControllerEvent::MOVE);
}

void GestureController::onRelease(const rt::PointerEvent& e) {
    auto keep = shared_from_this();
    stopListeningToScreen();
    if (_dragging) {
        _dragging = false;
        _velocity = velocityAt(static_cast<double>(e.timeMicros) / 1000.0);
        send(GestureControllerEvent::END);
        if (!_view) return;  // released by a listener
    }
    zeroLockedComponent(_delta);
    if (std::hypot(_delta.x, _delta.y) > _cancelTapRadius)
        _fireTap = false;
    else if (nowMs() - _tapStart > TAP_TIME_MS)
        _fireTap = false;
    if (_fireTap) {
        _fireTap = false;
        send(GestureControllerEvent::TAP);
    }
}

void GestureController::cancelDrag() {
    _dragging = false;
    _fireTap = false;
    stopListeningToScreen();
}

void GestureController::release() {
    _placed.disconnect();
    _press.disconnect();
    stopListeningToScreen();
    removeAllListeners();
    _samples.clear();
    _dragging = false;
    _fireTap = false;
    _view.reset();
}

void GestureController::stopListeningToScreen() {
    _screenMove.disconnect();
    _screenUp.disconnect();
    _screenLeave.disconnect();
}

void GestureController::send(const std::string& type) {
    GestureControllerEvent e(type, _view, _delta, _velocity);
    dispatchEvent(e);
}

// Where the pointer was at `ms`, between the samples around it.
rt::Point GestureController::positionAt(double ms) const {
    if (_samples.empty()) return _dragStart;
    if (ms <= _samples.front().ms) return _samples.front().at;
    for (std::size_t i = 1; i < _samples.size(); ++i) {
        const Sample& a = _samples[i - 1];
        const Sample& b = _samples[i];
        if (ms >= b.ms) continue;
        double f = (ms - a.ms) / (b.ms - a.ms);
        return {a.at.x + (b.at.x - a.at.x) * f, a.at.y + (b.at.y - a.at.y) * f};
    }
    return _samples.back().at;
}

// The displacement over the window that ends at `ms`, per 1/60 s. The window starts no earlier
// than the press, and counts at least one frame, so moves that share one stamp give a finite
// speed instead of an infinite one.
rt::Point GestureController::velocityAt(double ms) const {
    if (_samples.size() < 2) return {};
    double from = std::max(ms - VELOCITY_WINDOW_MS, _pressMs);
    double span = std::max(ms - from, VELOCITY_FRAME_MS);
    rt::Point a = positionAt(from);
    rt::Point b = _samples.back().at;
    double perFrame = VELOCITY_FRAME_MS / span;
    return {(b.x - a.x) * perFrame, (b.y - a.y) * perFrame};
}

void GestureController::zeroLockedComponent(rt::Point& p) const {
    if (_lockAxis == Axis::Y)
        p.x = 0;
    else if (_lockAxis == Axis::X)
        p.y = 0;
}

}  // namespace frettle
