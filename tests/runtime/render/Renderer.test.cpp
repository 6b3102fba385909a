/*
 * Renders small scenes into a bitmap and checks single pixels, the returned rectangle and the
 * renderer's counters. Many tests draw, change something and draw again; the second frame should
 * repaint just the damaged area, which shows when the bitmap is filled with a sentinel colour in
 * between. RendererCache repeats this for a container kept as a picture, where cacheRedraws tells
 * whether the picture was reused. The last tests cover snapshots, which need no stage, and the
 * headless host.
 */
#include "runtime/render/Renderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/SvgImage.h"
#include "runtime/display/TextField.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/util/Log.h"
#include "tests/support/PixelTesting.h"

using namespace rt;
using rt::pixeltest::colorNear;
using rt::pixeltest::keepPicture;

namespace {

constexpr std::uint32_t BG = 0xFFF3F1EA;  // the stage's paper background
constexpr std::uint32_t RED = 0xFFFF0000;
constexpr std::uint32_t SENTINEL = 0xFF123456;

// The rectangle is part of the drawing, so the object itself stays at position 0, 0 wherever the
// box appears. A later setX(5) therefore moves a box drawn at 20 to 25.
ShapePtr colouredBox(double x, double y, double w, double h, std::uint32_t rgb = 0xFF0000,
                     double alpha = 1.0) {
    auto s = Shape::create();
    s->graphics().beginFill(rgb, alpha);
    s->graphics().drawRect(x, y, w, h);
    s->graphics().endFill();
    return s;
}

class RendererTest : public ::testing::Test {
protected:
    static constexpr int W = 80, H = 60;
    // A new stage, bitmap and renderer for each test, so its first draw is a full frame and the
    // counters start at zero.
    void SetUp() override {
        stage = Stage::create(W, H);
        target = BitmapData::create(W, H);
    }
    Rect draw() { return renderer.render(*stage, *target); }
    // Pixels the last frame did not touch keep this colour.
    void fillSentinel() { target->fillRect({0, 0, double(W), double(H)}, SENTINEL); }

