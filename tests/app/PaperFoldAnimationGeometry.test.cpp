// The fold's shapes, frame by frame: the folded square, the unfolding order, the open and full
// sheet, and the crumpled ball.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <vector>

#include "src/PaperFoldAnimationGeometry.h"

using namespace frettle;
using G = PaperFoldAnimationGeometry;

namespace {

rt::Rect boundsOf(const std::vector<rt::Point>& pts) {
    double l = pts.at(0).x, r = l, t = pts[0].y, b = t;
    for (const auto& p : pts) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    return {l, t, r - l, b - t};
}

rt::Rect facesBounds(const PaperFoldFrame& f) {
    rt::Rect all;
    for (const auto& face : f.faces) all = all.united(boundsOf(face.points));
    return all;
}

double signedArea(const std::vector<rt::Point>& pts) {
    double a = 0;
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const auto& p = pts[i];
        const auto& q = pts[(i + 1) % pts.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return a / 2;
}

void expectRectWithin(const rt::Rect& r, const rt::Rect& expected, double tolerance) {
    EXPECT_NEAR(r.x, expected.x, tolerance);
    EXPECT_NEAR(r.y, expected.y, tolerance);
    EXPECT_NEAR(r.width, expected.width, tolerance);
    EXPECT_NEAR(r.height, expected.height, tolerance);
}

const G geometry;

}  // namespace

TEST(PaperFoldGeometry, KeyFramesHaveTheSizesTheControllerRelatesTo) {
    struct Case {
        int frame;
        double side;  // of the square the paper covers, centred on the origin
    };
    for (const Case& c : {Case{1, 375}, Case{50, 750}, Case{65, 750}, Case{80, 750}, Case{81, 750},
                          Case{111, 750}}) {
        SCOPED_TRACE(c.frame);
        PaperFoldFrame f = geometry.frame(c.frame);
        const rt::Rect square{-c.side / 2, -c.side / 2, c.side, c.side};
        expectRectWithin(boundsOf(f.outline), square, 1e-6);
        expectRectWithin(f.content, square, 1e-6);
        // The drawn paper fills that square (the open sheet's panels still stand up a little).
        expectRectWithin(facesBounds(f), square, c.frame == 50 || c.frame == 65 ? 12 : 1);
    }
}

TEST(PaperFoldGeometry, TheFullSheetIsOnePlainPiece) {
    PaperFoldFrame f = geometry.frame(80);
    ASSERT_EQ(f.faces.size(), 1u);
    EXPECT_EQ(f.faces[0].shade, 0);
    EXPECT_EQ(f.faces[0].edgeAlpha, 0);
    for (const PaperBand* b : {&f.extraShadow1, &f.extraShadow2, &f.extraShadow3})
        EXPECT_EQ(b->alpha, 0);
    EXPECT_TRUE(f.creases.empty());
    // The open sheet still shows its creases.
    PaperFoldFrame open = geometry.frame(50);
    EXPECT_GT(open.faces.size(), 1u);
    ASSERT_FALSE(open.creases.empty());
    EXPECT_GT(open.creases[0].alpha, 0.3);
    for (const PaperBand* b : {&open.extraShadow1, &open.extraShadow2, &open.extraShadow3})
        EXPECT_GT(b->alpha, 0.1);
}

TEST(PaperFoldGeometry, TheFoldsOpenOneAfterTheOther) {
    const double pi = std::numbers::pi;
    auto firstFrameBelow = [](auto angleOf, double limit) {
        for (int f = 1; f <= 50; ++f)
            if (angleOf(G::foldsAt(f)) < limit) return f;
        return 0;
    };
    using Angle = double (*)(const G::Folds&);
    Angle left = [](const G::Folds& a) { return a.left; };
    Angle right = [](const G::Folds& a) { return a.right; };
    Angle lower = [](const G::Folds& a) { return a.lower; };
    for (Angle angle : {left, right, lower}) {
        EXPECT_NEAR(angle(G::foldsAt(1)), pi, 1e-9) << "folded flat at frame 1";
        EXPECT_LT(angle(G::foldsAt(50)), 0.2) << "open at frame 50";
        EXPECT_NEAR(angle(G::foldsAt(80)), 0, 1e-9) << "flat at frame 80";
        for (int f = 2; f <= 80; ++f)
            EXPECT_LE(angle(G::foldsAt(f)), angle(G::foldsAt(f - 1)) + 1e-12) << f;
    }
    int leftStarts = firstFrameBelow(left, pi - 0.01),
        rightStarts = firstFrameBelow(right, pi - 0.01),
        lowerStarts = firstFrameBelow(lower, pi - 0.01);
    EXPECT_LT(leftStarts, rightStarts);
    EXPECT_LT(rightStarts, lowerStarts);
    // Each is mostly open before the next one is half-way.
    EXPECT_LT(firstFrameBelow(left, 0.5), firstFrameBelow(right, pi / 2));
    EXPECT_LT(firstFrameBelow(right, 0.5), firstFrameBelow(lower, pi / 2));
    EXPECT_EQ(G::foldsAt(-5).left, G::foldsAt(1).left);
}

TEST(PaperFoldGeometry, TheSheetGrowsAsItUnfoldsAndStaysCentred) {
    double previous = 0;
    for (int f = 1; f <= 50; ++f) {
        SCOPED_TRACE(f);
        PaperFoldFrame frame = geometry.frame(f);
        rt::Rect box = boundsOf(frame.outline);
        EXPECT_NEAR(box.x + box.width / 2, 0, 1e-6);
        EXPECT_NEAR(box.y + box.height / 2, 0, 1e-6);
        double area = box.width * box.height;
        EXPECT_GE(area, previous - 1e-6);
        previous = area;
    }
}

TEST(PaperFoldGeometry, ShadingMovesWithTheFold) {
    // A flap that stands up is shaded and throws a shadow; lying flat it is paper white.
    PaperFoldFrame moving = geometry.frame(20);
    double darkest = 0;
    for (const auto& face : moving.faces) darkest = std::max(darkest, face.shade);
    EXPECT_GT(darkest, 0.1);
    EXPECT_GT(moving.rightShadow.alpha, 0.05);
    EXPECT_GT(moving.rightShadow.width, 30);

    // The shadow of the lower flap lies along its free edge as that comes down the sheet.
    int seen = 0;
    for (int f = 40; f <= 49; ++f) {
        PaperFoldFrame frame = geometry.frame(f);
        if (frame.lowerShadow.alpha < 0.01) continue;
        EXPECT_NEAR(frame.lowerShadow.origin.y, facesBounds(frame).bottom(), 1.0) << f;
        EXPECT_GT(frame.lowerShadow.length, 700) << f;
        ++seen;
    }
    EXPECT_GT(seen, 3);
    // The seam of the closed square shows; the open sheet throws no flap shadows.
    EXPECT_GT(geometry.frame(1).leftShadow.alpha, 0);
    PaperFoldFrame open = geometry.frame(50);
    for (const PaperBand* b : {&open.leftShadow, &open.rightShadow, &open.lowerShadow})
        EXPECT_LT(b->alpha, 0.01);
}

TEST(PaperFoldGeometry, CrumpledFramesTileTheBallWithoutOverlaps) {
    for (int f : {81, 90, 100, 110, 111, 125, 140}) {
        SCOPED_TRACE(f);
        PaperFoldFrame frame = geometry.frame(f);
        EXPECT_TRUE(frame.tiled);
        // Pieces covering the silhouette exactly once: their areas add up to its area.
        double pieces = 0;
        for (const auto& face : frame.faces) pieces += std::abs(signedArea(face.points));
        EXPECT_NEAR(pieces, std::abs(signedArea(frame.outline)), 1e-6 * pieces);
        // And none is turned over.
        double sign = signedArea(frame.faces.front().points) > 0 ? 1 : -1;
        for (const auto& face : frame.faces) EXPECT_GT(sign * signedArea(face.points), 0);
    }
}

TEST(PaperFoldGeometry, CrumplingEndsInALumpyShadedBallNotASmallSheet) {
    for (int last : {110, 140}) {
        SCOPED_TRACE(last);
        PaperFoldFrame ball = geometry.frame(last);
        std::vector<double> radii;
        for (const auto& p : ball.outline) radii.push_back(std::hypot(p.x, p.y));
        auto [lo, hi] = std::minmax_element(radii.begin(), radii.end());
        EXPECT_GT(*lo, 0.7 * G::BALL_RADIUS);
        EXPECT_LT(*hi, 1.35 * G::BALL_RADIUS);
        EXPECT_GT(*hi / *lo, 1.08) << "an even circle";
        // Round, not square: the corners of its bounding box are empty.
        rt::Rect box = boundsOf(ball.outline);
        double fill = std::abs(signedArea(ball.outline)) / (box.width * box.height);
        EXPECT_LT(fill, 0.85);
        EXPECT_GT(fill, 0.65);
        // Facets in several tones.
        std::set<double> tones;
        for (const auto& face : ball.faces) tones.insert(face.shade);
        EXPECT_GE(tones.size(), 3u);
        EXPECT_GT(*tones.rbegin() - *tones.begin(), 0.25);
    }
    // It shrinks all the way from the sheet to the ball.
    double previous = 1e18;
    for (int f = 81; f <= 110; ++f) {
        double area = std::abs(signedArea(geometry.frame(f).outline));
        EXPECT_LT(area, previous + 1e-6) << f;
        previous = area;
    }
    // The crumpling from the open sheet starts with its creases.
    EXPECT_GT(geometry.frame(112).creases.size(), geometry.frame(82).creases.size());
}

TEST(PaperFoldGeometry, TheSeedVariesTheBallAndNothingElse) {
    const G other(7);
    EXPECT_EQ(geometry.frame(110).outline, G(1).frame(110).outline);
    EXPECT_NE(geometry.frame(110).outline, other.frame(110).outline);
    EXPECT_EQ(geometry.frame(20).faces.size(), other.frame(20).faces.size());
    EXPECT_EQ(geometry.frame(20).outline, other.frame(20).outline);
}

TEST(PaperFoldGeometry, FramesOutsideTheTimelineAreClamped) {
    EXPECT_EQ(geometry.frame(0).frame, 1);
    EXPECT_EQ(geometry.frame(-40).outline, geometry.frame(1).outline);
    EXPECT_EQ(geometry.frame(141).frame, 140);
    EXPECT_EQ(geometry.frame(1000).outline, geometry.frame(140).outline);
}
