#pragma once

#include "runtime/display/DisplayObject.h"

namespace frettle {

// The PIN display with the keypad under it, both sized to the screen's width and standing on
// its bottom edge. On a screen wider for its height than a phone (a 3:4 tablet) that pair would
// reach above `top` and hide the prompt under the header: then both shrink together until they
// fit below `top`, centred across the screen.
void fitPinPad(rt::DisplayObject& display, rt::DisplayObject& keypad, double top,
               double screenWidth, double screenHeight);

}  // namespace frettle
