#include "src/PaperFoldAnimationGeometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace frettle {

namespace {

constexpr double PI = std::numbers::pi;
constexpr double HALF = PaperFoldAnimationGeometry::SHEET_SIZE / 2;  // 375
constexpr double QUARTER = HALF / 2;                                 // 187.5, the gate creases

// How far the eye is above the page, in design pixels: enough perspective that a rising flap
// grows a little towards the viewer.
constexpr double CAMERA = 2200;
// Freshly opened panels still stand up a little from their creases, which shows in their shading;
// it settles by frame 80.
constexpr double RESIDUAL_LIFT = 0.10;
// Folded paper does not reach quite as far as the crease it is laid against (its thickness), so
// the layers show at the seam and the open edge.
constexpr double GATE_SLOP = 3;
constexpr double LOWER_SLOP = 6;
// Crumpled facets come in steps of grey.
constexpr double SHADE_STEP = 0.15;
constexpr double DARKEST_TONE = 0.3;

struct Vec3 {
    double x = 0, y = 0, z = 0;
};
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 normalized(Vec3 v) {
    double n = std::sqrt(dot(v, v));
    return n > 0 ? Vec3{v.x / n, v.y / n, v.z / n} : Vec3{0, 0, 1};
}
// Light from the upper left, in front of the sheet.
const Vec3 LIGHT = normalized({-0.35, -0.55, 1.0});

double clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
double smooth(double t) {
    t = clamp01(t);
    return t * t * (3 - 2 * t);
}
double lerp(double a, double b, double t) { return a + (b - a) * t; }

// How dark a face with this normal looks: 0 for paper lying flat (or turned towards the light),
// more as it turns away and as it is seen edge-on.
double shadeOf(Vec3 normal) {
    Vec3 n = normalized(normal);
    if (n.z < 0) n = {-n.x, -n.y, -n.z};  // the side facing the viewer
    double lit = dot(n, LIGHT) / LIGHT.z;
    return std::clamp((1 - lit) * 0.8 + 0.25 * (1 - n.z), 0.0, 0.34);
}

// Deterministic noise in 0 … 1 from a seed and up to three integers.
double hash01(std::uint32_t seed, int a, int b, int c) {
    std::uint32_t h = seed * 0x9E3779B1u;
    h ^= static_cast<std::uint32_t>(a) * 0x85EBCA77u;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<std::uint32_t>(b) * 0xC2B2AE3Du;
    h = (h << 11) | (h >> 21);
    h ^= static_cast<std::uint32_t>(c) * 0x27D4EB2Fu;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    h *= 0x297A2D39u;
    h ^= h >> 15;
    return h / 4294967296.0;
}

// A smooth periodic function of the angle in −1 … 1, made of a few waves with seeded phases.
double wave(std::uint32_t seed, int salt, double angle, std::initializer_list<int> frequencies) {
    double sum = 0, weight = 0;
    int k = 0;
    for (int f : frequencies) {
        double amp = 1.0 / (1 + k);
        sum += amp * std::sin(f * angle + 2 * PI * hash01(seed, salt, k, 7));
        weight += amp;
        ++k;
    }
    return sum / weight;
}

// ---- Folding (frames 1 … 80) ----

struct Angles {
    double left, right, lower;              // as shown
    double pureLeft, pureRight, pureLower;  // the unfolding alone, without the settling lift
    double settle;                          // 1 at frame 50 … 0 at frame 80
};

Angles anglesAt(int frame) {
    Angles a{};
    double lift = RESIDUAL_LIFT;
    if (frame <= PaperFoldAnimationGeometry::OPEN_FRAME) {
        // The folds open one after the other, each easing in and out, slightly overlapping.
        double u = (frame - 1) / 49.0;
        a.pureLeft = PI * (1 - smooth(u / 0.38));
        a.pureRight = PI * (1 - smooth((u - 0.22) / 0.38));
        a.pureLower = PI * (1 - smooth((u - 0.56) / 0.44));
        a.settle = 1;
    } else {
        a.settle = 1 - smooth((frame - PaperFoldAnimationGeometry::OPEN_FRAME) / 30.0);
        lift *= a.settle;
    }
    // The lift is there once a panel is open and gone while it is folded flat.
    auto shown = [lift](double pure) { return pure + lift * (1 - pure / PI); };
    a.left = shown(a.pureLeft);
    a.right = shown(a.pureRight);
    a.lower = shown(a.pureLower);
    return a;
}

enum class Column { Left, Middle, Right };

struct Panel {
    Column column;
    bool lower;  // in the lower half
    double x0, x1, y0, y1;
};

// The flaps bend a little as they turn, so each is cut in two along its bend.
constexpr double GATE_BEND = QUARTER * 1.5;
constexpr double LOWER_BEND = HALF / 2;
constexpr double BEND = 0.22;
constexpr double BEND_OVERLAP = 0.75;

std::vector<Panel> makePanels() {
    struct Span {
        Column column;
        double from, to;
    };
    const Span columns[] = {{Column::Left, -HALF, -GATE_BEND},
                            {Column::Left, -GATE_BEND, -QUARTER},
                            {Column::Middle, -QUARTER, QUARTER},
                            {Column::Right, QUARTER, GATE_BEND},
                            {Column::Right, GATE_BEND, HALF}};
    const double rows[][2] = {{-HALF, 0}, {0, LOWER_BEND}, {LOWER_BEND, HALF}};
    std::vector<Panel> panels;
    for (const auto& row : rows)
        for (const auto& col : columns)
            panels.push_back({col.column, row[0] >= 0, col.from, col.to, row[0], row[1]});
    return panels;
}
const std::vector<Panel> PANELS = makePanels();

double foldedness(double angle) { return (1 - std::cos(angle)) / 2; }

// A flap turned to `angle` about its crease, seen side-on: how far a point `d` from the crease
// lies along the page and above it. The part near the crease leads and the rest lags, so the
// flap bows as it turns.
struct Profile {
    double along, up;
};
Profile bent(double d, double angle, double bendAt) {
    double b = BEND * std::sin(angle);
    double inner = std::min(d, bendAt), outer = std::max(0.0, d - bendAt);
    return {std::cos(angle - b) * inner + std::cos(angle + b) * outer,
            std::sin(angle - b) * inner + std::sin(angle + b) * outer};
}

// Where a point of the flat sheet is with the folds at `a`: first the lower half turns about the
// middle crease (it was folded first), then the quarters about the gate creases.
Vec3 place(Column column, bool lower, double x, double y, const Angles& a) {
    Vec3 p{x, y, 0};
    if (lower) {
        double d = p.y * (1 - LOWER_SLOP / HALF * foldedness(a.lower));
        Profile f = bent(d, a.lower, LOWER_BEND);
        p = {p.x, f.along, f.up};
    }
    if (column != Column::Middle) {
        double angle = column == Column::Left ? a.left : a.right;
        double side = column == Column::Left ? -1 : 1;
        double d = std::abs(p.x - side * QUARTER) * (1 - GATE_SLOP / QUARTER * foldedness(angle));
        Profile f = bent(d, angle, GATE_BEND - QUARTER);
        // What the lower half's turn lifted goes round with the flap.
        double s = std::sin(angle), c = std::cos(angle);
        p.x = side * (QUARTER + f.along) - side * p.z * s;
        p.z = f.up + p.z * c;
    }
    return p;
}
Vec3 place(const Panel& panel, double x, double y, const Angles& a) {
    return place(panel.column, panel.lower, x, y, a);
}

struct View {
    double shiftX = 0, shiftY = 0;
    rt::Point project(Vec3 p) const {
        double k = CAMERA / (CAMERA - p.z);
        return {(p.x + shiftX) * k, (p.y + shiftY) * k};
    }
};

// Stacking among faces at the same height: the later fold lies on top, and a turned-over stack
// lies upside down.
double rankOf(const Panel& panel, const Angles& a) {
    bool lowerOnTop = a.pureLower > PI / 2;
    if (panel.column == Column::Middle) return panel.lower && lowerOnTop ? 1 : 0;
    double side = panel.column == Column::Left ? a.pureLeft : a.pureRight;
    if (side > PI / 2) return panel.lower ? 2 : 3;
    return panel.lower && lowerOnTop ? 1 : 0;
}

double polygonArea(const std::vector<rt::Point>& pts) {
    double area = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        const auto& q = pts[(i + 1) % pts.size()];
        area += p.x * q.y - q.x * p.y;
    }
    return area / 2;
}

