#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "runtime/geom/Geometry.h"

namespace rt {

enum class LineCap { Round, Butt, Square };
enum class LineJoin { Round, Miter, Bevel };
enum class GradientType { Linear, Radial };

struct GradientStop {
    double ratio;         // 0..1 along the gradient
    std::uint32_t color;  // 0xRRGGBB
    double alpha;         // 0..1
};

// A gradient in the item's own space: linear from (x0, y0) to (x1, y1); radial centred at
// (x0, y0) growing to radius r1 (focal point (x1, y1) when given, else the centre).
struct Gradient {
    GradientType type = GradientType::Linear;
    std::vector<GradientStop> stops;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, r1 = 0;
};

// A vector drawing surface in the manner of a Flash Graphics object: paths drawn between a
// begin-fill and the next fill or end-fill are filled together (even-odd), and every segment
// drawn with a line style set is stroked.
class Graphics {
public:
    struct MoveTo {
        double x, y;
    };
    struct LineTo {
        double x, y;
    };
    struct CurveTo {
        double cx, cy, x, y;
    };  // quadratic
    struct CubicTo {
        double c1x, c1y, c2x, c2y, x, y;
    };
    struct Rectangle {
        double x, y, w, h;
    };
    struct RoundRect {
        double x, y, w, h, ellipseW, ellipseH;
    };  // corner ellipse size
    struct Circle {
        double x, y, r;
    };
    struct Ellipse {
        double x, y, w, h;
    };  // bounding box
    struct Fill {
        std::uint32_t color;
        double alpha;
    };
    struct GradientFill {
        Gradient gradient;
    };
    struct EndFill {};
    struct LineStyle {
        double thickness;  // < 0 or NaN: no line
        std::uint32_t color;
        double alpha;
        LineCap cap;
        LineJoin join;
    };
    struct ClosePath {};
    using Command = std::variant<MoveTo, LineTo, CurveTo, CubicTo, Rectangle, RoundRect, Circle,
                                 Ellipse, Fill, GradientFill, EndFill, LineStyle, ClosePath>;

    void clear();
    void beginFill(std::uint32_t rgb, double alpha = 1.0);
    void beginGradientFill(Gradient gradient);
    void endFill();
    void lineStyle(double thickness, std::uint32_t rgb = 0, double alpha = 1.0,
                   LineCap cap = LineCap::Round, LineJoin join = LineJoin::Round);
    void noLine();
    void moveTo(double x, double y);
    void lineTo(double x, double y);
    void curveTo(double controlX, double controlY, double x, double y);
    void cubicCurveTo(double c1x, double c1y, double c2x, double c2y, double x, double y);
    void closePath();
    void drawRect(double x, double y, double w, double h);
    void drawRoundRect(double x, double y, double w, double h, double ellipseW,
                       double ellipseH = -1);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double w, double h);
    // SVG path data ("M0 0 L10 0 Z", relative forms, curves and arcs). Returns false and draws
    // nothing when the data cannot be parsed.
    bool drawPathData(const std::string& svgPathData);

    const std::vector<Command>& commands() const { return _commands; }
    bool empty() const { return _commands.empty(); }
    // Bounds of everything drawn, strokes included; curves by their extrema.
    Rect bounds() const;
    // Whether the point is inside a filled area (or on a stroke when `includeStrokes`).
    bool containsPoint(Point p, bool includeStrokes = true) const;

    // Called after every change so the owner can redraw.
    void setChangeListener(std::function<void()> fn) { _onChange = std::move(fn); }

private:
    void push(Command c);
    std::vector<Command> _commands;
    std::function<void()> _onChange;
    mutable bool _boundsValid = false;
    mutable Rect _bounds;
};

}  // namespace rt
