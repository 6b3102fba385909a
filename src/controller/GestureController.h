#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/event/InputEvents.h"
#include "runtime/geom/Geometry.h"
#include "src/event/GestureControllerEvent.h"

namespace frettle {

// A screen axis: of a scrolling list, or of a gesture locked to one direction.
enum class Axis { X, Y };

// Turns the presses, moves and releases of one touch target into drag events (START, MOVE,
// END, TAP of GestureControllerEvent), sent to listeners of the controller itself. Moves and
// releases are heard on the whole screen, so a drag that leaves the target goes on. It moves
// nothing: the owner decides what a drag means.
//
//     auto gestures = GestureController::create(page, Axis::X);
//     _moved = gestures->connect(GestureControllerEvent::MOVE, [this](rt::Event& e) {
//         list->applyDelta(e.as<GestureControllerEvent>().delta);
//     });
//
// The velocity is measured from the pointer's time stamps, in screen pixels per 1/60 s (one frame
// of a 60 Hz touch screen), whatever rate the device reports moves at: the displacement over the
// last VELOCITY_WINDOW_MS up to the event. A pointer that stands still lets it fall to zero
// within that window, so a release after a pause throws nothing.
class GestureController : public rt::EventDispatcher,
                          public std::enable_shared_from_this<GestureController> {
public:
    // The unit of the velocity: one 60 Hz frame, in ms.
    static constexpr double VELOCITY_FRAME_MS = 1000.0 / 60.0;
    // How far back the velocity looks: five frames at 60 Hz.
    static constexpr double VELOCITY_WINDOW_MS = 5 * VELOCITY_FRAME_MS;
    // Longest press, in ms, that still counts as a tap.
    static constexpr std::int64_t TAP_TIME_MS = 500;

    // `lockToAxis` Y reads the gesture along y only (delta.x stays 0); X the other way round.
    // The view starts taking presses once it is on the screen (at once when it already is).
    static std::shared_ptr<GestureController> create(rt::DisplayContainerPtr view,
                                                     std::optional<Axis> lockToAxis = std::nullopt);
    ~GestureController() override;

    // Ends the drag silently: no END and no TAP follow.
    void cancelDrag();
    // Stops listening for good and forgets the view. Sends nothing.
    void release();

    const rt::DisplayContainerPtr& view() const { return _view; }
    bool dragging() const { return _dragging; }
    const rt::Point& dragStart() const { return _dragStart; }
    const rt::Point& delta() const { return _delta; }
    // Screen pixels per 1/60 s, at the last pointer event.
    const rt::Point& velocity() const { return _velocity; }
    std::optional<Axis> lockAxis() const { return _lockAxis; }
    // The largest displacement that still counts as a tap: 10 pixels per 640 of screen height.
    double cancelTapRadius() const { return _cancelTapRadius; }

protected:
    GestureController(rt::DisplayContainerPtr view, std::optional<Axis> lockToAxis);

private:
    void listenForPresses();
    void takePresses();
    void onPress(const rt::PointerEvent& e);
    void onMove(const rt::PointerEvent& e);
    void onRelease(const rt::PointerEvent& e);
    void stopListeningToScreen();
    void send(const std::string& type);
    rt::Point positionAt(double ms) const;
    rt::Point velocityAt(double ms) const;
    void zeroLockedComponent(rt::Point& p) const;
    static std::int64_t nowMs();

    rt::DisplayContainerPtr _view;
    std::optional<Axis> _lockAxis;
    double _cancelTapRadius = 10;
    bool _dragging = false;
    rt::Point _dragStart;
    rt::Point _delta;
    struct Sample {
        double ms;
        rt::Point at;
    };
    std::deque<Sample> _samples;  // the press and the moves, oldest first, cut to the window
    double _pressMs = 0;
    rt::Point _velocity;
    bool _fireTap = false;
    std::int64_t _tapStart = 0;

    rt::Connection _placed;
    rt::Connection _press;
    rt::Connection _screenMove;
    rt::Connection _screenUp;
    rt::Connection _screenLeave;
};

using GestureControllerPtr = std::shared_ptr<GestureController>;

}  // namespace frettle
