#pragma once

#include "runtime/display/Graphics.h"

namespace frettle {

// Arc and pie-slice outlines. Angles in radians from the positive x axis, y pointing down (so
// growing angles turn clockwise on screen).
class GraphicsUtil {
public:
    // Straight segments along the arc; the caller sets the line style, nothing is filled.
    static void drawArc(rt::Graphics& g, double centerX, double centerY, double radius,
                        double angleFrom, double angleTo, int steps = 32);
    // A closed pie slice from the centre; the caller begins a fill first.
    static void drawWedge(rt::Graphics& g, double centerX, double centerY, double radius,
                          double angleFrom, double angleTo, int steps = 32);
};

}  // namespace frettle
