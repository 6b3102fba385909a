/*
 * Draws a recorded list of drawing commands onto a cairo context. paintGraphics() walks the
 * commands group by group, replaying a group's fill and then its strokes through CairoSink, which
 * turns path calls into cairo's. Colours and gradients are set as the cairo source just before the
 * fill or stroke that uses them, with the caller's alpha multiplied in. The context's current path
 * is shared by all these steps, so it is cleared between them.
 */
#include "runtime/render/GraphicsPainter.h"

#include "runtime/display/GraphicsPath.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace rt::render {

namespace {

using drawing::Commands;
using drawing::Group;
using drawing::PathSink;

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

void setColor(cairo_t* cr, std::uint32_t rgb, double alpha) {
    // The colour is packed as 0xRRGGBB: 0xFF8000 becomes red 1.0, green 128/255 (about 0.5) and
    // blue 0.
    cairo_set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                          (rgb & 0xFF) / 255.0, std::clamp(alpha, 0.0, 1.0));
}

// The caller owns the returned pattern and must destroy it.
cairo_pattern_t* gradientPattern(const Gradient& gr, double alpha) {
    cairo_pattern_t* p;
    if (gr.type == GradientType::Radial) {
        // The focal point defaults to the centre.
        bool focal = gr.x1 != 0 || gr.y1 != 0;
        double fx = focal ? gr.x1 : gr.x0, fy = focal ? gr.y1 : gr.y0;
        // The gradient runs from a zero-radius circle at the focal point out to the circle around
        // the centre. cairo does not take negative radii, hence the absolute value.
        p = cairo_pattern_create_radial(fx, fy, 0, gr.x0, gr.y0, std::abs(gr.r1));
    } else {
        p = cairo_pattern_create_linear(gr.x0, gr.y0, gr.x1, gr.y1);
    }
    for (const auto& s : gr.stops)
        cairo_pattern_add_color_stop_rgba(p, std::clamp(s.ratio, 0.0, 1.0),
                                          ((s.color >> 16) & 0xFF) / 255.0,
                                          ((s.color >> 8) & 0xFF) / 255.0, (s.color & 0xFF) / 255.0,
                                          std::clamp(s.alpha * alpha, 0.0, 1.0));
    // Beyond the first and last stops the end colours continue.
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
    cairo_set_miter_limit(cr, drawing::MITER_LIMIT);
}

// Strokes the current path; thickness 0 is a hairline of one device pixel.
void strokePath(cairo_t* cr, const Graphics::LineStyle& ls) {
    applyLineStyle(cr, ls);
    if (ls.thickness == 0) {
        cairo_save(cr);
        // cairo keeps the path in device coordinates, so resetting the matrix leaves the shape in
        // place and makes the width of 1 a device pixel at whatever scale is set.
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        cairo_restore(cr);
    } else {
        cairo_stroke(cr);
    }
}

}  // namespace

void paintGraphics(cairo_t* cr, const Graphics& graphics, double alpha) {
    const Commands& cmds = graphics.commands();
    // Written as a negation so that a NaN alpha also returns here.
    if (cmds.empty() || !(alpha > 0)) return;
    cairo_save(cr);
    // cairo_save() does not cover the path, so one left by the caller would otherwise be drawn
    // along with the first group.
    cairo_new_path(cr);
    CairoSink sink(cr);
    drawing::forEachGroup(cmds, [&](const Group& g) {
        if (g.fill && drawing::groupHasGeometry(cmds, g)) {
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
                    // The context holds its own reference to the source, so this drops the one
                    // from gradientPattern().
                    cairo_pattern_destroy(p);
                }
            }
            if (draw) {
                drawing::replayFill(cmds, g, sink);
                // With the even-odd rule, a shape lying inside another in the same group cuts a
                // hole in it.
                cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                cairo_fill(cr);
            }
            cairo_new_path(cr);
        }
        // Strokes come after the fill, so the group's lines lie on top of it.
        drawing::replayStrokes(cmds, g, sink, [&](const Graphics::LineStyle& ls) {
            setColor(cr, ls.color, ls.alpha * alpha);
            strokePath(cr, ls);
        });
        cairo_new_path(cr);
    });
    cairo_restore(cr);
}

}  // namespace rt::render