// The shadow a flap's free edge throws beyond it: wider and darker as the edge rises, fading to
// nothing as the flap comes to lie open (the sheet's own shadow takes over), and a thin seam
// shadow while it lies folded (`restAlpha`).
void castBand(PaperBand& band, double shown, double pure, double restAlpha) {
    double lift = std::sin(shown);
    band.width = 6 + 80 * lift;
    band.alpha = 0.22 * (restAlpha + (1 - restAlpha) * lift) *
                 std::min(1.0, 3 * std::abs(std::cos(shown))) * std::min(1.0, pure / 0.35);
}

// Shading along a crease: the rounded edge of a fold while it lies folded, gone while the panel
// stands upright, then the valley of the opened crease, which stays as a mark until the sheet
// settles.
double valleyAlpha(double pure, double settle) {
    if (pure > PI / 2) {
        double t = (pure - PI / 2) / (PI / 2);
        return 0.12 * t * t;
    }
    return 0.22 * (1 - pure / (PI / 2)) * settle;
}

// Lays a band along the segment from `a` to `b`; `across` is the direction it extends in (for
// valleys the band is centred on the segment).
void layBand(PaperBand& band, rt::Point a, rt::Point b, rt::Point across, bool centred) {
    band.across = across;
    rt::Point along{-across.y, across.x};  // the band's length direction
    double ta = a.x * along.x + a.y * along.y, tb = b.x * along.x + b.y * along.y;
    rt::Point start = ta <= tb ? a : b;
    band.length = std::abs(tb - ta);
    if (centred) start = {start.x - across.x * band.width / 2, start.y - across.y * band.width / 2};
    band.origin = start;
}

}  // namespace

