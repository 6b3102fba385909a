/*
 * Traces arcs and pie slices as short straight segments, evenly spaced in angle.
 */
#include "src/util/GraphicsUtil.h"

#include <cmath>

namespace frettle {

void GraphicsUtil::drawArc(rt::Graphics& g, double cx, double cy, double radius, double from,
                           double to, int steps) {
    if (steps < 1) steps = 1;
    // The guard above keeps this from dividing by zero. From 0 to 90 degrees in 2 steps, the
    // points lie at 0, 45 and 90 degrees.
    double step = (to - from) / steps;
    g.moveTo(cx + radius * std::cos(from), cy + radius * std::sin(from));
    for (int i = 1; i <= steps; ++i) {
        double a = from + step * i;
        g.lineTo(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
}

void GraphicsUtil::drawWedge(rt::Graphics& g, double cx, double cy, double radius, double from,
                             double to, int steps) {
    if (steps < 1) steps = 1;
    double step = (to - from) / steps;
    g.moveTo(cx, cy);
    // Starts at 0, so the first line is the straight edge from the centre to the rim.
    for (int i = 0; i <= steps; ++i) {
        double a = from + step * i;
        g.lineTo(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    g.lineTo(cx, cy);
}

}  // namespace frettle
