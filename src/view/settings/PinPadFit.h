#pragma once

#include <vector>

#include "runtime/display/DisplayObject.h"

namespace frettle {

// The PIN display with the keypad under it, both sized to the screen's width and standing on
// its bottom edge. On a screen wider for its height than a phone (a 3:4 tablet) that pair would
// reach above `top` and hide the prompt under the header: then both shrink together until they
// fit below `top`, centred across the screen.
void fitPinPad(rt::DisplayObject& display, rt::DisplayObject& keypad, double top,
               double screenWidth, double screenHeight);

// Rows stacked one under the other from `top`, each sized to the screen's width. Where they
// would reach below `bottom` (a 3:4 tablet has less height for its width than a phone), they
// shrink together until they fit, stacked from `top` and centred across the screen.
void fitRowsBetween(const std::vector<rt::DisplayObject*>& rows, double top, double bottom,
                    double screenWidth);

}  // namespace frettle
