#pragma once

#include "runtime/display/Graphics.h"
#include "runtime/geom/Geometry.h"

typedef struct _cairo cairo_t;

namespace rt::render {

// Flash drawing rules over a Graphics command list: a fill covers the paths drawn until the next
// fill or end-fill (even-odd), and the segments drawn while a line style is set are stroked on top
// of that fill.

// Fills and strokes the drawing into `cr` in its current user space; `alpha` multiplies every
// fill and line alpha.
void paintGraphics(cairo_t* cr, const Graphics& graphics, double alpha);

// Whether `p` (in the drawing's space) is inside a fill, or on a line when `includeStrokes`.
bool graphicsContains(const Graphics& graphics, Point p, bool includeStrokes);

// Bounds of the geometry: fills by their points (control points bound curves), lines padded by
// half their thickness.
Rect graphicsBounds(const Graphics& graphics);

// How far mitred corners and square caps may reach past graphicsBounds() (0 without either).
double miterOverhang(const Graphics& graphics);

// The miter limit lines are drawn with (Flash's).
constexpr double MITER_LIMIT = 3;

}  // namespace rt::render
