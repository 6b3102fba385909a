#pragma once

#include <cstdint>
#include <vector>

#include "runtime/geom/Geometry.h"

namespace frettle {

// One flat piece of paper as seen from above, in the fold timeline's space.
struct PaperFace {
    std::vector<rt::Point> points;  // a polygon
    double shade = 0;               // 0 paper white (lit) … 1 the deepest shade
    double edgeAlpha = 0;           // opacity of the line drawn round it
    std::vector<bool> hiddenEdges;  // edges (point i to i + 1) left without a line; empty: none
    std::vector<int> corners;       // in a tiling, ids of the corners shared with other faces
};

// An open polyline drawn on the paper: a crease or an outline.
struct PaperLine {
    std::vector<rt::Point> points;
    double alpha = 0;
};

// A soft band laid along a straight edge. It starts at `origin`, runs `length` along the edge
// (the direction `across` turned a quarter turn clockwise) and `width` across it, in the
// direction `across`. What the band looks like across its width is the painter's business.
struct PaperBand {
    rt::Point origin;
    rt::Point across{1, 0};
    double length = 0;
    double width = 0;
    double alpha = 0;
};

// Everything one frame of the fold shows, in design pixels of the full 750 × 750 sheet centred on
// the origin.
struct PaperFoldFrame {
    int frame = 1;
    std::vector<PaperFace> faces;  // back to front
    // The faces never overlap and together cover the outline, so they may be filled together,
    // over one fill of the outline.
    bool tiled = false;
    std::vector<PaperLine> creases;
    std::vector<rt::Point> outline;  // the paper's silhouette on the page, for its drop shadow
    double shadowLift = 0;           // 0 lying flat … 1 a ball standing off the page
    int shadowRings = 3;             // how soft the drop shadow is
    PaperBand leftShadow, rightShadow, lowerShadow;  // cast by the flaps' free edges
    PaperBand extraShadow1, extraShadow2,
        extraShadow3;  // valleys of the left, middle, right creases
    rt::Rect content;  // the square the sheet's content is fitted to
};

// The paper's shapes, frame by frame, computed from the frame number alone (so a sheet keeps no
// pictures: any frame is drawn from here when it is shown).
//
// The sheet is a 750 × 750 square. Folded, its lower half lies turned up over the upper half and
// its left and right quarters are turned in over the middle (a 375 square with a seam down the
// middle). Frames 1 → 50 open the left quarter, then the right one, then the lower half, each
// panel turning in 3D about its crease, seen in perspective; 50 → 80 let the last lift of the
// just-opened panels settle and the creases fade; 81 → 110 and 111 → 140 crumple the sheet into a
// ball, from the flat full sheet and from the just-opened one.
class PaperFoldAnimationGeometry {
public:
    static constexpr int TOTAL_FRAMES = 140;
    static constexpr int OPEN_FRAME = 50;
    static constexpr int EXPANDED_FRAME = 80;
    static constexpr int CRUMPLE_FROM_EXPANDED = 81;  // first frame of 81 → 110
    static constexpr int CRUMPLE_FROM_OPEN = 111;     // first frame of 111 → 140
    static constexpr int CRUMPLE_FRAMES = 30;
    static constexpr double SHEET_SIZE = 750;
    static constexpr double FOLDED_SIZE = 375;
    static constexpr double BALL_RADIUS = 150;

    // `seed` varies the crumpling; every sheet with the same seed crumples alike.
    explicit PaperFoldAnimationGeometry(std::uint32_t seed = 1) : _seed(seed) {}

    // Frames outside 1 … 140 are clamped.
    PaperFoldFrame frame(int frame) const;

    // The folding angles of the three flaps at a frame (radians: 0 lying open, π folded flat).
    struct Folds {
        double left = 0, right = 0, lower = 0;
    };
    static Folds foldsAt(int frame);

private:
    PaperFoldFrame folding(int frame) const;
    PaperFoldFrame crumpling(int frame) const;
    std::uint32_t _seed;
};

}  // namespace frettle
