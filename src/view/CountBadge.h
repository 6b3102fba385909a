#pragma once

#include "runtime/display/DisplayContainer.h"

namespace frettle {

// The round count badge of a worry (parts `background` and `text`): a number too wide for the
// disc, less `margin` design pixels, is shrunk to fit, and the number is centred on the disc,
// which is drawn around the background's origin.
namespace CountBadge {

inline constexpr double MARGIN = 8;

void fit(rt::DisplayContainer& badge, double margin = MARGIN);

}  // namespace CountBadge

}  // namespace frettle