    StagePtr stage;
    BitmapDataPtr target;
    Renderer renderer;
};

TEST_F(RendererTest, FirstFrameDrawsBackgroundAndRedRectangle) {
    stage->addChild(colouredBox(10, 10, 20, 20));
    Rect drawn = draw();
    keepPicture(*target, "renderer-red-rect");
    // The first frame reports the whole target, not just the box, because the background has to be
    // painted everywhere once.
    EXPECT_EQ(drawn, (Rect{0, 0, W, H}));
    EXPECT_PIXEL(*target, 10, 10, RED);
    EXPECT_PIXEL(*target, 29, 29, RED);
    EXPECT_PIXEL(*target, 30, 30, BG);
    EXPECT_PIXEL(*target, 9, 20, BG);
    EXPECT_PIXEL(*target, 70, 50, BG);
    EXPECT_EQ(renderer.stats().framesRendered, 1u);
}

TEST_F(RendererTest, UsesTheStageBackgroundColour) {
    stage->setBackgroundColor(0x336699);
    draw();
    EXPECT_PIXEL(*target, 40, 30, 0xFF336699);
}

struct Placement {
    const char* name;
    double x, y, scale, rotation;
    Point inside[2];   // stage points that must be red
    Point outside[2];  // and ones that must not
};

class RendererPlacement : public RendererTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(RendererPlacement, ShapeLandsWhereItsTransformPutsIt) {
    const Placement& p = GetParam();
    // Drawn at the origin, so the expected area follows from the transform alone. A quarter turn
    // sends (x, y) to (-y, x): the 10 by 5 box spans x -5 to 0 and y 0 to 10, then moves right by
    // 30.
    auto s = colouredBox(0, 0, 10, 5);
    s->setPosition(p.x, p.y);
    s->setScale(p.scale);
    s->setRotation(p.rotation);
    stage->addChild(s);
    draw();
    keepPicture(*target, std::string("renderer-placement-") + p.name);
    for (Point q : p.inside) EXPECT_PIXEL(*target, int(q.x), int(q.y), RED);
    for (Point q : p.outside) EXPECT_PIXEL(*target, int(q.x), int(q.y), BG);
}

INSTANTIATE_TEST_SUITE_P(
    Transforms, RendererPlacement,
    ::testing::Values(
        // 10 x 5 at (20, 8), scale 2: covers x 20..40, y 8..18.
        Placement{"offset_scaled", 20, 8, 2, 0, {{21, 9}, {39, 17}}, {{19, 9}, {41, 19}}},
        // Rotated a quarter turn about its origin at (30, 0): covers x 25..30, y 0..10.
        Placement{"rotated", 30, 0, 1, 90, {{26, 1}, {29, 9}}, {{31, 5}, {27, 11}}},
        // Half size at the origin: 5 x 2.5.
        Placement{"half", 0, 0, 0.5, 0, {{1, 1}, {4, 1}}, {{6, 1}, {1, 3}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RendererScale, ContentScaleMultipliesDevicePixels) {
    auto stage = Stage::create(32, 32);
    // Stage units stay 32 by 32 while the target has 64 by 64 pixels. The box from 4 to 12
    // therefore fills device pixels 8 to 23.
    stage->resize(32, 32, 2.0);
    auto target = BitmapData::create(64, 64);
    stage->addChild(colouredBox(4, 4, 8, 8));
    Renderer r;
    EXPECT_EQ(r.render(*stage, *target), (Rect{0, 0, 64, 64}));
    EXPECT_PIXEL(*target, 8, 8, RED);
    EXPECT_PIXEL(*target, 23, 23, RED);
    EXPECT_PIXEL(*target, 24, 24, BG);
    EXPECT_PIXEL(*target, 7, 7, BG);
}

TEST_F(RendererTest, FillsAreEvenOddAndLinesAreStroked) {
    auto s = Shape::create();
    auto& g = s->graphics();
    g.beginFill(0xFF0000);
    g.drawRect(10, 10, 40, 40);
    g.drawRect(20, 20, 20, 20);  // same fill: a hole
    g.endFill();
    // Two units thick around y 55, the line covers rows 54 and 55 exactly, so both are pure blue
    // with no blended edge. The butt cap ends it at x 60.
    g.lineStyle(2, 0x0000FF, 1, LineCap::Butt);
    g.moveTo(0, 55);
    g.lineTo(60, 55);
    stage->addChild(s);
    draw();
    keepPicture(*target, "renderer-evenodd");
    EXPECT_PIXEL(*target, 12, 12, RED);
    EXPECT_PIXEL(*target, 30, 30, BG);  // the hole
    EXPECT_PIXEL(*target, 30, 54, 0xFF0000FF);
    EXPECT_PIXEL(*target, 30, 55, 0xFF0000FF);
    EXPECT_PIXEL(*target, 30, 57, BG);
    EXPECT_PIXEL(*target, 65, 55, BG);
}

TEST_F(RendererTest, LinearGradientRunsBetweenItsStops) {
    auto s = Shape::create();
    Gradient gr;
    gr.type = GradientType::Linear;
    gr.stops = {{0, 0xFF0000, 1}, {1, 0x0000FF, 1}};
    gr.x0 = 0;
    gr.x1 = 80;
    s->graphics().beginGradientFill(gr);
    s->graphics().drawRect(0, 0, 80, 60);
    stage->addChild(s);
    draw();
    // Colours are taken at pixel centres: pixel 40 lies at 40.5 / 80, just past halfway, so red
    // and blue are both near 127. The ends are not quite pure for the same reason, hence the loose
    // limits.
    std::uint32_t left = target->getPixel32(1, 30), mid = target->getPixel32(40, 30),
                  right = target->getPixel32(78, 30);
    EXPECT_GT(rt::pixeltest::channelOf(left, 16), 240);
    EXPECT_LT(rt::pixeltest::channelOf(left, 0), 15);
    EXPECT_NEAR(rt::pixeltest::channelOf(mid, 16), 127, 6);
    EXPECT_NEAR(rt::pixeltest::channelOf(mid, 0), 127, 6);
    EXPECT_GT(rt::pixeltest::channelOf(right, 0), 240);
}

TEST_F(RendererTest, RadialGradientGrowsFromItsCentre) {
    auto s = Shape::create();
    Gradient gr;
    gr.type = GradientType::Radial;
    gr.stops = {{0, 0xFFFFFF, 1}, {1, 0x0000FF, 1}};
    gr.x0 = 30;
    gr.y0 = 30;
    gr.r1 = 20;
    s->graphics().beginGradientFill(gr);
    s->graphics().drawRect(0, 0, 60, 60);
    stage->addChild(s);
    draw();
    // Pixel 40 is about 10.5 from the centre of a radius of 20, slightly more than halfway to
    // blue, so its red is near 121 and inside the tolerance.
    std::uint32_t centre = target->getPixel32(30, 30), half = target->getPixel32(40, 30);
    EXPECT_GT(rt::pixeltest::channelOf(centre, 16), 240);
    EXPECT_NEAR(rt::pixeltest::channelOf(half, 16), 127, 10);
    EXPECT_PIXEL(*target, 55, 30, 0xFF0000FF);  // beyond the radius the last stop pads
    EXPECT_PIXEL(*target, 65, 30, BG);
}

TEST_F(RendererTest, ContainerGraphicsSitBelowItsChildren) {
    auto c = DisplayContainer::create();
    c->graphics().beginFill(0x00FF00);
    c->graphics().drawRect(0, 0, 40, 40);
    c->addChild(colouredBox(10, 10, 10, 10));
    stage->addChild(c);
    draw();
    EXPECT_PIXEL(*target, 5, 5, 0xFF00FF00);
    EXPECT_PIXEL(*target, 15, 15, RED);
}

TEST_F(RendererTest, TintAppliesToTheWholeGroup) {
    auto c = DisplayContainer::create();
    c->addChild(colouredBox(0, 0, 20, 20, 0xFFFFFF));
    c->addChild(colouredBox(20, 0, 20, 20, 0x808080));
    stage->addChild(c);
    c->setColorTransform(ColorTransform::tint(0x0000FF, 1.0));
    draw();
    EXPECT_PIXEL(*target, 5, 5, 0xFF0000FF);
    EXPECT_PIXEL(*target, 25, 5, 0xFF0000FF);
    EXPECT_PIXEL(*target, 50, 5, BG);  // transparent parts stay transparent

    // At half strength each channel goes midway: white's red 0xFF to 0x80, and grey's blue 0x80 to
    // 0xC0 while its red falls to 0x40.
    c->setColorTransform(ColorTransform::tint(0x0000FF, 0.5));
    draw();
    keepPicture(*target, "renderer-tint-half");
    EXPECT_PIXEL(*target, 5, 5, 0xFF8080FF);   // white halfway to blue
    EXPECT_PIXEL(*target, 25, 5, 0xFF4040C0);  // grey halfway to blue
}

struct LayerCase {
    const char* name;
    bool layer;
    std::uint32_t overlap;  // red at alpha 0.5 once over white, or twice
};

class RendererLayer : public RendererTest, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(RendererLayer, GroupAlphaAndOverlappingChildren) {
    // White makes the sums plain: red at half alpha lowers green and blue from 0xFF to 0x80, and a
    // second coat lowers them to 0x40.
    stage->setBackgroundColor(0xFFFFFF);
    auto c = DisplayContainer::create();
    c->addChild(colouredBox(0, 0, 30, 20));
    c->addChild(colouredBox(20, 0, 30, 20));  // overlaps the first at x 20..30
    c->setAlpha(0.5);
    // As a layer the children are joined first and faded once, so the overlap looks like the rest.
    // Otherwise each child is faded by itself and the overlap gets two coats.
    c->setCompositeAsLayer(GetParam().layer);
    stage->addChild(c);
    draw();
    keepPicture(*target, std::string("renderer-layer-") + GetParam().name);
    EXPECT_PIXEL(*target, 5, 5, 0xFFFF8080);
    EXPECT_PIXEL(*target, 45, 5, 0xFFFF8080);
    EXPECT_PIXEL(*target, 25, 5, GetParam().overlap);
}

INSTANTIATE_TEST_SUITE_P(Alpha, RendererLayer,
                         ::testing::Values(LayerCase{"as_layer", true, 0xFFFF8080},
                                           LayerCase{"per_leaf", false, 0xFFFF4040}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, ScrollRectShiftsAndClipsTheContent) {
    auto c = DisplayContainer::create();
    c->addChild(colouredBox(0, 0, 20, 20, 0xFF0000));
    c->addChild(colouredBox(20, 0, 20, 20, 0x0000FF));
    c->setScrollRect(Rect{10, 0, 20, 10});
    // The window's corner lands here, so content x 10 shows at stage x 40 and the visible part is
    // x 40 to 60, y 30 to 40. The boxes are 20 high, so without the clip y 41 would be coloured.
    c->setPosition(40, 30);
    stage->addChild(c);
    draw();
    keepPicture(*target, "renderer-scrollrect");
    EXPECT_PIXEL(*target, 41, 31, RED);         // content x 11
    EXPECT_PIXEL(*target, 59, 31, 0xFF0000FF);  // content x 29
    EXPECT_PIXEL(*target, 61, 31, BG);          // clipped on the right
    EXPECT_PIXEL(*target, 45, 41, BG);          // clipped below
    EXPECT_PIXEL(*target, 39, 31, BG);
}

TEST_F(RendererTest, BitmapsDrawWithOrWithoutSmoothing) {
    auto bd = BitmapData::create(2, 1);
    bd->setPixel32(0, 0, 0xFFFF0000);
    bd->setPixel32(1, 0, 0xFF0000FF);
    auto bmp = Bitmap::create(bd);
    bmp->setScaleXY(20, 20);
    bmp->setSmoothing(false);
    stage->addChild(bmp);
    draw();
    EXPECT_PIXEL(*target, 19, 10, RED);
    EXPECT_PIXEL(*target, 20, 10, 0xFF0000FF);
    // The switch itself must damage the bitmap, or the next draw would skip the frame and leave
    // the hard seam.
    bmp->setSmoothing(true);
    draw();
    std::uint32_t seam = target->getPixel32(20, 10);
    EXPECT_GT(rt::pixeltest::channelOf(seam, 16), 40);  // blended across the seam
    EXPECT_GT(rt::pixeltest::channelOf(seam, 0), 40);
}

TEST_F(RendererTest, IdleFrameTouchesNoPixel) {
    stage->addChild(colouredBox(10, 10, 20, 20));
    draw();
    // Written straight into the bitmap, past the stage, so the renderer knows of no change and
    // must leave it alone.
    fillSentinel();
    auto skipped = renderer.stats().framesSkipped;
    EXPECT_TRUE(draw().isEmpty());
    EXPECT_EQ(renderer.stats().framesSkipped, skipped + 1);
    for (int y = 0; y < H; y += 7)
        for (int x = 0; x < W; x += 7) EXPECT_PIXEL(*target, x, y, SENTINEL);
}

TEST_F(RendererTest, SettingAnUnchangedValueCostsNoFrame) {
    auto s = stage->addChild(colouredBox(10, 10, 20, 20));
    draw();
    // Both values are what the object already has, so the setters must not mark it as changed.
    s->setPosition(0, 0);
    s->setAlpha(1);
    EXPECT_TRUE(draw().isEmpty());
}

TEST_F(RendererTest, MovingOneItemRedrawsOnlyItsOldAndNewPlace) {
    stage->addChild(colouredBox(60, 40, 10, 10, 0x00FF00));  // untouched bystander
    auto mover = stage->addChild(colouredBox(0, 0, 10, 10));
    // Set before the first frame, so 5, 5 is the old place that the later move must clear.
    mover->setPosition(5, 5);
    draw();
    fillSentinel();
    mover->setPosition(25, 5);
    Rect drawn = draw();
    keepPicture(*target, "renderer-move-damage");
    Rect oldAndNew{5, 5, 30, 10};
    EXPECT_TRUE(drawn.united(oldAndNew) == drawn) << "damage must cover old and new bounds";
    EXPECT_LE(drawn.width, oldAndNew.width + 4);
    EXPECT_LE(drawn.height, oldAndNew.height + 4);
    EXPECT_PIXEL(*target, 30, 10, RED);  // new place
    EXPECT_PIXEL(*target, 8, 10, BG);    // old place cleared
    EXPECT_PIXEL(*target, 65, 45, SENTINEL);
    EXPECT_PIXEL(*target, 40, 30, SENTINEL);
}

TEST_F(RendererTest, MovingASlantedSquareCappedLineClearsItsCorners) {
    auto line = Shape::create();
    line->graphics().lineStyle(20, 0x0000FF, 1, LineCap::Square);
    line->graphics().moveTo(10, 10);
    line->graphics().lineTo(30, 30);
    stage->addChild(line);
    draw();
    // The end cap's corner reaches (30, 44.1), four pixels past half the thickness.
    EXPECT_PIXEL(*target, 29, 42, 0xFF0000FF);
    // From (30, 30) the cap reaches 10 along the slant and 10 across it, so its corner is at y 30
    // + 7.07 + 7.07 = 44.14. Damage taken as half the thickness would end at y 40 and leave blue
    // at (29, 42).
    line->setX(40);
    draw();
    keepPicture(*target, "renderer-square-cap-moved");
    EXPECT_PIXEL(*target, 29, 42, BG);
    EXPECT_PIXEL(*target, 69, 42, 0xFF0000FF);
}

TEST_F(RendererTest, RemovedItemLeavesBackgroundBehind) {
    auto s = stage->addChild(colouredBox(10, 10, 10, 10));
    draw();
    fillSentinel();
    stage->removeChild(s.get());
    Rect drawn = draw();
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_PIXEL(*target, 15, 15, BG);
    EXPECT_PIXEL(*target, 50, 50, SENTINEL);
}

TEST_F(RendererTest, InvalidateAllRedrawsEverything) {
    stage->addChild(colouredBox(10, 10, 10, 10));
    draw();
    stage->invalidateAll();
    EXPECT_EQ(draw(), (Rect{0, 0, W, H}));
    EXPECT_TRUE(draw().isEmpty());
}

TEST_F(RendererTest, HiddenItemsAreNotDrawnAndShowingThemDamages) {
    auto s = stage->addChild(colouredBox(10, 10, 10, 10));
    s->setVisible(false);
    draw();
    EXPECT_PIXEL(*target, 15, 15, BG);
    s->setVisible(true);
    // Nothing was drawn for the hidden item, so showing it has to damage its place by itself.
    EXPECT_FALSE(draw().isEmpty());
    EXPECT_PIXEL(*target, 15, 15, RED);
}

class RendererCache : public RendererTest {
protected:
    void SetUp() override {
        // Must run first: it creates the stage that the row is added to.
        RendererTest::SetUp();
        row = DisplayContainer::create();
        row->addChild(colouredBox(0, 0, 20, 10, 0xFF0000));
        // Kept so that a test can change a descendant and see whether the row's picture notices.
        // The row is red from 0 to 20 and blue from 20 to 30.
        dot = row->addChild(colouredBox(20, 0, 10, 10, 0x0000FF));
        row->setCacheAsBitmap(true);
        stage->addChild(row);
    }
    DisplayContainerPtr row;
    DisplayObjectPtr dot;
};

TEST_F(RendererCache, MovingDoesNotRedrawThePicture) {
    draw();
    EXPECT_EQ(renderer.stats().cacheRedraws, 1u);
    EXPECT_PIXEL(*target, 5, 5, RED);
    row->setPosition(30, 20);
    EXPECT_FALSE(draw().isEmpty());
    EXPECT_EQ(renderer.stats().cacheRedraws, 1u);
    EXPECT_PIXEL(*target, 35, 25, RED);
    EXPECT_PIXEL(*target, 55, 25, 0xFF0000FF);
    EXPECT_PIXEL(*target, 5, 5, BG);
    row->setAlpha(0.5);  // applied when the picture is drawn
    draw();
    EXPECT_EQ(renderer.stats().cacheRedraws, 1u);
    // Half red over the background F3F1EA: (0xFF + 0xF3) / 2 is 0xF9, and the other two channels
    // halve to about 0x79 and 0x75. The tolerance takes up rounding.
    EXPECT_TRUE(colorNear(target->getPixel32(35, 25), 0xFFF97975, 3));
}

TEST_F(RendererCache, ChangingADescendantRedrawsThePicture) {
    draw();
    dot->setX(5);  // now at 25..35
    draw();
    EXPECT_EQ(renderer.stats().cacheRedraws, 2u);
    // Red ends at 20 and the moved dot starts at 25, so this pixel lies in the gap; an outdated
    // picture would show blue.
    EXPECT_PIXEL(*target, 22, 5, BG);
    EXPECT_PIXEL(*target, 27, 5, 0xFF0000FF);
}

TEST_F(RendererCache, WithoutCacheMatrixRescalingRedraws) {
    draw();
    // The picture is made for the scale it is shown at, so doubling it needs a new one. Red then
    // covers 0 to 40 and blue 40 to 60.
    row->setScale(2);
    draw();
    EXPECT_EQ(renderer.stats().cacheRedraws, 2u);
    EXPECT_PIXEL(*target, 39, 19, RED);
    EXPECT_PIXEL(*target, 41, 19, 0xFF0000FF);
}

TEST_F(RendererCache, WithCacheMatrixThePictureIsScaledNotRedrawn) {
    // With a matrix set the picture's resolution comes from it instead of from the row's scale, so
    // later scaling stretches the same picture.
    row->setCacheAsBitmapMatrix(Matrix::identity());
    draw();
    EXPECT_EQ(renderer.stats().cacheRedraws, 1u);
    row->setScale(2);
    // Doubled and moved by 3, red covers 3 to 43 and blue 43 to 63; the checked pixels stay clear
    // of the seam, where stretching may blend.
    row->setPosition(3, 3);
    draw();
    keepPicture(*target, "renderer-cache-matrix-scaled");
    EXPECT_EQ(renderer.stats().cacheRedraws, 1u);
    EXPECT_PIXEL(*target, 10, 10, RED);
    EXPECT_PIXEL(*target, 55, 15, 0xFF0000FF);
    EXPECT_PIXEL(*target, 65, 15, BG);
}

TEST_F(RendererCache, TintIsAppliedWhenThePictureIsDrawn) {
    draw();
    // The picture keeps its original colours, so a new tint needs no redraw and the count stays at
    // 1.
    row->setColorTransform(ColorTransform::tint(0x00FF00, 1.0));
    draw();
    EXPECT_EQ(renderer.stats().cacheRedraws, 1u);
    EXPECT_PIXEL(*target, 5, 5, 0xFF00FF00);
    EXPECT_PIXEL(*target, 25, 5, 0xFF00FF00);
    EXPECT_PIXEL(*target, 35, 5, BG);
}

TEST_F(RendererCache, TranslucentPictureBlendsWithWhatIsBelow) {
    stage->addChildAt(colouredBox(0, 0, 80, 60, 0x0000FF), 0);
    // This strip becomes part of the picture, which must keep its alpha until it meets the blue
    // below: red 255 * 0.5 gives 0x80, and the blue left over is 0x7F.
    row->addChild(colouredBox(0, 10, 30, 10, 0xFF0000, 0.5));
    draw();
    EXPECT_PIXEL(*target, 5, 15, 0xFF80007F);  // half red over blue
    EXPECT_PIXEL(*target, 50, 5, 0xFF0000FF);
}

TEST_F(RendererCache, OpaquePictureStaysInsideTheClip) {
    // An opaque picture is copied, not blended; the copy must still honour the scroll window.
    auto list = DisplayContainer::create();
    auto opaque = DisplayContainer::create();
    opaque->addChild(colouredBox(0, 0, 80, 40, 0xFF0000));
    opaque->setCacheAsBitmap(true);
    list->addChild(opaque);
    // Content y 10 shows at stage y 30, so the window covers 30 to 50. The picture is 40 high and
    // reaches past it above and below.
    list->setScrollRect(Rect{0, 10, 80, 20});
    list->setY(30);
    stage->addChild(list);
    draw();
    EXPECT_PIXEL(*target, 40, 31, RED);
    EXPECT_PIXEL(*target, 40, 49, RED);
    EXPECT_PIXEL(*target, 40, 51, BG);
    EXPECT_PIXEL(*target, 40, 29, BG);
    // The picture now spans stage y 15 to 55 and still fills the window, so the edges must be
    // clipped as before.
    opaque->setY(-5);  // scrolls inside the window, the picture is reused
    auto redraws = renderer.stats().cacheRedraws;
    draw();
    EXPECT_EQ(renderer.stats().cacheRedraws, redraws);
    EXPECT_PIXEL(*target, 40, 49, RED);
    EXPECT_PIXEL(*target, 40, 51, BG);
}

TEST_F(RendererCache, TurningCachingOffDrawsVectorsAgain) {
    draw();
    row->setCacheAsBitmap(false);
    row->setX(10);
    draw();
    EXPECT_FALSE(row->renderRecord().cache);
    EXPECT_PIXEL(*target, 15, 5, RED);
    EXPECT_PIXEL(*target, 35, 5, 0xFF0000FF);
}

TEST_F(RendererTest, NonFiniteGeometryIsLoggedAndSkipped) {
    log::Capture capture;
    auto good = stage->addChild(colouredBox(40, 10, 10, 10));
    auto bad = stage->addChild(colouredBox(0, 0, 10, 10));
    // A NaN position makes the whole item unusable for the frame, unlike the bad drawing command
    // below, which costs its shape one rectangle. The valid siblings must still appear.
    bad->setX(std::numeric_limits<double>::quiet_NaN());
    auto huge = stage->addChild(colouredBox(0, 0, 10, 10));
    huge->setScale(std::numeric_limits<double>::infinity());
    auto s = Shape::create();
    s->graphics().beginFill(0x00FF00);
    s->graphics().drawRect(std::nan(""), 0, 10, 10);
    s->graphics().drawRect(10, 30, 10, 10);
    stage->addChild(s);
    draw();
    EXPECT_TRUE(capture.contains("render: [item] has a non-finite transform"));
    EXPECT_TRUE(capture.contains("graphics: drawing command with a non-finite number ignored"));
    EXPECT_PIXEL(*target, 45, 15, RED);
    EXPECT_PIXEL(*target, 15, 35, 0xFF00FF00);  // the shape keeps its valid part
    // Later frames are unharmed.
    good->setX(20);
    draw();
    EXPECT_PIXEL(*target, 65, 15, RED);
    EXPECT_PIXEL(*target, 45, 15, BG);
    bad->setX(0);
    draw();
    EXPECT_PIXEL(*target, 5, 5, RED);
}

TEST_F(RendererTest, ZeroScaleItemDrawsNothingAndHarmsNothing) {
    auto s = stage->addChild(colouredBox(0, 0, 10, 10));
    // A zero scale gives a transform with no inverse. The second box shows that drawing goes on
    // after such an item.
    s->setScaleXY(0, 1);
    stage->addChild(colouredBox(20, 0, 10, 10));
    draw();
    EXPECT_PIXEL(*target, 0, 5, BG);
    EXPECT_PIXEL(*target, 25, 5, RED);
}

TEST_F(RendererTest, SvgImagesDrawAtTheirDocumentSize) {
    auto svg = SvgImage::fromData("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                                  "<rect width='20' height='10' fill='#ff0000'/></svg>");
    ASSERT_TRUE(svg->loaded());
    EXPECT_EQ(svg->contentBounds(), (Rect{0, 0, 20, 10}));
    svg->setPosition(10, 10);
    svg->setScale(2);
    stage->addChild(svg);
    draw();
    EXPECT_PIXEL(*target, 11, 11, RED);
    EXPECT_PIXEL(*target, 49, 29, RED);
    EXPECT_PIXEL(*target, 51, 31, BG);
}

TEST_F(RendererTest, UnreadableSvgLogsAndShowsNothing) {
    log::Capture capture;
    auto broken = SvgImage::fromData("<svg xmlns='http://www.w3.org/2000/svg' width='20'");
    auto missing = SvgImage::fromFile("/nonexistent/frettle/icon.svg");
    auto notSvg = SvgImage::fromData("just some words");
    // Cut-off markup, an absent file and plain text all give an object rather than null, so it can
    // be put on the stage and simply draws nothing.
    for (auto& s : {broken, missing, notSvg}) {
        EXPECT_FALSE(s->loaded());
        EXPECT_TRUE(s->contentBounds().isEmpty());
        stage->addChild(s);
    }
    EXPECT_TRUE(capture.contains("svg:"));
    EXPECT_GE(capture.lines().size(), 3u);
    draw();
    EXPECT_PIXEL(*target, 5, 5, BG);
}

TEST_F(RendererTest, TextDrawsInsideItsBoxInItsColour) {
    auto t = TextField::create();
    t->setFontSize(20);
    t->setColor(0x000000);
    // Far wider than the 40 wide box at this size, so letters would reach past it without
    // clipping.
    t->setText("HHHHHHHHHHHHHHHHHHHHHHHH");
    t->setBoxSize(40, 30);
    t->setPosition(10, 10);
    stage->addChild(t);
    draw();
    keepPicture(*target, "renderer-text");
    int dark = 0, outside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool inBox = x >= 10 && x < 50 && y >= 10 && y < 40;
            bool isDark = rt::pixeltest::channelOf(target->getPixel32(x, y), 16) < 100;
            if (isDark && inBox) ++dark;
            if (isDark && !inBox) ++outside;
        }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(outside, 0);  // clipped to the box
}

// Colour emoji keep their own colours; the text around them stays in the text's colour.
TEST_F(RendererTest, ColourEmojiAreDrawnInColour) {
    auto t = TextField::create();
    t->setFontSize(30);
    t->setColor(0x000000);
    t->setText("\U0001F389");  // a party popper
    t->setAutoSize(AutoSize::Left);
    t->setPosition(5, 5);
    stage->addChild(t);
    draw();
    keepPicture(*target, "renderer-emoji");
    int coloured = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::uint32_t p = target->getPixel32(x, y);
            int r = rt::pixeltest::channelOf(p, 16), g = rt::pixeltest::channelOf(p, 8),
                b = rt::pixeltest::channelOf(p, 0);
            // Grey and black have three nearly equal channels and the background's differ by 9, so
            // a spread above 120 comes from the emoji's own colours.
            if (std::max({r, g, b}) - std::min({r, g, b}) > 120) ++coloured;
        }
    EXPECT_GT(coloured, 30);
}

TEST_F(RendererTest, UnknownFontIsLoggedOnceAndStillDraws) {
    log::Capture capture;
    // Reported once per process: a new name for each run of the test.
    static int run = 0;
    std::string family = "NoSuchFamilyAnywhere" + std::to_string(++run);
    // Two fields with the same missing family: the second must use a fallback without logging
    // again.
    for (int i = 0; i < 2; ++i) {
        auto t = TextField::create();
        t->setFontFamily(family);
        t->setColor(0x000000);
        t->setText("Hello");
        t->setAutoSize(AutoSize::Left);
        t->setY(i * 30);
        stage->addChild(t);
    }
    int mentions = 0;
    for (const auto& line : capture.lines())
        if (line.find(family) != std::string::npos) ++mentions;
    EXPECT_EQ(mentions, 1);
    draw();
    bool inked = false;
    for (int x = 0; x < W && !inked; ++x)
        for (int y = 0; y < 30 && !inked; ++y)
            inked = rt::pixeltest::channelOf(target->getPixel32(x, y), 16) < 100;
    EXPECT_TRUE(inked);
}

TEST(RendererSnapshot, IgnoresOwnPlacementAndAlphaButNotChildren) {
    auto c = DisplayContainer::create();
    // A position or alpha applied here would push the content out of the 20 by 10 picture or fade
    // it, so solid red at 5, 5 proves both are ignored.
    c->setPosition(100, 100);
    c->setAlpha(0.2);
    c->addChild(colouredBox(0, 0, 10, 10));
    auto half = c->addChild(colouredBox(10, 0, 10, 10, 0x0000FF));
    half->setAlpha(0.5);
    auto pic = snapshot(*c, Matrix::identity(), 20, 10);
    ASSERT_TRUE(pic);
    EXPECT_PIXEL(*pic, 5, 5, RED);
    EXPECT_PIXEL(*pic, 15, 5, 0x800000FF);

    // At half scale the content fills 10 by 5 pixels, and the rest shows the white background
    // passed last.
    auto filled = snapshot(*c, Matrix::scaling(0.5, 0.5), 20, 10, 0xFFFFFFFF);
    EXPECT_PIXEL(*filled, 2, 2, RED);
    EXPECT_PIXEL(*filled, 15, 5, 0xFFFFFFFF);
}

TEST(RendererSnapshot, AtBoundsCoversTheContentAtAScale) {
    auto s = colouredBox(-5, 10, 20, 10);
    auto pic = snapshotAtBounds(*s, 2.0);
    ASSERT_TRUE(pic);
    // Bounds of 20 by 10 at scale 2 give 40 by 20, and the content's corner at (-5, 10) becomes
    // pixel 0, 0.
    EXPECT_EQ(pic->width(), 40);
    EXPECT_EQ(pic->height(), 20);
    EXPECT_PIXEL(*pic, 0, 0, RED);
    EXPECT_PIXEL(*pic, 39, 19, RED);

    log::Capture capture;
    // An empty shape gives a picture of width 0 and a log line, not a null result.
    auto empty = snapshotAtBounds(*Shape::create());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->width(), 0);
    EXPECT_TRUE(capture.contains("nothing to snapshot"));
}

TEST(RendererHost, HeadlessHostRendersAndSkipsIdleFrames) {
    HeadlessHost host(100, 80);
    host.stage().addChild(colouredBox(10, 10, 30, 30));
    const BitmapData& frame = host.render();
    EXPECT_PIXEL(frame, 20, 20, RED);
    // Nothing has changed since the frame before, so this one is counted as skipped.
    host.render();
    EXPECT_EQ(host.renderer().stats().framesSkipped, 1u);
}

}  // namespace
