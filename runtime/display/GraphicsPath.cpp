/*
 * Turns a Graphics command list into path primitives and answers bounds and hit questions from
 * them. forEachGroup cuts the list at each fill change and records the pen, fill and line style
 * that hold there. replayFill and replayStrokes then run a group's range through a Replay, which
 * drives a PathSink. For bounds the sink collects extremes, for contains it collects polylines
 * that are tested against the point. Groups hold pointers into the command vector, so the vector
 * must stay unchanged while they are in use.
 */
#include "runtime/display/GraphicsPath.h"

#include <algorithm>
#include <cmath>

namespace rt::drawing {

namespace {

constexpr double KAPPA = 0.5522847498307936;  // cubic approximation of a quarter circle
// How far a flattened curve may stray from the curve, for hit tests.
constexpr double FLATNESS = 0.01;

// Four quarter arcs from the rightmost point, first towards larger y. The control points lie KAPPA
// of a radius along the tangents: a radius of 10 puts them 5.52 from the axis points.
void emitEllipse(PathSink& s, double cx, double cy, double rx, double ry) {
    double kx = rx * KAPPA, ky = ry * KAPPA;
    s.moveTo({cx + rx, cy});
    s.cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    s.cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    s.cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    s.cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    s.closePath();
}

// Negative sizes are turned into a box with its corner at the smallest x and y. A negative
// ellipseH means "same as ellipseW". Radii are half the ellipse size, capped at half the side: for
// w = 100, ellipseW 30 gives rx 15 and ellipseW 300 gives rx 50.
void emitRoundRect(PathSink& s, const Graphics::RoundRect& r) {
    double x = std::min(r.x, r.x + r.w), y = std::min(r.y, r.y + r.h);
    double w = std::abs(r.w), h = std::abs(r.h);
    double ew = r.ellipseW, eh = r.ellipseH < 0 ? r.ellipseW : r.ellipseH;
    double rx = std::min(std::abs(ew) / 2, w / 2), ry = std::min(std::abs(eh) / 2, h / 2);
    // With no radius on either one of the axes there is no corner to round, so a plain rectangle
    // is drawn.
    if (rx <= 0 || ry <= 0) {
        s.moveTo({x, y});
        s.lineTo({x + w, y});
        s.lineTo({x + w, y + h});
        s.lineTo({x, y + h});
        s.closePath();
        return;
    }
    // Measured from the box corner rather than from the arc's centre, hence 1 - KAPPA: rx = 10
    // puts the control point 4.48 from the corner.
    double kx = rx * (1 - KAPPA), ky = ry * (1 - KAPPA);
    double r0 = x + w, b0 = y + h;
    s.moveTo({x + rx, y});
    s.lineTo({r0 - rx, y});
    s.cubicTo({r0 - kx, y}, {r0, y + ky}, {r0, y + ry});
    s.lineTo({r0, b0 - ry});
    s.cubicTo({r0, b0 - ky}, {r0 - kx, b0}, {r0 - rx, b0});
    s.lineTo({x + rx, b0});
    s.cubicTo({x + kx, b0}, {x, b0 - ky}, {x, b0 - ry});
    s.lineTo({x, y + ry});
    s.cubicTo({x, y + ky}, {x + kx, y}, {x + rx, y});
    s.closePath();
}

bool isFillBoundary(const Graphics::Command& c) {
    return std::holds_alternative<Graphics::Fill>(c) ||
           std::holds_alternative<Graphics::GradientFill>(c) ||
           std::holds_alternative<Graphics::EndFill>(c);
}

// Replays the geometry of commands from `pen`. When `sink` is null the pen only moves.
// `drawing` says whether the segments go to the sink; while it is false the sink gets a move
// to the pen before the next drawn segment, so a line that starts mid-path starts at the pen.
class Replay {
public:
    Replay(Pen& pen, PathSink* sink) : _pen(pen), _sink(sink) {}

    // Only a change from off to on asks for a move. Switching on twice leaves the sink's path
    // connected.
    void setDrawing(bool on) {
        if (on && !_drawing) _needMove = true;
        _drawing = on;
    }
    // The sink's path was consumed (filled or stroked): continue with a fresh one.
    void restart() { _needMove = true; }

