#pragma once

#include <cstdint>

#include "runtime/display/ColorTransform.h"

namespace rt::render {

// Applies a colour transform to premultiplied ARGB32 pixels in place: each pixel is taken back to
// straight colour, transformed, clamped and premultiplied again.
void transformPixels(std::uint8_t* data, int width, int height, int stride,
                     const ColorTransform& ct);

}  // namespace rt::render