PaperFoldAnimationGeometry::Folds PaperFoldAnimationGeometry::foldsAt(int frame) {
    frame = std::clamp(frame, 1, EXPANDED_FRAME);
    Angles a = anglesAt(frame);
    return {a.left, a.right, a.lower};
}

PaperFoldFrame PaperFoldAnimationGeometry::frame(int frame) const {
    frame = std::clamp(frame, 1, TOTAL_FRAMES);
    return frame <= EXPANDED_FRAME ? folding(frame) : crumpling(frame);
}

PaperFoldFrame PaperFoldAnimationGeometry::folding(int frame) const {
    PaperFoldFrame out;
    out.frame = frame;
    const Angles a = anglesAt(frame);
    // The settling lift only shades the panels: placed, an opened panel lies flat and square to
    // the page, which is also what keeps the large open frames cheap to draw.
    Angles shape = a;
    shape.left = a.pureLeft;
    shape.right = a.pureRight;
    shape.lower = a.pureLower;

    // What the packet covers on the page, seen straight from above (without the settling lift,
    // so that the open sheet is exactly the full square): kept centred on the origin.
    double left = -QUARTER - QUARTER * std::max(0.0, std::cos(a.pureLeft));
    double right = QUARTER + QUARTER * std::max(0.0, std::cos(a.pureRight));
    double top = -HALF;
    double bottom = HALF * std::max(0.0, std::cos(a.pureLower));
    View view{-(left + right) / 2, -(top + bottom) / 2};
    double w = right - left, h = bottom - top;
    out.outline = {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
    double side = std::min(w, h);
    out.content = {-side / 2, -side / 2, side, side};

    // Crease and edge lines are there while the paper is folded and fade as it settles.
    const double edgeAlpha = 0.6 * a.settle;

    struct Placed {
        PaperFace face;
        double depth;
    };
    std::vector<Placed> placed;
    placed.reserve(PANELS.size());
    for (const Panel& panel : PANELS) {
        // A flap's two pieces overlap a little at its bend, so no seam shows between them.
        auto bend = [](double v, double at) { return std::abs(std::abs(v) - at) < 1e-9; };
        const bool bends[4] = {bend(panel.y0, LOWER_BEND) && panel.lower, bend(panel.x1, GATE_BEND),
                               bend(panel.y1, LOWER_BEND), bend(panel.x0, GATE_BEND)};
        const double x0 = panel.x0 - (bends[3] ? BEND_OVERLAP : 0),
                     x1 = panel.x1 + (bends[1] ? BEND_OVERLAP : 0);
        const double y0 = panel.y0 - (bends[0] ? BEND_OVERLAP : 0),
                     y1 = panel.y1 + (bends[2] ? BEND_OVERLAP : 0);
        Vec3 c[4] = {place(panel, x0, y0, shape), place(panel, x1, y0, shape),
                     place(panel, x1, y1, shape), place(panel, x0, y1, shape)};
        PaperFace face;
        for (const Vec3& p : c) face.points.push_back(view.project(p));
        if (std::abs(polygonArea(face.points)) < 1) continue;  // seen edge-on
        // Lit as it stands, lifted a little from its crease once open.
        Vec3 lit[3] = {place(panel, panel.x0, panel.y0, a), place(panel, panel.x1, panel.y0, a),
                       place(panel, panel.x0, panel.y1, a)};
        face.shade = shadeOf(cross(lit[1] - lit[0], lit[2] - lit[0]));
        face.edgeAlpha = edgeAlpha;
        // A flap's bend is not a crease.
        face.hiddenEdges = {bends[0], bends[1], bends[2], bends[3]};
        double depth = (c[0].z + c[1].z + c[2].z + c[3].z) / 4 + 0.5 * rankOf(panel, shape);
        placed.push_back({std::move(face), depth});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& p, const Placed& q) { return p.depth < q.depth; });
    for (auto& p : placed) out.faces.push_back(std::move(p.face));
    if (frame >= OPEN_FRAME) {
        // Opened, the pieces lie side by side: they may be filled together, with the creases
        // and the edge drawn over them as lines.
        out.tiled = true;
        for (auto& face : out.faces) {
            face.edgeAlpha = 0;
            face.hiddenEdges.clear();
        }
        if (std::all_of(out.faces.begin(), out.faces.end(),
                        [](const PaperFace& f) { return f.shade < 1e-3; }))
            out.faces = {PaperFace{out.outline, 0, 0, {}}};
        if (edgeAlpha > 0.005) {
            PaperLine rim{out.outline, edgeAlpha};
            rim.points.push_back(out.outline.front());
            out.creases.push_back(std::move(rim));
            out.creases.push_back({{{-QUARTER, -HALF}, {-QUARTER, HALF}}, edgeAlpha});
            out.creases.push_back({{{QUARTER, -HALF}, {QUARTER, HALF}}, edgeAlpha});
            out.creases.push_back({{{-HALF, 0}, {HALF, 0}}, edgeAlpha});
        }
    }

    // The flaps' free edges and the creases, where they are now.
    auto at = [&](Column column, bool lower, double x, double y) {
        return view.project(place(column, lower, x, y, shape));
    };
    constexpr auto L = Column::Left, M = Column::Middle, R = Column::Right;
    bool lowerOpen = a.pureLower < PI / 2;
    {
        rt::Point p0 = at(L, false, -HALF, -HALF),
                  p1 = lowerOpen ? at(L, true, -HALF, HALF) : at(L, false, -HALF, 0);
        castBand(out.leftShadow, a.left, a.pureLeft, 0.35);
        double dir = std::cos(a.pureLeft) >= 0 ? -1 : 1;
        layBand(out.leftShadow, p0, p1, {dir, 0}, false);
    }
    {
        rt::Point p0 = at(R, false, HALF, -HALF),
                  p1 = lowerOpen ? at(R, true, HALF, HALF) : at(R, false, HALF, 0);
        castBand(out.rightShadow, a.right, a.pureRight, 0.35);
        double dir = std::cos(a.pureRight) >= 0 ? 1 : -1;
        layBand(out.rightShadow, p0, p1, {dir, 0}, false);
    }
    {
        rt::Point p0 = at(L, true, -HALF, HALF), p1 = at(R, true, HALF, HALF);
        castBand(out.lowerShadow, a.lower, a.pureLower, 0);
        double dir = std::cos(a.pureLower) >= 0 ? 1 : -1;
        layBand(out.lowerShadow, p0, p1, {0, dir}, false);
    }
    auto valley = [&](PaperBand& band, double pure, rt::Point p0, rt::Point p1, rt::Point across) {
        band.width = 26;
        band.alpha = valleyAlpha(pure, a.settle);
        layBand(band, p0, p1, across, true);
    };
    // An opened gate crease runs on under the lower half while that is turned up over it; only
    // the part beyond the lifted half's free edge is in view.
    auto gateEnd = [&](double pure, double x) {
        if (lowerOpen) return at(M, true, x, HALF);
        rt::Point end = at(M, false, x, 0);
        if (pure < PI / 2) end.y = std::min(end.y, at(M, true, 0, HALF).y);
        return end;
    };
    valley(out.extraShadow1, a.pureLeft, at(M, false, -QUARTER, -HALF),
           gateEnd(a.pureLeft, -QUARTER), {1, 0});
    valley(out.extraShadow3, a.pureRight, at(M, false, QUARTER, -HALF),
           gateEnd(a.pureRight, QUARTER), {1, 0});
    valley(out.extraShadow2, a.pureLower, at(L, false, -HALF, 0), at(R, false, HALF, 0), {0, 1});
    return out;
}