    // The variant's type picks the apply overload, so a new command type will not compile until it
    // has one.
    void step(const Graphics::Command& cmd) {
        std::visit([this](const auto& c) { apply(c); }, cmd);
    }

private:
    bool on() const { return _sink && _drawing; }
    // Must run before the caller updates _pen.at, because the pending move goes to the old pen
    // position. Call it only when on() holds, since it uses _sink unchecked.
    void begin() {
        if (_needMove) {
            _sink->moveTo(_pen.at);
            _sinkStart = _pen.at;
            _needMove = false;
        }
    }

    // While drawing is off only the pen moves, and _needMove stays as it was, so the next drawn
    // segment still gets its move.
    void apply(const Graphics::MoveTo& c) {
        _pen.at = _pen.start = {c.x, c.y};
        if (on()) {
            _sink->moveTo(_pen.at);
            _sinkStart = _pen.at;
            _needMove = false;
        }
    }
    void apply(const Graphics::LineTo& c) {
        if (on()) {
            begin();
            _sink->lineTo({c.x, c.y});
        }
        _pen.at = {c.x, c.y};
    }
    void apply(const Graphics::CurveTo& c) {
        if (on()) {
            begin();
            Point p0 = _pen.at;
            // The quadratic is raised to an exact cubic: each control point lies two thirds of the
            // way from its end point to the single control point. For x values 0, 30, 60 this
            // gives 20 and 40.
            Point c1{p0.x + 2.0 / 3 * (c.cx - p0.x), p0.y + 2.0 / 3 * (c.cy - p0.y)};
            Point c2{c.x + 2.0 / 3 * (c.cx - c.x), c.y + 2.0 / 3 * (c.cy - c.y)};
            _sink->cubicTo(c1, c2, {c.x, c.y});
        }
        _pen.at = {c.x, c.y};
    }
    void apply(const Graphics::CubicTo& c) {
        if (on()) {
            begin();
            _sink->cubicTo({c.c1x, c.c1y}, {c.c2x, c.c2y}, {c.x, c.y});
        }
        _pen.at = {c.x, c.y};
    }
    // The pen returns to the subpath's start in every case. What the sink receives depends on
    // whether its own subpath began at that same point.
    void apply(const Graphics::ClosePath&) {
        if (on()) {
            if (_needMove) {
                // Only the closing segment of this subpath is drawn.
                if (_pen.at != _pen.start) {
                    begin();
                    _sink->lineTo(_pen.start);
                }
            } else if (_sinkStart == _pen.start) {
                _sink->closePath();
            } else {
                // Drawing began partway through the subpath, so the sink's closePath would return
                // to the wrong point. With a start at (0,0) and drawing switched on at (10,0),
                // closing has to draw to (0,0), not to (10,0).
                _sink->lineTo(_pen.start);
            }
        }
        _pen.at = _pen.start;
    }
    // The emitted shape brings its own moveTo, so a pending move is dropped. The pen is set even
    // when nothing is drawn, so later lines start from the same place with or without a sink.
    void shape(Point startAt, auto&& emit) {
        if (on()) {
            emit(*_sink);
            // A closed shape leaves the sink's point at its start.
            _sinkStart = startAt;
            _needMove = false;
        }
        _pen.at = _pen.start = startAt;
    }
    // Negative sizes are kept here, unlike in emitRoundRect, so the outline and the pen start at
    // the given (x, y).
    void apply(const Graphics::Rectangle& r) {
        shape({r.x, r.y}, [&](PathSink& s) {
            s.moveTo({r.x, r.y});
            s.lineTo({r.x + r.w, r.y});
            s.lineTo({r.x + r.w, r.y + r.h});
            s.lineTo({r.x, r.y + r.h});
            s.closePath();
        });
    }
    void apply(const Graphics::RoundRect& r) {
        double x = std::min(r.x, r.x + r.w), y = std::min(r.y, r.y + r.h);
        double rx = std::min(std::abs(r.ellipseW) / 2, std::abs(r.w) / 2);
        shape({rx > 0 ? x + rx : x, y}, [&](PathSink& s) { emitRoundRect(s, r); });
    }
    void apply(const Graphics::Circle& c) {
        shape({c.x + std::abs(c.r), c.y},
              [&](PathSink& s) { emitEllipse(s, c.x, c.y, std::abs(c.r), std::abs(c.r)); });
    }
    void apply(const Graphics::Ellipse& e) {
        double rx = std::abs(e.w) / 2, ry = std::abs(e.h) / 2;
        // The centre uses the signed size and the radii the absolute one, so a negative width
        // mirrors the box: x = 10, w = -4 gives cx 8 and rx 2.
        double cx = e.x + e.w / 2, cy = e.y + e.h / 2;
        shape({cx + rx, cy}, [&](PathSink& s) { emitEllipse(s, cx, cy, rx, ry); });
    }
    // Styles are handled by the caller.
    void apply(const Graphics::Fill&) {}
    void apply(const Graphics::GradientFill&) {}
    void apply(const Graphics::EndFill&) {}
    void apply(const Graphics::LineStyle&) {}

