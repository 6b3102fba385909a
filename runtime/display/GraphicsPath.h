#pragma once

#include <cstddef>
#include <functional>
#include <vector>

#include "runtime/display/Graphics.h"
#include "runtime/geom/Geometry.h"

namespace rt::drawing {

// The geometry of a Graphics command list under Flash's drawing rules: a fill covers the paths
// drawn until the next fill or end-fill (even-odd), and the segments drawn while a line style is
// set are stroked on top of that fill. The renderer paints from it; bounds and hit tests are
// computed from it without painting.

using Commands = std::vector<Graphics::Command>;

// Where path primitives go: a painter's path, a bounds accumulator, a flattener.
class PathSink {
public:
    virtual ~PathSink() = default;
    virtual void moveTo(Point p) = 0;
    virtual void lineTo(Point p) = 0;
    virtual void cubicTo(Point c1, Point c2, Point p) = 0;
    virtual void closePath() = 0;
};

// The pen as the commands move it.
struct Pen {
    Point at;     // current point
    Point start;  // start of the current subpath
};

// One run of commands sharing a fill (none, a colour or a gradient).
struct Group {
    std::size_t begin = 0, end = 0;
    const Graphics::Command* fill = nullptr;    // Fill or GradientFill; null: no fill
    const Graphics::LineStyle* line = nullptr;  // line style at the start of the group
    Pen pen;                                    // pen at the start of the group
};

// Calls fn(group) for each group in order.
void forEachGroup(const Commands& cmds, const std::function<void(const Group&)>& fn);
// Emits the fill geometry of a group.
void replayFill(const Commands& cmds, const Group& g, PathSink& sink);
// Emits each run of stroked segments and calls done(style) after each run.
void replayStrokes(const Commands& cmds, const Group& g, PathSink& sink,
                   const std::function<void(const Graphics::LineStyle&)>& done);
// Whether the group draws anything but moves.
bool groupHasGeometry(const Commands& cmds, const Group& g);
// Whether the style draws a line (thickness 0 is a hairline of one device pixel).
bool lineActive(const Graphics::LineStyle* ls);

// Bounds of the geometry: curves by their extrema, lines padded by half their thickness (a
// hairline by half a unit).
Rect bounds(const Graphics& graphics);
// Whether `p` is inside a fill (even-odd), or on a line when `includeStrokes`. Curves are
// flattened to within a hundredth of a unit; a hairline counts as one unit wide.
bool contains(const Graphics& graphics, Point p, bool includeStrokes);

// The miter limit lines are drawn with (Flash's).
constexpr double MITER_LIMIT = 3;
// How far mitred corners and square caps may reach past bounds() (0 without either).
double miterOverhang(const Graphics& graphics);

}  // namespace rt::drawing
