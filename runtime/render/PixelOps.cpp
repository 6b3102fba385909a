/*
 * Rewrites every pixel that is not fully transparent, using one helper for all rounding and
 * clamping; it touches only memory, so a caller holding a Cairo surface flushes it before and
 * marks it dirty after.
 */
#include "runtime/render/PixelOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt::render {

namespace {
// Both range checks come first, so infinities clamp too and lround sees only values between 0 and
// 255.
inline std::uint32_t channel(double v) {
    if (!(v > 0)) return 0;  // NaN too
    if (v >= 255) return 255;
    return static_cast<std::uint32_t>(std::lround(v));
}
}  // namespace

void transformPixels(std::uint8_t* data, int width, int height, int stride,
                     const ColorTransform& ct) {
    if (!data) return;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(stride));
        for (int x = 0; x < width; ++x) {
            std::uint32_t p = row[x];
            std::uint32_t a = p >> 24;
            // Nothing drawn here: offsets do not make colour appear from nowhere.
            if (a == 0) continue;
            double inv = 255.0 / a;
            double r = ((p >> 16) & 0xFF) * inv, g = ((p >> 8) & 0xFF) * inv, b = (p & 0xFF) * inv;
            std::uint32_t na = channel(a * ct.alphaMultiplier + ct.alphaOffset);
            double k = na / 255.0;
            // The inner clamp keeps colour from exceeding alpha: with na 128, a red of 510 becomes
            // 255, then 128; without it the result would be 255.
            std::uint32_t nr = channel(channel(r * ct.redMultiplier + ct.redOffset) * k);
            std::uint32_t ng = channel(channel(g * ct.greenMultiplier + ct.greenOffset) * k);
            std::uint32_t nb = channel(channel(b * ct.blueMultiplier + ct.blueOffset) * k);
            row[x] = (na << 24) | (nr << 16) | (ng << 8) | nb;
        }
    }
}

}  // namespace rt::render
