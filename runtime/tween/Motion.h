#pragma once

namespace rt {

// What an animation means to the person watching, so that reduced motion can treat it fitly
// (MotionPreference.h).
enum class Motion {
    // Movement for its own sake: with reduced motion it reaches its end within the frame it
    // would first move, its callbacks run in the order its timeline gives them.
    Decorative,
    // A change of screen: with reduced motion it lasts at most MotionPreference::BRIEF_SECONDS.
    Brief,
    // Its timing carries meaning (how long a message stays readable): never changed.
    Essential,
};

}  // namespace rt
