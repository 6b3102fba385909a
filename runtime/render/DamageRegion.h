#pragma once

#include <vector>

#include "runtime/geom/Geometry.h"

namespace rt {

// The part of the target a frame redraws: a few whole-pixel rectangles inside the target.
// Overlapping pieces merge; past a handful the region becomes their union.
class DamageRegion {
public:
    static constexpr std::size_t MAX_RECTS = 8;

    void reset(const Rect& target);
    // Adds a device-pixel rectangle (rounded out to whole pixels, clipped to the target).
    void add(const Rect& r);
    void addAll() { add(_target); }

    bool empty() const { return _rects.empty(); }
    const std::vector<Rect>& rects() const { return _rects; }
    Rect bounds() const;
    bool intersects(const Rect& r) const;
    // Whether one of the pieces holds all of `r`.
    bool contains(const Rect& r) const;

private:
    Rect _target;
    std::vector<Rect> _rects;
};

}  // namespace rt
