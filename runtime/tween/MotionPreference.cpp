/*
 * Keeps two optional wishes for reduced motion in one process-wide state and tells listeners when
 * the answer they combine to changes. The setters and reset() write through
 * changeMotionPreference(), which compares the effective value before and after the write.
 */
#include "runtime/tween/MotionPreference.h"

namespace rt {

namespace {

struct MotionPreferenceState {
    std::optional<bool> desktop;
    std::optional<bool> user;
};

MotionPreferenceState& motionPreferenceState() {
    static MotionPreferenceState state;
    return state;
}

template <class Change>
void changeMotionPreference(Change change) {
    // If the user chose true, a desktop change from false to true leaves the result true and
    // nothing is dispatched.
    const bool before = MotionPreference::reduced();
    change(motionPreferenceState());
    const bool after = MotionPreference::reduced();
    if (before != after) MotionPreference::changed().dispatch(after);
}

}  // namespace

bool MotionPreference::reduced() {
    const auto& s = motionPreferenceState();
    // A user's false beats a desktop's true; with neither set, motion is not reduced.
    return s.user.value_or(s.desktop.value_or(false));
}

std::optional<bool> MotionPreference::desktopReduced() { return motionPreferenceState().desktop; }

void MotionPreference::setDesktopReduced(std::optional<bool> reduce) {
    changeMotionPreference([&](MotionPreferenceState& s) { s.desktop = reduce; });
}

std::optional<bool> MotionPreference::userReduced() { return motionPreferenceState().user; }

void MotionPreference::setUserReduced(std::optional<bool> reduce) {
    changeMotionPreference([&](MotionPreferenceState& s) { s.user = reduce; });
}

void MotionPreference::reset() {
    changeMotionPreference([](MotionPreferenceState& s) { s = {}; });
}

Signal<bool>& MotionPreference::changed() {
    static Signal<bool> signal;
    return signal;
}

}  // namespace rt