    // A reference, so steps change the caller's Pen. forEachGroup relies on this to carry the pen
    // over to the next group.
    Pen& _pen;
    PathSink* _sink;
    bool _drawing = true;
    // True at first, so a path without a leading MoveTo begins at the pen it was given.
    bool _needMove = true;
    // Where the sink's current subpath began. It can differ from _pen.start, and counts only while
    // _needMove is false.
    Point _sinkStart;
};

Point cubicAt(Point p0, Point c1, Point c2, Point p3, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

// The parameters in (0, 1) where one coordinate of a cubic turns: the roots of its derivative
// a t² + b t + c.
template <class Fn>
void forEachTurn(double p0, double c1, double c2, double p3, Fn&& fn) {
    // These are the coefficients of the derivative divided by 3, which leaves its roots unchanged.
    // For 0, 10, 10, 0 they are a = 0, b = -20, c = 10, so the turn is at t = 0.5.
    double a = -p0 + 3 * c1 - 3 * c2 + p3;
    double b = 2 * (p0 - 2 * c1 + c2);
    double c = c1 - p0;
    // The ends t = 0 and t = 1 are left out because the caller adds the end points itself.
    auto use = [&](double t) {
        if (t > 0 && t < 1) fn(t);
    };
    // The derivative is linear here, and the quadratic formula would divide by a value near zero.
    // If b vanishes too, the coordinate has no single turning point.
    if (std::abs(a) < 1e-12) {
        if (std::abs(b) > 1e-12) use(-c / b);
        return;
    }
    double disc = b * b - 4 * a * c;
    // No real root: the coordinate runs one way along the whole curve.
    if (disc < 0) return;
    double root = std::sqrt(disc);
    use((-b + root) / (2 * a));
    use((-b - root) / (2 * a));
}

// Unites the points that drawn segments pass through (a lone move draws nothing), padded by
// `pad`.
class BoundsSink final : public PathSink {
public:
    // Applied to each point as it is added, so it can change between segments. Points already
    // added keep the padding they had.
    double pad = 0;
    Rect bounds;
    bool any = false;
    void moveTo(Point p) override {
        _last = p;
        _start = p;
    }
    // The start point is added here and not in moveTo, which is what keeps lone moves out of the
    // bounds.
    void lineTo(Point p) override {
        add(_last);
        add(p);
        _last = p;
    }
    void cubicTo(Point c1, Point c2, Point p) override {
        Point p0 = _last;
        add(p0);
        add(p);
        // Each turn adds the full point on the curve. A turn in x also brings its y, which cannot
        // widen the box beyond the curve.
        auto turn = [&](double t) { add(cubicAt(p0, c1, c2, p, t)); };
        forEachTurn(p0.x, c1.x, c2.x, p.x, turn);
        forEachTurn(p0.y, c1.y, c2.y, p.y, turn);
        _last = p;
    }
    void closePath() override {
        add(_last);
        add(_start);
        _last = _start;
    }

private:
    void add(Point q) {
        // The first point seeds all four edges. Otherwise their zero defaults would pull the
        // origin into the box.
        if (!any) {
            _l = _r = q.x;
            _t = _b = q.y;
            any = true;
        }
        _l = std::min(_l, q.x - pad);
        _r = std::max(_r, q.x + pad);
        _t = std::min(_t, q.y - pad);
        _b = std::max(_b, q.y + pad);
        bounds = {_l, _t, _r - _l, _b - _t};
    }
    Point _last, _start;
    double _l = 0, _t = 0, _r = 0, _b = 0;
};

// The path as polylines, curves cut into chords.
class FlattenSink final : public PathSink {
public:
    // Holds at least one point from creation on. cubicTo depends on that when it reads the last
    // one.
    struct Polyline {
        std::vector<Point> points;
        bool closed = false;
    };
    std::vector<Polyline> lines;

    void moveTo(Point p) override {
        lines.push_back({{p}, false});
        _start = p;
    }
    void lineTo(Point p) override { current().points.push_back(p); }
    void cubicTo(Point c1, Point c2, Point p) override {
        Polyline& line = current();
        // A copy, because the pushes below may reallocate the vector it comes from.
        Point p0 = line.points.back();
        // Enough chords to stay within FLATNESS of the curve (from the curve's second
        // differences).
        double ddx = std::max(std::abs(p0.x - 2 * c1.x + c2.x), std::abs(c1.x - 2 * c2.x + p.x));
        double ddy = std::max(std::abs(p0.y - 2 * c1.y + c2.y), std::abs(c1.y - 2 * c2.y + p.y));
        double dd = std::hypot(ddx, ddy);
        // The error of n equal chords falls with n squared. With dd = 3 this is sqrt(225) = 15
        // chords. A straight, evenly spaced cubic has dd = 0 and is raised to one chord. The cap
        // of 1000 limits the work, and beyond dd of about 13333 it takes precedence over FLATNESS.
        int n = std::clamp(static_cast<int>(std::ceil(std::sqrt(0.75 * dd / FLATNESS))), 1, 1000);
        for (int i = 1; i <= n; ++i)
            line.points.push_back(i == n ? p : cubicAt(p0, c1, c2, p, double(i) / n));
    }
    // If nothing follows, the extra one-point line has no effect: it has no edge to cross in
    // insideFill and onStroke skips it.
    void closePath() override {
        current().closed = true;
        // The next segment starts a new subpath at the start, as in a painter's path.
        lines.push_back({{_start}, false});
    }

private:
    // A segment that arrives before any move starts at the origin.
    Polyline& current() {
        if (lines.empty()) lines.push_back({{Point{}}, false});
        return lines.back();
    }
    Point _start;
};

// Even-odd: the polylines count as closed.
bool insideFill(const FlattenSink& path, Point p) {
    bool inside = false;
    for (const auto& line : path.lines) {
        const auto& pts = line.points;
        for (std::size_t i = 0, n = pts.size(); i < n; ++i) {
            Point a = pts[i], b = pts[(i + 1) % n];
            // Comparing with > on both ends counts a vertex shared by two edges once, and drops
            // horizontal edges, so the division never has a zero divisor. In a square from 0 to
            // 10, the point (5,5) crosses only the edge at x = 10 and is inside.
            if ((a.y > p.y) != (b.y > p.y) && p.x < a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y))
                inside = !inside;
        }
    }
    return inside;
}

double length(Point v) { return std::hypot(v.x, v.y); }

// Whether `p` lies on the stroke of one segment: within `half` of it, the ends cut square
// (`capStart`/`capEnd` false: butt) or reaching `half` past them (square) where there is a cap,
// and round wherever a join or a round cap is.
bool onSegment(Point p, Point a, Point b, double half, bool startCap, bool endCap, LineCap cap) {
    Point d{b.x - a.x, b.y - a.y};
    double len = length(d);
    if (len < 1e-12) {
        // Both caps on one segment mean that it is the entire line. Otherwise the short segment is
        // part of a longer line and counts as a round joint.
        if (startCap && endCap && cap != LineCap::Round) {
            // A dot: square caps draw a square, butt caps nothing.
            return cap == LineCap::Square && std::abs(p.x - a.x) <= half &&
                   std::abs(p.y - a.y) <= half;
        }
        return length({p.x - a.x, p.y - a.y}) <= half;
    }
    Point u{d.x / len, d.y / len};
    // Position along the segment and distance from its line. For a segment from (0,0) to (10,0)
    // with half 2, the point (11,1) has along 11 and across 1: a square cap reaches 12 and hits, a
    // round cap hits at distance 1.41, a butt cap misses.
    double along = (p.x - a.x) * u.x + (p.y - a.y) * u.y;
    double across = std::abs((p.x - a.x) * u.y - (p.y - a.y) * u.x);
    double from = 0, to = len;
    bool roundStart = !startCap || cap == LineCap::Round;
    bool roundEnd = !endCap || cap == LineCap::Round;
    if (startCap && cap == LineCap::Square) from = -half;
    if (endCap && cap == LineCap::Square) to = len + half;
    if (along >= from && along <= to) return across <= half;
    if (along < from) return roundStart && length({p.x - a.x, p.y - a.y}) <= half;
    return roundEnd && length({p.x - b.x, p.y - b.y}) <= half;
}

bool onStroke(const FlattenSink& path, Point p, const Graphics::LineStyle& ls) {
    double half = ls.thickness > 0 ? ls.thickness / 2 : 0.5;
    for (const auto& line : path.lines) {
        const auto& pts = line.points;
        if (pts.size() < 2) continue;  // a move draws nothing
        // A closed line has one more segment, from its last point back to the first, and no caps.
        std::size_t segments = line.closed ? pts.size() : pts.size() - 1;
        for (std::size_t i = 0; i < segments; ++i) {
            bool startCap = !line.closed && i == 0;
            bool endCap = !line.closed && i + 1 == segments;
            if (onSegment(p, pts[i], pts[(i + 1) % pts.size()], half, startCap, endCap, ls.cap))
                return true;
        }
    }
    return false;
}

}  // namespace

// A missing style and a thickness that is NaN, infinite or negative all mean no line. Zero still
// draws.
bool lineActive(const Graphics::LineStyle* ls) {
    return ls && std::isfinite(ls->thickness) && ls->thickness >= 0;
}

// For Fill, Rectangle, LineStyle, LineTo, EndFill, LineTo the groups are [1,4) with the fill and
// [5,6) without one. The second starts with the line style set in the first, since fill changes
// leave it alone.
void forEachGroup(const Commands& cmds, const std::function<void(const Group&)>& fn) {
    Group g;
    Pen pen;
    const Graphics::LineStyle* line = nullptr;
    const Graphics::Command* fill = nullptr;
    std::size_t i = 0;
    // Equality is allowed because i ends up at size() when the last command is a boundary. That
    // pass finds an empty group and leaves at the break.
    while (i <= cmds.size()) {
        g.begin = i;
        g.fill = fill;
        g.line = line;
        g.pen = pen;
        std::size_t j = i;
        // Without a sink this only advances pen, which then holds the start position of the next
        // group.
        Replay walk(pen, nullptr);
        while (j < cmds.size() && !isFillBoundary(cmds[j])) {
            if (auto* ls = std::get_if<Graphics::LineStyle>(&cmds[j])) line = ls;
            walk.step(cmds[j]);
            ++j;
        }
        g.end = j;
        // Nothing lies between two adjacent boundaries, so fn is not called for them.
        if (g.end > g.begin) fn(g);
        if (j == cmds.size()) break;
        const auto& boundary = cmds[j];
        fill = std::holds_alternative<Graphics::EndFill>(boundary) ? nullptr : &boundary;
        i = j + 1;
    }
}

// The entire group goes out as one path, whether or not its segments are stroked. Working on a
// copy of the pen lets the same group be replayed again.
void replayFill(const Commands& cmds, const Group& g, PathSink& sink) {
    Pen pen = g.pen;
    Replay r(pen, &sink);
    for (std::size_t i = g.begin; i < g.end; ++i) r.step(cmds[i]);
}

void replayStrokes(const Commands& cmds, const Group& g, PathSink& sink,
                   const std::function<void(const Graphics::LineStyle&)>& done) {
    Pen pen = g.pen;
    Replay r(pen, &sink);
    const Graphics::LineStyle* line = g.line;
    bool emitted = false;
    r.setDrawing(lineActive(line));
    for (std::size_t i = g.begin; i < g.end; ++i) {
        if (auto* ls = std::get_if<Graphics::LineStyle>(&cmds[i])) {
            // The finished run must be reported under the old style before line changes. done may
            // empty the sink, and the restart below then begins the next run with a move.
            if (emitted && lineActive(line)) done(*line);
            emitted = false;
            line = ls;
            r.restart();
            r.setDrawing(lineActive(line));
            continue;
        }
        r.step(cmds[i]);
        // Any command counts here, even a lone move, so done can be called for a run without
        // segments.
        if (lineActive(line)) emitted = true;
    }
    if (emitted && lineActive(line)) done(*line);
}

bool groupHasGeometry(const Commands& cmds, const Group& g) {
    for (std::size_t i = g.begin; i < g.end; ++i)
        if (!std::holds_alternative<Graphics::LineStyle>(cmds[i]) &&
            !std::holds_alternative<Graphics::MoveTo>(cmds[i]))
            return true;
    return false;
}

Rect bounds(const Graphics& graphics) {
    const Commands& cmds = graphics.commands();
    // Kept apart because only strokes are padded.
    BoundsSink fills, strokes;
    forEachGroup(cmds, [&](const Group& g) {
        if (g.fill) replayFill(cmds, g, fills);
        // replayStrokes is no help here: it names the style after the run, while the padding has
        // to be set before the first segment arrives.
        Pen pen = g.pen;
        Replay r(pen, &strokes);
        auto use = [&](const Graphics::LineStyle* ls) {
            // A hairline is one device pixel wide: pad it by half a pixel of the own space.
            strokes.pad = !lineActive(ls) ? 0 : ls->thickness > 0 ? ls->thickness / 2 : 0.5;
            r.restart();
            r.setDrawing(lineActive(ls));
        };
        use(g.line);
        for (std::size_t i = g.begin; i < g.end; ++i) {
            if (auto* ls = std::get_if<Graphics::LineStyle>(&cmds[i])) {
                use(ls);
                continue;
            }
            r.step(cmds[i]);
        }
    });
    Rect out;
    if (fills.any) out = fills.bounds;
    if (strokes.any) out = out.united(strokes.bounds);
    return out;
}

bool contains(const Graphics& graphics, Point p, bool includeStrokes) {
    const Commands& cmds = graphics.commands();
    if (cmds.empty() || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    bool hit = false;
    forEachGroup(cmds, [&](const Group& g) {
        // forEachGroup cannot be stopped early, so the remaining groups return at once.
        if (hit) return;
        if (g.fill) {
            FlattenSink fill;
            replayFill(cmds, g, fill);
            hit = insideFill(fill, p);
        }
        if (!hit && includeStrokes) {
            FlattenSink run;
            replayStrokes(cmds, g, run, [&](const Graphics::LineStyle& ls) {
                if (!hit) hit = onStroke(run, p, ls);
                // Each run is tested with its own thickness and cap, so its lines must be gone
                // before the next run is collected.
                run.lines.clear();
            });
        }
    });
    return hit;
}

// bounds() already pads by half the thickness, so only the excess counts. Thickness 10 gives 5 *
// (3 - 1) = 10 for a miter join and 2.07 for a square cap. The largest value over all active
// styles is used, even if a style draws nothing.
double miterOverhang(const Graphics& graphics) {
    double over = 0;
    for (const auto& c : graphics.commands()) {
        auto* ls = std::get_if<Graphics::LineStyle>(&c);
        if (!ls || !lineActive(ls)) continue;
        double half = ls->thickness / 2;
        if (ls->join == LineJoin::Miter) over = std::max(over, (MITER_LIMIT - 1) * half);
        // A square cap's corners lie half a diagonal from the end point.
        if (ls->cap == LineCap::Square) over = std::max(over, (std::sqrt(2.0) - 1) * half);
    }
    return over;
}

}  // namespace rt::drawing
