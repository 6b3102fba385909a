#pragma once

#include "runtime/display/DisplayContainer.h"

namespace frettle {

// The count badge of the history's rows and detail pages: a `background` disc and a `text`
// field centred on the badge's origin.
struct HistoryCountBadge {
    static constexpr double TEXT_PADDING = 8;

    // Visible only for a count above 0; a count too wide for the disc is shrunk about the
    // badge's centre to fit.
    static void show(rt::DisplayContainer& badge, int count);
};

}  // namespace frettle
