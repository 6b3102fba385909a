#pragma once

#include <optional>

#include "runtime/signal/Signal.h"
#include "runtime/tween/Motion.h"

namespace rt {

// Whether animations are cut short for people whom movement on the screen makes unwell: the
// user's own choice once they made one, else the desktop's switch where it can be read. One per
// process; the window host sets the desktop's value, tests set what they need and reset().
class MotionPreference {
public:
    // How long a Brief animation lasts at most with reduced motion.
    static constexpr double BRIEF_SECONDS = 0.15;

    static bool reduced();
    // The desktop's wish for less motion; nullopt when it cannot be read.
    static std::optional<bool> desktopReduced();
    static void setDesktopReduced(std::optional<bool> reduce);
    // The user's own choice; nullopt follows the desktop.
    static std::optional<bool> userReduced();
    static void setUserReduced(std::optional<bool> reduce);
    // Neither the desktop's value nor the user's.
    static void reset();

    // Told whenever reduced() changes.
    static Signal<bool>& changed();
};

}  // namespace rt
