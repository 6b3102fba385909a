#include "runtime/render/GraphicsPainter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace rt::render {

namespace {

using Cmds = std::vector<Graphics::Command>;

// Where path primitives go: a Cairo path or a bounds accumulator.
class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void moveTo(Point p) = 0;
    virtual void lineTo(Point p) = 0;
    virtual void cubicTo(Point c1, Point c2, Point p) = 0;
    virtual void closePath() = 0;
};

class CairoSink final : public PathSink {
public:
    explicit CairoSink(cairo_t* cr) : _cr(cr) {}
    void moveTo(Point p) override { cairo_move_to(_cr, p.x, p.y); }
    void lineTo(Point p) override { cairo_line_to(_cr, p.x, p.y); }
    void cubicTo(Point c1, Point c2, Point p) override {
        cairo_curve_to(_cr, c1.x, c1.y, c2.x, c2.y, p.x, p.y);
    }
    void closePath() override { cairo_close_path(_cr); }

private:
    cairo_t* _cr;
};

// Unites the points of drawn segments (a lone move draws nothing), padded by `pad`.
class BoundsSink final : public PathSink {
public:
    double pad = 0;
    Rect bounds;
    bool any = false;
    void moveTo(Point p) override {
        _last = p;
        _start = p;
    }
    void lineTo(Point p) override {
        seg({_last, p});
        _last = p;
    }
    void cubicTo(Point c1, Point c2, Point p) override {
        seg({_last, c1, c2, p});
        _last = p;
    }
    void closePath() override {
        seg({_last, _start});
        _last = _start;
    }

private:
    void seg(std::initializer_list<Point> pts) {
        for (Point q : pts) {
            if (!any) {
                _l = _r = q.x;
                _t = _b = q.y;
                any = true;
            }
            _l = std::min(_l, q.x - pad);
            _r = std::max(_r, q.x + pad);
            _t = std::min(_t, q.y - pad);
            _b = std::max(_b, q.y + pad);
        }
        bounds = {_l, _t, _r - _l, _b - _t};
    }
    Point _last, _start;
    double _l = 0, _t = 0, _r = 0, _b = 0;
};

constexpr double KAPPA = 0.5522847498307936;  // cubic approximation of a quarter circle

// The pen as the commands move it.
struct Pen {
    Point at;     // current point
    Point start;  // start of the current subpath
};

void emitEllipse(PathSink& s, double cx, double cy, double rx, double ry) {
    double kx = rx * KAPPA, ky = ry * KAPPA;
    s.moveTo({cx + rx, cy});
    s.cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
    s.cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
    s.cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
    s.cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
    s.closePath();
}

void emitRoundRect(PathSink& s, const Graphics::RoundRect& r) {
    double x = std::min(r.x, r.x + r.w), y = std::min(r.y, r.y + r.h);
    double w = std::abs(r.w), h = std::abs(r.h);
    double ew = r.ellipseW, eh = r.ellipseH < 0 ? r.ellipseW : r.ellipseH;
    double rx = std::min(std::abs(ew) / 2, w / 2), ry = std::min(std::abs(eh) / 2, h / 2);
    if (rx <= 0 || ry <= 0) {
        s.moveTo({x, y});
        s.lineTo({x + w, y});
        s.lineTo({x + w, y + h});
        s.lineTo({x, y + h});
        s.closePath();
        return;
    }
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

bool lineActive(const Graphics::LineStyle* ls) {
    return ls && std::isfinite(ls->thickness) && ls->thickness >= 0;
}

// Replays the geometry of commands [b, e) from `pen`. When `sink` is null the pen only moves.
// `drawing` says whether the segments go to the sink; while it is false the sink gets a move
// to the pen before the next drawn segment, so a line that starts mid-path starts at the pen.
class Replay {
public:
    Replay(Pen& pen, PathSink* sink) : _pen(pen), _sink(sink) {}

    void setDrawing(bool on) {
        if (on && !_drawing) _needMove = true;
        _drawing = on;
    }
    // The sink's path was consumed (filled or stroked): continue with a fresh one.
    void restart() { _needMove = true; }

    void step(const Graphics::Command& cmd) {
        std::visit([this](const auto& c) { apply(c); }, cmd);
    }

private:
    bool on() const { return _sink && _drawing; }
    void begin() {
        if (_needMove) {
            _sink->moveTo(_pen.at);
            _sinkStart = _pen.at;
            _needMove = false;
        }
    }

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
                _sink->lineTo(_pen.start);
            }
        }
        _pen.at = _pen.start;
    }
    void shape(Point startAt, auto&& emit) {
        if (on()) {
            emit(*_sink);
            // A closed shape leaves the sink's point at its start.
            _sinkStart = startAt;
            _needMove = false;
        }
        _pen.at = _pen.start = startAt;
    }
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
        double cx = e.x + e.w / 2, cy = e.y + e.h / 2;
        shape({cx + rx, cy}, [&](PathSink& s) { emitEllipse(s, cx, cy, rx, ry); });
    }
    // Styles are handled by the caller.
    void apply(const Graphics::Fill&) {}
    void apply(const Graphics::GradientFill&) {}
    void apply(const Graphics::EndFill&) {}
    void apply(const Graphics::LineStyle&) {}

    Pen& _pen;
    PathSink* _sink;
    bool _drawing = true;
    bool _needMove = true;
    Point _sinkStart;
};

