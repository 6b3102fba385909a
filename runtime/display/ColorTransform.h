#pragma once

#include <cstdint>

namespace rt {

// Per-channel multipliers and offsets (offsets in 0..255), applied as
// c' = c * multiplier + offset. A tint is a convenience that blends towards one colour.
struct ColorTransform {
    double redMultiplier = 1, greenMultiplier = 1, blueMultiplier = 1, alphaMultiplier = 1;
    double redOffset = 0, greenOffset = 0, blueOffset = 0, alphaOffset = 0;

    // Blend every pixel's colour towards `rgb` by `amount` (0 = unchanged, 1 = fully that colour).
    static ColorTransform tint(std::uint32_t rgb, double amount) {
        ColorTransform t;
        double keep = 1 - amount;
        t.redMultiplier = t.greenMultiplier = t.blueMultiplier = keep;
        t.redOffset = ((rgb >> 16) & 0xFF) * amount;
        t.greenOffset = ((rgb >> 8) & 0xFF) * amount;
        t.blueOffset = (rgb & 0xFF) * amount;
        return t;
    }

    // Colour part only: alpha is kept by the item's own alpha.
    bool isIdentityColor() const {
        return redMultiplier == 1 && greenMultiplier == 1 && blueMultiplier == 1 &&
               alphaMultiplier == 1 && redOffset == 0 && greenOffset == 0 && blueOffset == 0 &&
               alphaOffset == 0;
    }
    // outer applied after inner.
    static ColorTransform concat(const ColorTransform& outer, const ColorTransform& inner) {
        ColorTransform r;
        r.redMultiplier = outer.redMultiplier * inner.redMultiplier;
        r.greenMultiplier = outer.greenMultiplier * inner.greenMultiplier;
        r.blueMultiplier = outer.blueMultiplier * inner.blueMultiplier;
        r.alphaMultiplier = outer.alphaMultiplier * inner.alphaMultiplier;
        r.redOffset = outer.redMultiplier * inner.redOffset + outer.redOffset;
        r.greenOffset = outer.greenMultiplier * inner.greenOffset + outer.greenOffset;
        r.blueOffset = outer.blueMultiplier * inner.blueOffset + outer.blueOffset;
        r.alphaOffset = outer.alphaMultiplier * inner.alphaOffset + outer.alphaOffset;
        return r;
    }
    // Every multiplier and offset moved from a to b by t (0 = a, 1 = b).
    static ColorTransform interpolate(const ColorTransform& a, const ColorTransform& b, double t) {
        auto mix = [t](double x, double y) { return x + (y - x) * t; };
        return {mix(a.redMultiplier, b.redMultiplier),   mix(a.greenMultiplier, b.greenMultiplier),
                mix(a.blueMultiplier, b.blueMultiplier), mix(a.alphaMultiplier, b.alphaMultiplier),
                mix(a.redOffset, b.redOffset),           mix(a.greenOffset, b.greenOffset),
                mix(a.blueOffset, b.blueOffset),         mix(a.alphaOffset, b.alphaOffset)};
    }
    bool operator==(const ColorTransform&) const = default;
};

}  // namespace rt
