#include "runtime/render/GraphicsPainter.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "runtime/display/GraphicsPath.h"

using namespace rt;

namespace {

constexpr int SIZE = 120;

// The drawing painted into a transparent picture: its coverage per pixel.
class Painted {
public:
    explicit Painted(const Graphics& g)
        : _surface(cairo_image_surface_create(CAIRO_FORMAT_A8, SIZE, SIZE)) {
        cairo_t* cr = cairo_create(_surface);
        render::paintGraphics(cr, g, 1);
        cairo_destroy(cr);
        cairo_surface_flush(_surface);
    }
    ~Painted() { cairo_surface_destroy(_surface); }
    Painted(const Painted&) = delete;
    Painted& operator=(const Painted&) = delete;

    int coverage(int x, int y) const {
        return cairo_image_surface_get_data(
            _surface)[y * cairo_image_surface_get_stride(_surface) + x];
    }

private:
    cairo_surface_t* _surface;
};

struct Drawing {
    const char* name;
    void (*draw)(Graphics&);
    // How far the bounds may reach past the painted pixels: a pixel, or half a line where a butt
    // cap ends it (the bounds pad every line end by half its width).
    double slack = 1;
};

const Drawing DRAWINGS[] = {
    {"quadratic curve",
     [](Graphics& g) {
         g.beginFill(0);
         g.moveTo(10, 100);
         g.curveTo(60, 0, 110, 100);
     }},
    {"s-shaped cubic",
     [](Graphics& g) {
         g.beginFill(0);
         g.moveTo(10, 60);
         g.cubicCurveTo(40, -20, 80, 140, 110, 60);
         g.lineTo(110, 110);
         g.lineTo(10, 110);
     }},
    {"circle with a hole",
     [](Graphics& g) {
         g.beginFill(0);
         g.drawCircle(60, 60, 45);
         g.drawEllipse(40, 30, 40, 60);
     }},
    {"arc from path data",
     [](Graphics& g) {
         g.beginFill(0);
         ASSERT_TRUE(g.drawPathData("M20 70 A40 30 0 0 1 100 70 Z"));
     }},
    {"thick round line",
     [](Graphics& g) {
         g.lineStyle(12, 0);
         g.moveTo(20, 20);
         g.lineTo(100, 50);
         g.lineTo(30, 100);
     }},
    {"butt and square caps",
     [](Graphics& g) {
         g.lineStyle(10, 0, 1, LineCap::Butt, LineJoin::Bevel);
         g.moveTo(20, 30);
         g.lineTo(100, 30);
         g.lineStyle(10, 0, 1, LineCap::Square, LineJoin::Round);
         g.moveTo(30, 80);
         g.lineTo(90, 80);
     },
     6},
    {"stroked curve over a fill",
     [](Graphics& g) {
         g.beginFill(0);
         g.lineStyle(6, 0);
         g.moveTo(15, 90);
         g.curveTo(60, 10, 105, 90);
         g.closePath();
     }},
};

// The bounds and the hit test agree with what the painter draws: bounds hold every painted
// pixel and are no wider than them; fully covered pixels are hits and untouched ones are not.
TEST(GraphicsGeometry, BoundsAndHitsMatchWhatIsPainted) {
    for (const Drawing& d : DRAWINGS) {
        SCOPED_TRACE(d.name);
        Graphics g;
        d.draw(g);
        Painted picture(g);
        Rect b = g.bounds();
        double over = drawing::miterOverhang(g);
        Rect allowed{b.x - over, b.y - over, b.width + 2 * over, b.height + 2 * over};
        allowed = allowed.roundedOut();
        int left = SIZE, top = SIZE, right = -1, bottom = -1;
        int misses = 0;
        for (int y = 0; y < SIZE; ++y) {
            for (int x = 0; x < SIZE; ++x) {
                int c = picture.coverage(x, y);
                if (c > 0) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x + 1);
                    bottom = std::max(bottom, y + 1);
                }
                Point centre{x + 0.5, y + 0.5};
                if ((c == 255 && !g.containsPoint(centre)) || (c == 0 && g.containsPoint(centre)))
                    ++misses;
            }
        }
        ASSERT_GE(right, 0) << "nothing painted";
        EXPECT_EQ(misses, 0);
        EXPECT_LE(allowed.x, left);
        EXPECT_LE(allowed.y, top);
        EXPECT_GE(allowed.right(), right);
        EXPECT_GE(allowed.bottom(), bottom);
        // Tight: curves are bounded where they turn, not by their control points.
        EXPECT_GE(b.x, left - d.slack);
        EXPECT_GE(b.y, top - d.slack);
        EXPECT_LE(b.right(), right + d.slack);
        EXPECT_LE(b.bottom(), bottom + d.slack);
    }
}

}  // namespace
