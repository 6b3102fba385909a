#include "src/PaperFoldAnimation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <unordered_map>

namespace frettle {

namespace {

class PlainPaperFoldAnimation : public PaperFoldAnimation {
public:
    explicit PlainPaperFoldAnimation(std::uint32_t seed) : PaperFoldAnimation(seed) {}
};

constexpr std::uint32_t PAPER = 0xFFFFFF;
constexpr std::uint32_t DEEP_SHADE = 0x8E98A4;  // paper turned furthest from the light
constexpr std::uint32_t EDGE = 0xA9B1BB;
constexpr std::uint32_t CREASE = 0x8A939E;
constexpr std::uint32_t CAST = 0x3D4650;  // shadows thrown on paper and page
constexpr std::uint32_t PAPER_SHADOW = 0xD9DCE0;
constexpr std::uint32_t CONTACT_SHADOW = 0xC3C8CE;
constexpr std::uint32_t BALL_SHADOW = 0xCFD2D5;  // CONTACT_SHADOW at 3/4 over the page
constexpr double LINE_WIDTH = 1.5;

std::uint32_t mix(std::uint32_t a, std::uint32_t b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    auto ch = [&](int shift) {
        double x = ((a >> shift) & 0xFF) * (1 - t) + ((b >> shift) & 0xFF) * t;
        return static_cast<std::uint32_t>(std::lround(x)) << shift;
    };
    return ch(16) | ch(8) | ch(0);
}

std::uint32_t paperColor(double shade) { return mix(PAPER, DEEP_SHADE, shade); }

void polygon(rt::Graphics& g, const std::vector<rt::Point>& pts) {
    if (pts.size() < 3) return;
    g.moveTo(pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) g.lineTo(pts[i].x, pts[i].y);
    g.closePath();
}

void polyline(rt::Graphics& g, const std::vector<rt::Point>& pts) {
    if (pts.size() < 2) return;
    g.moveTo(pts[0].x, pts[0].y);
    for (std::size_t i = 1; i < pts.size(); ++i) g.lineTo(pts[i].x, pts[i].y);
}

// A band of shadow, drawn once in its own small space and then only moved, stretched, mirrored
// and faded: its picture is cached in that space (see the frame scripts), so placing it costs a
// blit. Bands run across x or, `horizontal`, across y; they are never rotated (a rotated picture
// is far dearer to draw).
rt::ShapePtr bandShape(const std::string& name, bool centred, bool horizontal) {
    auto shape = rt::Shape::create(name);
    rt::Gradient gradient;
    gradient.type = rt::GradientType::Linear;
    (horizontal ? gradient.y1 : gradient.x1) = PaperFoldAnimation::BAND_WIDTH;
    if (centred)
        gradient.stops = {{0, CAST, 0}, {0.5, CAST, 1}, {1, CAST, 0}};
    else
        gradient.stops = {{0, CAST, 1}, {0.35, CAST, 0.45}, {1, CAST, 0}};
    auto& g = shape->graphics();
    g.beginGradientFill(gradient);
    if (horizontal)
        g.drawRect(0, 0, PaperFoldAnimation::BAND_LENGTH, PaperFoldAnimation::BAND_WIDTH);
    else
        g.drawRect(0, 0, PaperFoldAnimation::BAND_WIDTH, PaperFoldAnimation::BAND_LENGTH);
    g.endFill();
    shape->setCacheAsBitmapMatrix(rt::Matrix::identity());
    shape->setVisible(false);
    return shape;
}

void placeBand(rt::Shape& shape, const PaperBand& band, bool horizontal) {
    bool shown = band.alpha > 0.003 && band.length > 0.5 && band.width > 0.5;
    shape.setVisible(shown);
    if (!shown) return;
    const double across = (horizontal ? band.across.y : band.across.x) < 0 ? -1 : 1;
    const double width = across * band.width / PaperFoldAnimation::BAND_WIDTH;
    const double length = band.length / PaperFoldAnimation::BAND_LENGTH;
    // The band's length runs a quarter turn clockwise from `across`; placed, it runs down or right.
    if (horizontal) {
        double left = across > 0 ? band.origin.x - band.length : band.origin.x;
        shape.setPosition(left, band.origin.y);
        shape.setScaleXY(length, width);
    } else {
        double top = across > 0 ? band.origin.y : band.origin.y - band.length;
        shape.setPosition(band.origin.x, top);
        shape.setScaleXY(width, length);
    }
    shape.setAlpha(std::min(1.0, band.alpha));
}

// The drop shadow: a few rings round the silhouette, each offset down and grown a little. Each
// ring is filled together with the silhouette (even-odd), so only the part outside the paper is
// painted, never the whole area under it.
void drawDropShadow(rt::Graphics& g, const PaperFoldFrame& f) {
    struct Ring {
        double offset, grow;
        std::uint32_t color;
        double alpha;
    };
    const std::array<Ring, 3> soft = {
        {{2, 1, CONTACT_SHADOW, 0.9}, {5, 3, PAPER_SHADOW, 0.8}, {10, 7, PAPER_SHADOW, 0.45}}};
    // A crumpled ball lies on the page: its one ring is drawn in the shadow's colour over the page
    // (an opaque fill is several times cheaper than a translucent one).
    const Ring single{5, 4, BALL_SHADOW, 1};
    const double lift = 1 + 1.5 * f.shadowLift;  // a ball stands off the page
    g.noLine();
    const int count = std::clamp(f.shadowRings, 1, 3);
    const auto& outline = f.outline;
    for (int k = 0; k < count; ++k) {
        const Ring& r = count == 1 ? single : soft[static_cast<std::size_t>(k)];
        std::vector<rt::Point> grown;
        grown.reserve(outline.size());
        for (const auto& p : outline) {
            double d = std::hypot(p.x, p.y);
            double s = d > 0 ? (d + r.grow * lift) / d : 1;
            grown.push_back({p.x * s + r.offset * lift * 0.3, p.y * s + r.offset * lift});
        }
        g.beginFill(r.color, r.alpha);
        polygon(g, grown);
        polygon(g, outline);
        g.endFill();
    }
}

// The outline of pieces of a tiling that name their shared corners: edges two pieces share
// cancel, the rest are chained into closed loops. Filled even-odd the loops cover the pieces.
std::vector<std::vector<rt::Point>> outlineOf(const std::vector<const PaperFace*>& faces) {
    std::unordered_map<std::uint64_t, int> edges;  // directed edge → times more than reversed
    std::unordered_map<int, rt::Point> where;
    auto id = [](int a, int b) {
        return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b);
    };
    for (const PaperFace* face : faces) {
        const auto& c = face->corners;
        for (std::size_t i = 0; i < c.size(); ++i) {
            int a = c[i], b = c[(i + 1) % c.size()];
            where[a] = face->points[i];
            auto reversed = edges.find(id(b, a));
            if (reversed != edges.end()) {
                if (--reversed->second == 0) edges.erase(reversed);
            } else {
                ++edges[id(a, b)];
            }
        }
    }
    std::unordered_multimap<int, int> from;
    for (const auto& [edge, count] : edges)
        for (int k = 0; k < count; ++k) from.emplace(int(edge >> 32), int(edge & 0xFFFFFFFFu));
    std::vector<std::vector<rt::Point>> loops;
    while (!from.empty()) {
        auto it = from.begin();
        const int start = it->first;
        int at = it->second;
        from.erase(it);
        std::vector<rt::Point> loop{where[start]};
        while (at != start) {
            loop.push_back(where[at]);
            auto next = from.find(at);
            if (next == from.end()) break;  // not closed; cannot happen for a tiling
            at = next->second;
            from.erase(next);
        }
        if (loop.size() >= 3) loops.push_back(std::move(loop));
    }
    return loops;
}

// Cairo's cost grows with each fill's and stroke's edges and area, so pieces are filled as few
// at a time as their stacking allows, and lines are drawn in opaque colours (cheaper than
// translucent ones) mixed for the paper they lie on.
void drawPaper(rt::Graphics& g, const PaperFoldFrame& f) {
    g.noLine();
    if (f.tiled) {
        // The whole outline in the commonest tone, then each other tone in one fill of its
        // outline: the cost of a fill grows with the length of its edges.
        std::map<std::uint32_t, std::vector<const PaperFace*>> tones;
        for (const auto& face : f.faces) tones[paperColor(face.shade)].push_back(&face);
        std::uint32_t base = PAPER;
        std::size_t most = 0;
        for (const auto& [color, faces] : tones)
            if (faces.size() > most) {
                most = faces.size();
                base = color;
            }
        g.beginFill(base);
        polygon(g, f.outline);
        g.endFill();
        for (const auto& [color, faces] : tones) {
            if (color == base) continue;
            g.beginFill(color);
            bool named = std::all_of(faces.begin(), faces.end(), [](const PaperFace* face) {
                return face->corners.size() == face->points.size();
            });
            if (named) {
                for (const auto& loop : outlineOf(faces)) polygon(g, loop);
            } else {
                for (const PaperFace* face : faces) polygon(g, face->points);
            }
            g.endFill();
        }
    } else {
        // Stacked pieces: back to front, each with its edge, so a piece on top hides what is
        // below it, edges included.
        for (const auto& face : f.faces) {
            const std::uint32_t color = paperColor(face.shade);
            const auto& hidden = face.hiddenEdges;
            const bool edged = face.edgeAlpha > 0.005;
            const std::uint32_t edge = mix(color, EDGE, face.edgeAlpha);
            const bool whole =
                edged && std::none_of(hidden.begin(), hidden.end(), [](bool h) { return h; });
            if (whole)
                g.lineStyle(LINE_WIDTH, edge);
            else
                g.noLine();
            g.beginFill(color);
            polygon(g, face.points);
            if (edged && !whole) {
                // Lines drawn inside the fill are stroked on top of it and add no area.
                g.lineStyle(LINE_WIDTH, edge);
                const auto& pts = face.points;
                for (std::size_t i = 0; i < pts.size(); ++i) {
                    if (i < hidden.size() && hidden[i]) continue;
                    const auto& q = pts[(i + 1) % pts.size()];
                    g.moveTo(pts[i].x, pts[i].y);
                    g.lineTo(q.x, q.y);
                }
            }
            g.endFill();
            g.noLine();
        }
    }
    // Creases by strength, each strength one stroke of all its lines.
    std::map<std::uint32_t, std::vector<const PaperLine*>> strengths;
    for (const auto& line : f.creases)
        if (line.alpha > 0.01)
            strengths[mix(PAPER, CREASE, std::round(line.alpha * 4) / 4)].push_back(&line);
    for (const auto& [color, lines] : strengths) {
        g.lineStyle(LINE_WIDTH, color, 1, rt::LineCap::Butt, rt::LineJoin::Bevel);
        for (const PaperLine* line : lines) polyline(g, line->points);
    }
    g.noLine();
}

}  // namespace

