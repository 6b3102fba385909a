#include "runtime/display/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "runtime/util/Log.h"

using namespace rt;

namespace {

void expectRectNear(const Rect& a, const Rect& b, double tol = 1e-6) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.width, b.width, tol);
    EXPECT_NEAR(a.height, b.height, tol);
}

// Where the last command leaves the pen.
Point endPoint(const Graphics::Command& c) {
    if (auto* m = std::get_if<Graphics::MoveTo>(&c)) return {m->x, m->y};
    if (auto* l = std::get_if<Graphics::LineTo>(&c)) return {l->x, l->y};
    if (auto* q = std::get_if<Graphics::CurveTo>(&c)) return {q->x, q->y};
    if (auto* b = std::get_if<Graphics::CubicTo>(&c)) return {b->x, b->y};
    return {std::nan(""), std::nan("")};
}

struct PathCase {
    const char* data;
    std::size_t commands;  // commands produced
    Point end;             // end of the last drawing command
    Rect bounds;           // of the path filled (curves to where they turn)
};

class PathData : public ::testing::TestWithParam<PathCase> {};

TEST_P(PathData, ParsesIntoCommands) {
    const PathCase& c = GetParam();
    Graphics g;
    g.beginFill(0);
    ASSERT_TRUE(g.drawPathData(c.data)) << c.data;
    ASSERT_EQ(g.commands().size(), c.commands + 1) << c.data;
    const auto& last = g.commands().back();
    const auto& lastDrawn = std::holds_alternative<Graphics::ClosePath>(last)
                                ? g.commands()[g.commands().size() - 2]
                                : last;
    Point e = endPoint(lastDrawn);
    EXPECT_NEAR(e.x, c.end.x, 1e-9) << c.data;
    EXPECT_NEAR(e.y, c.end.y, 1e-9) << c.data;
    expectRectNear(g.bounds(), c.bounds, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Svg, PathData,
    ::testing::Values(
        PathCase{"M0 0 L10 0 L10 10 Z", 4, {10, 10}, {0, 0, 10, 10}},
        // Relative move, then implicit relative lines.
        PathCase{"m10 10 l5 0 0 5 -5 0z", 5, {10, 15}, {10, 10, 5, 5}},
        // A repeated move pair is a line.
        PathCase{"M0 0 10 0 10 10", 3, {10, 10}, {0, 0, 10, 10}},
        PathCase{"M0,0H10V10H0z", 5, {0, 10}, {0, 0, 10, 10}},
        PathCase{"M5 5 h10 v-5 h-10 Z", 5, {5, 0}, {5, 0, 10, 5}},
        // Numbers run together: "1.5.5" is 1.5 and .5; "-1-2" is -1 and -2; exponents.
        PathCase{"M1.5.5L-1-2", 2, {-1, -2}, {-1, -2, 2.5, 2.5}},
        PathCase{"M0 0L1e1 0 1E1,1e+1", 3, {10, 10}, {0, 0, 10, 10}},
        PathCase{"M0 0C0 10 10 10 10 0", 2, {10, 0}, {0, 0, 10, 7.5}},
        // Smooth cubic: its first control mirrors (10, 10) about (10, 0), to (10, -10).
        PathCase{"M0 0C0 10 10 10 10 0S20 -10 20 0", 3, {20, 0}, {0, -7.5, 20, 15}},
        // A quadratic curve turns halfway to its control point; T mirrors the control (5, 10) to
        // (15, -10).
        PathCase{"M0 0Q5 10 10 0T20 0", 3, {20, 0}, {0, -5, 20, 10}},
        PathCase{"M0 0q5 10 10 0t10 0", 3, {20, 0}, {0, -5, 20, 10}},
        // A half circle of radius 10 over the top, in two quarter curves.
        PathCase{"M0 0A10 10 0 0 1 20 0", 3, {20, 0}, {0, -10, 20, 10}},
        // Flags written without separators; radius too small is scaled up to fit.
        PathCase{"M0 0a1 1 0 0020 0", 3, {20, 0}, {0, 0, 20, 10}},
        // Zero radius is a straight line.
        PathCase{"M0 0A0 5 0 0 1 10 10", 2, {10, 10}, {0, 0, 10, 10}},
        // After Z, drawing continues from the start of the closed subpath.
        PathCase{"M2 2 L4 2 L4 4 Z l3 0", 5, {5, 2}, {2, 2, 3, 2}}));

TEST(PathData, ArcPassesThroughItsMidpoint) {
    Graphics g;
    ASSERT_TRUE(g.drawPathData("M0 0A10 10 0 0 1 20 0"));
    // The first quarter ends at the top of the circle.
    auto* first = std::get_if<Graphics::CubicTo>(&g.commands()[1]);
    ASSERT_NE(first, nullptr);
    EXPECT_NEAR(first->x, 10, 1e-9);
    EXPECT_NEAR(first->y, -10, 1e-9);
    Graphics large;
    ASSERT_TRUE(large.drawPathData("M0 0A10 10 0 1 0 10 10"));  // three quarters
    EXPECT_EQ(large.commands().size(), 4u);
}

TEST(PathData, BadDataDrawsNothingAndLogs) {
    const char* bad[] = {
        "L10 10",                 // no move first
        "M0 0 L10",               // missing number
        "M0 0 X5 5",              // unknown command
        "M0 0 A10 10 0 2 0 5 5",  // flag is not 0 or 1
        "M0 0 Z 5 5",             // numbers after a close
        "M1e999 0",               // out of range
        "M0 0 L10 10 ,",          // dangling separator
        "10 10",                  // numbers without a command
    };
    for (const char* data : bad) {
        log::Capture capture;
        Graphics g;
        g.beginFill(0xFF0000);
        int changes = 0;
        g.setChangeListener([&] { ++changes; });
        EXPECT_FALSE(g.drawPathData(data)) << data;
        EXPECT_EQ(g.commands().size(), 1u) << data;
        EXPECT_EQ(changes, 0) << data;
        EXPECT_TRUE(capture.contains("bad path data")) << data;
    }
}

TEST(PathData, EmptyDataIsValidAndDrawsNothing) {
    Graphics g;
    EXPECT_TRUE(g.drawPathData(""));
    EXPECT_TRUE(g.drawPathData("  \n"));
    EXPECT_TRUE(g.empty());
}

TEST(GraphicsRecording, EveryChangeNotifiesTheOwner) {
    Graphics g;
    int changes = 0;
    g.setChangeListener([&] { ++changes; });
    g.beginFill(0x112233, 0.5);
    g.drawRect(0, 0, 10, 10);
    g.lineStyle(2);
    g.drawCircle(5, 5, 5);
    g.endFill();
    EXPECT_EQ(changes, 5);
    ASSERT_EQ(g.commands().size(), 5u);
    auto* fill = std::get_if<Graphics::Fill>(&g.commands()[0]);
    ASSERT_NE(fill, nullptr);
    EXPECT_EQ(fill->color, 0x112233u);
    EXPECT_DOUBLE_EQ(fill->alpha, 0.5);
    EXPECT_TRUE(g.drawPathData("M0 0L1 1"));
    EXPECT_EQ(changes, 6);  // one notice for the whole path
    g.clear();
    EXPECT_EQ(changes, 7);
    EXPECT_TRUE(g.empty());
    g.clear();  // nothing to clear: no notice
    EXPECT_EQ(changes, 7);
}

TEST(GraphicsRecording, NonFiniteCommandsAreIgnoredWithALogLine) {
    log::Capture capture;
    Graphics g;
    int changes = 0;
    g.setChangeListener([&] { ++changes; });
    double nan = std::numeric_limits<double>::quiet_NaN();
    double inf = std::numeric_limits<double>::infinity();
    g.drawRect(nan, 0, 1, 1);
    g.lineTo(0, inf);
    g.drawCircle(0, 0, nan);
    g.beginFill(0, nan);
    EXPECT_TRUE(g.empty());
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(capture.contains("non-finite"));
    g.lineStyle(nan);  // a NaN thickness is how "no line" is said
    EXPECT_EQ(g.commands().size(), 1u);
}

TEST(GraphicsBounds, StrokesAddHalfTheirThickness) {
    Graphics g;
    g.lineStyle(4);
    g.moveTo(0, 0);
    g.lineTo(10, 0);
    expectRectNear(g.bounds(), {-2, -2, 14, 4});

    Graphics fill;
    fill.beginFill(0);
    fill.drawRect(5, 5, 10, 20);
    expectRectNear(fill.bounds(), {5, 5, 10, 20});
    fill.lineStyle(2);
    fill.drawRect(0, 0, 4, 4);
    expectRectNear(fill.bounds(), {-1, -1, 16, 26});
}

TEST(GraphicsBounds, ShapesAndCurves) {
    struct Case {
        const char* name;
        void (*draw)(Graphics&);
        Rect bounds;
    };
    const Case cases[] = {
        {"circle", [](Graphics& g) { g.drawCircle(10, 10, 5); }, {5, 5, 10, 10}},
        {"ellipse", [](Graphics& g) { g.drawEllipse(0, 0, 20, 10); }, {0, 0, 20, 10}},
        {"roundRect", [](Graphics& g) { g.drawRoundRect(0, 0, 30, 20, 12); }, {0, 0, 30, 20}},
        {"negativeRect", [](Graphics& g) { g.drawRect(10, 10, -10, -5); }, {0, 5, 10, 5}},
        // A curve is bounded by where it turns, not by its control point.
        {"curve",
         [](Graphics& g) {
             g.moveTo(0, 0);
             g.curveTo(5, 10, 10, 0);
         },
         {0, 0, 10, 5}},
        {"cubic",
         [](Graphics& g) {
             g.moveTo(0, 0);
             g.cubicCurveTo(0, 10, 10, -10, 10, 0);
         },
         // y(t) = 30 t (1 - t)(1 - 2t) turns at ±5/√3.
         {0, -5 / std::sqrt(3.0), 10, 10 / std::sqrt(3.0)}},
        // A lone move draws nothing.
        {"moveOnly",
         [](Graphics& g) {
             g.moveTo(50, 50);
             g.lineTo(60, 60);
         },
         {50, 50, 10, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        g.beginFill(0);
        c.draw(g);
        expectRectNear(g.bounds(), c.bounds);
    }
}

TEST(GraphicsHitTest, FillsAreEvenOddAndStrokesOptional) {
    Graphics g;
    g.beginFill(0xFF0000);
    g.drawRect(0, 0, 100, 100);
    g.drawRect(25, 25, 50, 50);
    g.endFill();
    g.lineStyle(10, 0);
    g.moveTo(0, 150);
    g.lineTo(100, 150);

    struct Probe {
        Point p;
        bool withStrokes, withoutStrokes;
    };
    const Probe probes[] = {
        {{10, 10}, true, true},     // in the fill
        {{50, 50}, false, false},   // in the hole
        {{50, 152}, true, false},   // on the line
        {{50, 160}, false, false},  // below the line
        {{150, 50}, false, false},  // outside
    };
    for (const auto& pr : probes) {
        EXPECT_EQ(g.containsPoint(pr.p, true), pr.withStrokes) << pr.p.x << "," << pr.p.y;
        EXPECT_EQ(g.containsPoint(pr.p, false), pr.withoutStrokes) << pr.p.x << "," << pr.p.y;
    }
}

TEST(GraphicsHitTest, CircleIsRoundNotItsBox) {
    Graphics g;
    g.beginFill(0);
    g.drawCircle(50, 50, 50);
    EXPECT_TRUE(g.containsPoint({50, 50}));
    EXPECT_TRUE(g.containsPoint({90, 50}));
    EXPECT_FALSE(g.containsPoint({5, 5}));  // inside the box, outside the circle
}

}  // namespace
