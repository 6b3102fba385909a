/*
 * Gives the runtime points, axis-aligned rectangles and affine transforms as plain values in
 * doubles. Every operation returns a new value and leaves its operands alone, so there is no
 * shared state and no order of calls to keep. A rectangle stores its origin and size and derives
 * its far edges from them; Matrix::mapRect ties the types together by sending the corners through
 * apply() and boxing the results.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace rt {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

// Axis-aligned rectangle. An empty rectangle (width or height <= 0) unites as nothing.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    // Written as a negated test so that a NaN width or height counts as empty too.
    bool isEmpty() const { return !(width > 0 && height > 0); }
    bool isFinite() const {
        return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) &&
               std::isfinite(height);
    }
    // Half-open: the left and top edges belong to the rectangle, the right and bottom do not, so a
    // point on the border of two adjoining rectangles lies in one of them.
    bool contains(double px, double py) const {
        return px >= x && px < x + width && py >= y && py < y + height;
    }
    bool intersects(const Rect& o) const {
        return !isEmpty() && !o.isEmpty() && o.x < right() && x < o.right() && o.y < bottom() &&
               y < o.bottom();
    }
    Rect united(const Rect& o) const {
        if (isEmpty()) return o;
        if (o.isEmpty()) return *this;
        double l = std::min(x, o.x), t = std::min(y, o.y);
        double r = std::max(right(), o.right()), b = std::max(bottom(), o.bottom());
        return {l, t, r - l, b - t};
    }
    Rect intersected(const Rect& o) const {
        double l = std::max(x, o.x), t = std::max(y, o.y);
        double r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
        // Rectangles that only touch give the default one, at the origin with no size.
        if (r <= l || b <= t) return {};
        return {l, t, r - l, b - t};
    }
    // Smallest rectangle of whole pixels that covers this one.
    Rect roundedOut() const {
        if (isEmpty()) return {};
        double l = std::floor(x), t = std::floor(y);
        // The far edge is rounded, not the width: x 0.5 with width 1 ends at 1.5 and gives 0 to 2,
        // two pixels.
        return {l, t, std::ceil(right()) - l, std::ceil(bottom()) - t};
    }
    bool operator==(const Rect&) const = default;
};

// 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Matrix identity() { return {}; }
    static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
    static Matrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

    // this applied after `inner`: (this * inner)(p) = this(inner(p)).
    Matrix operator*(const Matrix& inner) const {
        // Order matters: translation(10, 0) * scaling(2, 2) takes x = 3 to 16, the reverse product
        // takes it to 26.
        return {a * inner.a + c * inner.b,        b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,        b * inner.c + d * inner.d,
                a * inner.tx + c * inner.ty + tx, b * inner.tx + d * inner.ty + ty};
    }
    Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    double determinant() const { return a * d - b * c; }
    bool isInvertible() const {
        double det = determinant();
        return std::isfinite(det) && std::abs(det) > 1e-12;
    }
    Matrix inverted() const {
        double det = determinant();
        // The all-zero matrix sends every point to the origin, so callers that must tell this case
        // apart ask isInvertible() first.
        if (!isInvertible()) return {0, 0, 0, 0, 0, 0};
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
    }
    bool isFinite() const {
        return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
               std::isfinite(tx) && std::isfinite(ty);
    }
    // Bounding box of a transformed rectangle.
    Rect mapRect(const Rect& r) const {
        if (r.isEmpty()) return {};
        // All four corners are needed, since a rotation or a negative scale can make any of them
        // the extreme one. A quarter turn {0, 1, -1, 0, 0, 0} takes {0, 0, 2, 1} to {-1, 0, 1, 2}.
        Point p[4] = {apply({r.x, r.y}), apply({r.right(), r.y}), apply({r.x, r.bottom()}),
                      apply({r.right(), r.bottom()})};
        double l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return {l, t, rr - l, bb - t};
    }
    bool operator==(const Matrix&) const = default;
};

}  // namespace rt
