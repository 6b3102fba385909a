#pragma once

#include "runtime/display/Graphics.h"

typedef struct _cairo cairo_t;

namespace rt::render {

// Fills and strokes the drawing into `cr` in its current user space, by the drawing rules of
// runtime/display/GraphicsPath.h; `alpha` multiplies every fill and line alpha.
void paintGraphics(cairo_t* cr, const Graphics& graphics, double alpha);

}  // namespace rt::render