// One run of commands sharing a fill (none, a colour or a gradient).
struct Group {
    std::size_t begin = 0, end = 0;
    const Graphics::Command* fill = nullptr;    // Fill or GradientFill; null: no fill
    const Graphics::LineStyle* line = nullptr;  // line style at the start of the group
    Pen pen;                                    // pen at the start of the group
};

// Calls fn(group) for each group in order.
template <class Fn>
void forEachGroup(const Cmds& cmds, Fn&& fn) {
    Group g;
    Pen pen;
    const Graphics::LineStyle* line = nullptr;
    const Graphics::Command* fill = nullptr;
    std::size_t i = 0;
    while (i <= cmds.size()) {
        g.begin = i;
        g.fill = fill;
        g.line = line;
        g.pen = pen;
        std::size_t j = i;
        Replay walk(pen, nullptr);
        while (j < cmds.size() && !isFillBoundary(cmds[j])) {
            if (auto* ls = std::get_if<Graphics::LineStyle>(&cmds[j])) line = ls;
            walk.step(cmds[j]);
            ++j;
        }
        g.end = j;
        if (g.end > g.begin) fn(g);
        if (j == cmds.size()) break;
        const auto& boundary = cmds[j];
        fill = std::holds_alternative<Graphics::EndFill>(boundary) ? nullptr : &boundary;
        i = j + 1;
    }
}

// Emits the fill geometry of a group.
void replayFill(const Cmds& cmds, const Group& g, PathSink& sink) {
    Pen pen = g.pen;
    Replay r(pen, &sink);
    for (std::size_t i = g.begin; i < g.end; ++i) r.step(cmds[i]);
}

// Emits each run of stroked segments and calls done(style) after each run.
template <class Done>
void replayStrokes(const Cmds& cmds, const Group& g, PathSink& sink, Done&& done) {
    Pen pen = g.pen;
    Replay r(pen, &sink);
    const Graphics::LineStyle* line = g.line;
    bool emitted = false;
    r.setDrawing(lineActive(line));
    for (std::size_t i = g.begin; i < g.end; ++i) {
        if (auto* ls = std::get_if<Graphics::LineStyle>(&cmds[i])) {
            if (emitted && lineActive(line)) done(*line);
            emitted = false;
            line = ls;
            r.restart();
            r.setDrawing(lineActive(line));
            continue;
        }
        r.step(cmds[i]);
        if (lineActive(line)) emitted = true;
    }
    if (emitted && lineActive(line)) done(*line);
}

bool groupHasGeometry(const Cmds& cmds, const Group& g) {
    for (std::size_t i = g.begin; i < g.end; ++i)
        if (!std::holds_alternative<Graphics::LineStyle>(cmds[i]) &&
            !std::holds_alternative<Graphics::MoveTo>(cmds[i]))
            return true;
    return false;
}

void setColor(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, std::clamp(alpha, 0.0, 1.0));
}

cairo_pattern_t* gradientPattern(const Gradient& gr, double alpha) {
    cairo_pattern_t* p;
    if (gr.type == GradientType::Radial) {
        // The focal point defaults to the centre.
        bool focal = gr.x1 != 0 || gr.y1 != 0;
        double fx = focal ? gr.x1 : gr.x0, fy = focal ? gr.y1 : gr.y0;
        p = cairo_pattern_create_radial(fx, fy, 0, gr.x0, gr.y0, std::abs(gr.r1));
    } else {
        p = cairo_pattern_create_linear(gr.x0, gr.y0, gr.x1, gr.y1);
    }
    for (const auto& s : gr.stops)
        cairo_pattern_add_color_stop_rgba(p, std::clamp(s.ratio, 0.0, 1.0),
                                          ((s.color >> 16) & 0xFF) / 255.0,
                                          ((s.color >> 8) & 0xFF) / 255.0, (s.color & 0xFF) / 255.0,
                                          std::clamp(s.alpha * alpha, 0.0, 1.0));
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    return p;
}

