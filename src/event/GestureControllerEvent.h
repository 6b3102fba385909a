#pragma once

#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/Event.h"
#include "runtime/geom/Geometry.h"

namespace frettle {

// What a GestureController sends to its own listeners. `delta` is the displacement from the
// press point (the locked component zeroed); `velocity` is the pointer's speed over the last
// 5/60 s up to the event, from its time stamps, in screen pixels per 1/60 s (so thresholds keep
// their meaning at any rate of moves; zero once the pointer has stood still that long).
class GestureControllerEvent : public rt::Event {
public:
    static inline const std::string START = "DragEvent.START";
    static inline const std::string MOVE = "DragEvent.MOVE";
    static inline const std::string END = "DragEvent.END";
    static inline const std::string TAP = "DragEvent.TAP";

    GestureControllerEvent(std::string type, rt::DisplayContainerPtr view, rt::Point delta,
                           rt::Point velocity)
        : rt::Event(std::move(type)), view(std::move(view)), delta(delta), velocity(velocity) {}

    // "[ GestureControllerEvent DragEvent.MOVE delta=(x, y) velocity=(x, y) ]".
    std::string toString() const;

    rt::DisplayContainerPtr view;  // the controller's touch target
    rt::Point delta;
    rt::Point velocity;
};

}  // namespace frettle
