/*
 * Keeps a frame's redraw area as a short list of rectangles. reset() sets the target that add()
 * clips to, so it comes before any adding. add() folds a new piece into the rectangles worth
 * joining, and the queries scan what remains.
 */
#include "runtime/render/DamageRegion.h"

namespace rt {

namespace {
double area(const Rect& r) { return r.width * r.height; }

// Touching or overlapping rectangles, or ones whose union wastes little, are better drawn as one.
bool worthMerging(const Rect& a, const Rect& b) {
    Rect grownA{a.x - 1, a.y - 1, a.width + 2, a.height + 2};
    if (grownA.intersects(b)) return true;
    // Two 10x10 squares 4 apart unite to 24x10 = 240, within 1.25 * 200 = 250, and merge; 6 apart
    // gives 260 and they stay separate.
    return area(a.united(b)) <= 1.25 * (area(a) + area(b));
}
}  // namespace

void DamageRegion::reset(const Rect& target) {
    _target = target;
    _rects.clear();
}

void DamageRegion::add(const Rect& r) {
    if (!r.isFinite()) return;
    Rect piece = r.roundedOut().intersected(_target);
    if (piece.isEmpty()) return;
    bool merged = true;
    // A piece that has grown may reach rectangles it missed before, so the scan restarts after a
    // merge.
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < _rects.size(); ++i) {
            if (worthMerging(_rects[i], piece)) {
                piece = piece.united(_rects[i]);
                _rects.erase(_rects.begin() + static_cast<std::ptrdiff_t>(i));
                merged = true;
                break;
            }
        }
    }
    _rects.push_back(piece);
    if (_rects.size() > MAX_RECTS) {
        Rect all = bounds();
        _rects.assign(1, all);
    }
}

Rect DamageRegion::bounds() const {
    Rect u;
    for (const Rect& r : _rects) u = u.united(r);
    return u;
}

bool DamageRegion::intersects(const Rect& r) const {
    for (const Rect& d : _rects)
        if (d.intersects(r)) return true;
    return false;
}

bool DamageRegion::contains(const Rect& r) const {
    for (const Rect& d : _rects)
        if (r.x >= d.x && r.y >= d.y && r.right() <= d.right() && r.bottom() <= d.bottom())
            return true;
    return false;
}

}  // namespace rt