void applyLineStyle(cairo_t* cr, const Graphics::LineStyle& ls) {
    cairo_set_line_width(cr, ls.thickness);
    switch (ls.cap) {
        case LineCap::Round:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
            break;
        case LineCap::Butt:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
            break;
        case LineCap::Square:
            cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
            break;
    }
    switch (ls.join) {
        case LineJoin::Round:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            break;
        case LineJoin::Miter:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
            break;
        case LineJoin::Bevel:
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
            break;
    }
    cairo_set_miter_limit(cr, MITER_LIMIT);
}

// Strokes the current path; thickness 0 is a hairline of one device pixel.
void strokePath(cairo_t* cr, const Graphics::LineStyle& ls) {
    applyLineStyle(cr, ls);
    if (ls.thickness == 0) {
        cairo_save(cr);
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    } else {
        cairo_stroke(cr);
    }
}

struct ScratchDeleter {
    void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// A context for geometry queries; never drawn on.
cairo_t* scratch() {
    static std::unique_ptr<cairo_t, ScratchDeleter> cr = [] {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
        cairo_t* c = cairo_create(s);
        cairo_surface_destroy(s);  // the context keeps it
        return std::unique_ptr<cairo_t, ScratchDeleter>(c);
    }();
    return cr.get();
}

}  // namespace

void paintGraphics(cairo_t* cr, const Graphics& graphics, double alpha) {
    const Cmds& cmds = graphics.commands();
    if (cmds.empty() || !(alpha > 0)) return;
    cairo_save(cr);
    cairo_new_path(cr);
    CairoSink sink(cr);
    forEachGroup(cmds, [&](const Group& g) {
        if (g.fill && groupHasGeometry(cmds, g)) {
            bool draw = true;
            if (auto* f = std::get_if<Graphics::Fill>(g.fill)) {
                draw = f->alpha > 0;
                setColor(cr, f->color, f->alpha * alpha);
            } else {
                const auto& gr = std::get<Graphics::GradientFill>(*g.fill).gradient;
                if (gr.stops.empty()) {
                    draw = false;
                } else {
                    cairo_pattern_t* p = gradientPattern(gr, alpha);
                    cairo_set_source(cr, p);
                    cairo_pattern_destroy(p);
                }
            }
            if (draw) {
                replayFill(cmds, g, sink);
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_fill(cr);
            }
            cairo_new_path(cr);
        }
        replayStrokes(cmds, g, sink, [&](const Graphics::LineStyle& ls) {
            setColor(cr, ls.color, ls.alpha * alpha);
            strokePath(cr, ls);
        });
        cairo_new_path(cr);
    });
    cairo_restore(cr);
}

bool graphicsContains(const Graphics& graphics, Point p, bool includeStrokes) {
    const Cmds& cmds = graphics.commands();
    if (cmds.empty() || !std::isfinite(p.x) || !std::isfinite(p.y)) return false;
    cairo_t* cr = scratch();
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_new_path(cr);
    CairoSink sink(cr);
    bool hit = false;
    forEachGroup(cmds, [&](const Group& g) {
        if (hit) return;
        if (g.fill) {
            replayFill(cmds, g, sink);
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
            hit = cairo_in_fill(cr, p.x, p.y);
            cairo_new_path(cr);
        }
        if (!hit && includeStrokes) {
            replayStrokes(cmds, g, sink, [&](const Graphics::LineStyle& ls) {
                applyLineStyle(cr, ls);
                if (ls.thickness == 0) cairo_set_line_width(cr, 1);
                if (!hit) hit = cairo_in_stroke(cr, p.x, p.y);
                cairo_new_path(cr);
            });
        }
        cairo_new_path(cr);
    });
    cairo_restore(cr);
    return hit;
}

Rect graphicsBounds(const Graphics& graphics) {
    const Cmds& cmds = graphics.commands();
    BoundsSink fills, strokes;
    forEachGroup(cmds, [&](const Group& g) {
        if (g.fill) replayFill(cmds, g, fills);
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

}  // namespace rt::render