std::shared_ptr<PaperFoldAnimation> PaperFoldAnimation::create(std::uint32_t seed) {
    auto clip = std::make_shared<PlainPaperFoldAnimation>(seed);
    clip->setName(CLASS_NAME);
    clip->build();
    return clip;
}

PaperFoldAnimation::PaperFoldAnimation(std::uint32_t seed)
    : rt::Clip(TOTAL_FRAMES), _geometry(seed) {}

PaperFoldAnimation::~PaperFoldAnimation() = default;

void PaperFoldAnimation::build() {
    _baseShadow = rt::Shape::create(BASE_SHADOW);

    // The paper is drawn into the base's own graphics. The base and the content holder are
    // one-frame timelines whose first frame sets their pointer rules.
    _base = rt::Clip::create(1, BASE);
    _base->addFrameScript(1, [](rt::Clip& c) {
        c.setMouseEnabled(false);
        c.setMouseChildren(false);
    });
    _base->runFrameScripts();
    _container = rt::Clip::create(1, CONTAINER);
    _container->addFrameScript(1, [](rt::Clip& c) {
        // The holder lets presses through; what is put on it still takes them.
        c.setMouseEnabled(false);
        c.setMouseChildren(true);
    });
    _container->runFrameScripts();

    _lowerShadow = bandShape(LOWER_SHADOW, false, true);
    _leftShadow = bandShape(LEFT_SHADOW, false, false);
    _rightShadow = bandShape(RIGHT_SHADOW, false, false);
    _extraShadow1 = bandShape(EXTRA_SHADOW_1, true, false);
    _extraShadow3 = bandShape(EXTRA_SHADOW_3, true, false);
    _extraShadow2 = bandShape(EXTRA_SHADOW_2, true, true);

    addFrameChild(_baseShadow, 1, TOTAL_FRAMES);
    addFrameChild(_base, 1, TOTAL_FRAMES);
    addFrameChild(_lowerShadow, 1, FLAP_SHADOWS_LAST);
    addFrameChild(_leftShadow, 1, FLAP_SHADOWS_LAST);
    addFrameChild(_rightShadow, 1, FLAP_SHADOWS_LAST);
    addFrameChild(_extraShadow1, 1, EXTRA_SHADOWS_LAST);
    addFrameChild(_extraShadow3, 1, EXTRA_SHADOWS_LAST);
    addFrameChild(_extraShadow2, 1, EXTRA_SHADOWS_LAST);
    addFrameChild(_container, 1, TOTAL_FRAMES);

    // The parts are this clip's children, so the builder and scripts may hold them plainly.
    setFrameBuilder([this](rt::Clip&, int frame) { draw(frame); });

    addFrameScript(1, [this](rt::Clip& c) {
        c.stop();
        _base->setMouseEnabled(false);
        _base->setMouseChildren(false);
        _baseShadow->setMouseEnabled(false);
    });
    addFrameScript(20, [this](rt::Clip&) {
        for (auto* s : {_leftShadow.get(), _rightShadow.get(), _lowerShadow.get()}) {
            s->setMouseEnabled(false);
            s->setCacheAsBitmap(true);
        }
    });
    addFrameScript(50, [this](rt::Clip&) {
        for (auto* s : {_extraShadow1.get(), _extraShadow2.get(), _extraShadow3.get()})
            s->setCacheAsBitmap(true);
    });
    // Enters frame 1: its children, its drawing and its script.
    gotoAndStop(1);
}

void PaperFoldAnimation::draw(int frame) {
    const PaperFoldFrame f = _geometry.frame(frame);

    auto& shadow = _baseShadow->graphics();
    shadow.clear();
    drawDropShadow(shadow, f);

    auto& paper = _base->graphics();
    paper.clear();
    drawPaper(paper, f);

    // Parts that are off this frame keep their last placement; it is set again when they return.
    if (frame <= FLAP_SHADOWS_LAST) {
        placeBand(*_leftShadow, f.leftShadow, false);
        placeBand(*_rightShadow, f.rightShadow, false);
        placeBand(*_lowerShadow, f.lowerShadow, true);
    }
    if (frame <= EXTRA_SHADOWS_LAST) {
        placeBand(*_extraShadow1, f.extraShadow1, false);
        placeBand(*_extraShadow2, f.extraShadow2, true);
        placeBand(*_extraShadow3, f.extraShadow3, false);
    }

    const double scale = f.content.width / PaperFoldAnimationGeometry::SHEET_SIZE;
    _container->setPosition(f.content.x, f.content.y);
    _container->setScale(scale);
}

}  // namespace frettle