PaperFoldFrame PaperFoldAnimationGeometry::crumpling(int frame) const {
    PaperFoldFrame out;
    out.frame = frame;
    out.tiled = true;
    const bool fromOpen = frame >= CRUMPLE_FROM_OPEN;
    const int first = fromOpen ? CRUMPLE_FROM_OPEN : CRUMPLE_FROM_EXPANDED;
    const double c = (frame - first) / double(CRUMPLE_FRAMES - 1);  // 0 … 1
    // Paper gives quickly at first, then packs tighter.
    const double e = 1 - std::pow(1 - c, 1.6);
    out.shadowLift = e;
    out.shadowRings = 1;
    out.content = {-HALF, -HALF, SHEET_SIZE, SHEET_SIZE};

    // A grid over the sheet is mapped into a lumpy disc: each grid ring goes to a ring of the
    // disc (so pieces never overlap), with seeded wobble in the rim and the interior, and seeded
    // heights that make facets.
    constexpr int N = 8;
    const std::uint32_t seed = _seed;
    const double rimWobble = 0.09 * std::sin(PI * c) + 0.04 * c;
    auto radiusAt = [&](double angle) {
        double square = HALF / std::max(std::abs(std::cos(angle)), std::abs(std::sin(angle)));
        double ball = BALL_RADIUS * (1 + 0.09 * wave(seed, 1, angle, {2, 3, 5}) +
                                     0.04 * wave(seed, 2, angle, {7, 9}));
        double r = std::exp(lerp(std::log(square), std::log(ball), e));
        return r * (1 + rimWobble * wave(seed, 3, angle, {11, 17, 23}));
    };
    const double spin = 0.5 * e;
    // Outer parts of the sheet wrap round the ball and are seen foreshortened.
    const double wrap = std::sin(0.42 * PI);
    auto ringOf = [&](double rho) { return lerp(rho, std::sin(rho * 0.42 * PI) / wrap, e); };
    const double relief = 50 * std::sqrt(c) * (1 - 0.45 * c);

    struct Vertex {
        rt::Point p;
        double z;
    };
    std::vector<Vertex> grid((N + 1) * (N + 1));
    auto vertex = [&](int i, int j) -> Vertex& { return grid[j * (N + 1) + i]; };
    for (int j = 0; j <= N; ++j) {
        for (int i = 0; i <= N; ++i) {
            double u = -1 + 2.0 * i / N, v = -1 + 2.0 * j / N;
            bool rim = i == 0 || j == 0 || i == N || j == N;
            if (!rim) {
                // Less than half a cell, so the grid keeps its order.
                u += (hash01(seed, i, j, 3) - 0.5) * 0.7 / N * c;
                v += (hash01(seed, i, j, 4) - 0.5) * 0.7 / N * c;
            }
            double rho = std::max(std::abs(u), std::abs(v));
            Vertex& vx = vertex(i, j);
            if (rho < 1e-9) {
                vx = {{0, 0}, relief * (hash01(seed, i, j, 5) - 0.5) * 2};
                continue;
            }
            double angle = std::atan2(v, u);
            double r = radiusAt(angle);
            double dist = ringOf(rho) * r;
            vx.p = {dist * std::cos(angle + spin), dist * std::sin(angle + spin)};
            double dome = std::sqrt(std::max(0.0, 1.08 * r * 1.08 * r - dist * dist));
            vx.z = 0.35 * e * dome + relief * (hash01(seed, i, j, 5) - 0.5) * 2;
        }
    }

    // Two triangles per cell. The diagonal is seeded where either would do; where the mapped cell
    // is thin or bent, the one that keeps both triangles the right way round is taken.
    struct Tri {
        int a[3][2];
    };
    auto turn = [&](int i0, int j0, int i1, int j1, int i2, int j2) {
        rt::Point p = vertex(i0, j0).p, q = vertex(i1, j1).p, r = vertex(i2, j2).p;
        return (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
    };
    std::vector<Tri> tris;
    tris.reserve(2 * N * N);
    for (int j = 0; j < N; ++j) {
        for (int i = 0; i < N; ++i) {
            // Corners in order 0 (i, j), 1 (i+1, j), 2 (i+1, j+1), 3 (i, j+1).
            double along02 =
                std::min(turn(i, j, i + 1, j, i + 1, j + 1), turn(i, j, i + 1, j + 1, i, j + 1));
            double along13 =
                std::min(turn(i, j, i + 1, j, i, j + 1), turn(i + 1, j, i + 1, j + 1, i, j + 1));
            double cell = turn(i, j, i + 1, j, i + 1, j + 1) + turn(i, j, i + 1, j + 1, i, j + 1);
            bool flip = hash01(seed, i, j, 6) < 0.5;
            if (std::min(along02, along13) < 0.15 * cell / 2) flip = along13 > along02;
            int q[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            int t1[3] = {0, 1, flip ? 3 : 2}, t2[3] = {flip ? 1 : 0, 2, 3};
            for (const int* t : {t1, t2}) {
                Tri tri{};
                for (int k = 0; k < 3; ++k) {
                    tri.a[k][0] = q[t[k]][0];
                    tri.a[k][1] = q[t[k]][1];
                }
                tris.push_back(tri);
            }
        }
    }
    for (const Tri& t : tris) {
        const Vertex& p0 = vertex(t.a[0][0], t.a[0][1]);
        const Vertex& p1 = vertex(t.a[1][0], t.a[1][1]);
        const Vertex& p2 = vertex(t.a[2][0], t.a[2][1]);
        Vec3 n = cross(Vec3{p1.p.x - p0.p.x, p1.p.y - p0.p.y, p1.z - p0.z},
                       Vec3{p2.p.x - p0.p.x, p2.p.y - p0.p.y, p2.z - p0.z});
        // A few tones of grey: each is one fill of the painter's.
        double s = 0.9 * shadeOf(n) + 0.05 * e;
        PaperFace face;
        face.points = {p0.p, p1.p, p2.p};
        for (int k = 0; k < 3; ++k) face.corners.push_back(t.a[k][1] * (N + 1) + t.a[k][0]);
        face.shade = std::min(DARKEST_TONE, std::round(s / SHADE_STEP) * SHADE_STEP);
        out.faces.push_back(std::move(face));
    }

    // Where neighbouring facets turn sharply from each other the paper is creased; the lines
    // come in as the paper balls up (while the sheet is still large its tones show the creases).
    const double creaseAlpha = 0.45 * smooth((c - 0.35) / 0.3);
    if (creaseAlpha > 0.02) {
        auto shadeOfCell = [&](int i, int j) {
            const std::size_t k = 2 * static_cast<std::size_t>(j * N + i);
            return (out.faces[k].shade + out.faces[k + 1].shade) / 2;
        };
        for (int j = 0; j < N; ++j) {
            for (int i = 0; i < N; ++i) {
                double here = shadeOfCell(i, j);
                if (i + 1 < N && std::abs(here - shadeOfCell(i + 1, j)) > 0.12)
                    out.creases.push_back(
                        {{vertex(i + 1, j).p, vertex(i + 1, j + 1).p}, creaseAlpha});
                if (j + 1 < N && std::abs(here - shadeOfCell(i, j + 1)) > 0.12)
                    out.creases.push_back(
                        {{vertex(i, j + 1).p, vertex(i + 1, j + 1).p}, creaseAlpha});
            }
        }
    }
    // The folds of the just-opened sheet fade as it crumples.
    if (fromOpen) {
        double alpha = 0.6 * std::pow(1 - c, 1.5);
        if (alpha > 0.08) {
            PaperLine l{{}, alpha}, r{{}, alpha}, m{{}, alpha};
            for (int k = 0; k <= N; ++k) {
                l.points.push_back(vertex(N / 4, k).p);
                r.points.push_back(vertex(3 * N / 4, k).p);
                m.points.push_back(vertex(k, N / 2).p);
            }
            out.creases.push_back(std::move(l));
            out.creases.push_back(std::move(r));
            out.creases.push_back(std::move(m));
        }
    }

    // The rim, clockwise from the top left corner.
    for (int i = 0; i < N; ++i) out.outline.push_back(vertex(i, 0).p);
    for (int j = 0; j < N; ++j) out.outline.push_back(vertex(N, j).p);
    for (int i = N; i > 0; --i) out.outline.push_back(vertex(i, N).p);
    for (int j = N; j > 0; --j) out.outline.push_back(vertex(0, j).p);
    return out;
}

}  // namespace frettle
