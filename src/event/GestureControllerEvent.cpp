/*
 * Formats the event's type, delta and velocity as one line of text, leaving out view.
 */
#include "src/event/GestureControllerEvent.h"

#include <spdlog/fmt/fmt.h>

namespace frettle {

std::string GestureControllerEvent::toString() const {
    return fmt::format("[ GestureControllerEvent {} delta=({}, {}) velocity=({}, {}) ]", type(),
                       delta.x, delta.y, velocity.x, velocity.y);
}

}  // namespace frettle
