#include "src/controller/GestureController.h"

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
        _screenUp = stage->connect(rt::PointerEvents::UP, [this](rt::Event&) { onRelease(); });
        // The screen's own roll-out towards nothing: the pointer left the screen.
        _screenLeave = stage->connect(rt::PointerEvents::ROLL_OUT, [this, stage](rt::Event& ev) {
            const auto& p = ev.as<rt::PointerEvent>();
            if (ev.target() == stage && p.relatedObject == nullptr) onRelease();
        });
        _dragStart = {e.stageX, e.stageY};
        _lastMouse = _dragStart;
        _dragging = true;
        _delta = {};
        _velocity = {};
        _velocityHistory.clear();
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
    _velocityHistory.push_front({position.x - _lastMouse.x, position.y - _lastMouse.y});
    if (_velocityHistory.size() > VELOCITY_HISTORY) _velocityHistory.resize(VELOCITY_HISTORY);
    _velocity = meanVelocity();
    zeroLockedComponent(_delta);
    send(GestureControllerEvent::MOVE);
    _lastMouse = position;
}

void GestureController::onRelease() {
    auto keep = shared_from_this();
    stopListeningToScreen();
    if (_dragging) {
        _dragging = false;
        _velocity = meanVelocity();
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
    _velocityHistory.clear();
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

rt::Point GestureController::meanVelocity() const {
    if (_velocityHistory.empty()) return {};
    rt::Point sum;
    for (const auto& v : _velocityHistory) {
        sum.x += v.x;
        sum.y += v.y;
    }
    double n = static_cast<double>(_velocityHistory.size());
    return {sum.x / n, sum.y / n};
}

void GestureController::zeroLockedComponent(rt::Point& p) const {
    if (_lockAxis == Axis::Y)
        p.x = 0;
    else if (_lockAxis == Axis::X)
        p.y = 0;
}

}  // namespace frettle
