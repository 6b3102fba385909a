#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display/Bitmap.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"
#include "tests/support/PixelTesting.h"

// Drawings and layers that stay the same are drawn from kept pictures; these tests hold those
// frames against frames drawn from scratch.

using namespace rt;
using rt::pixeltest::channelOf;
using rt::pixeltest::keepPicture;

namespace {

constexpr int W = 160, H = 120;

// Largest difference of a channel of a pixel.
int difference(std::uint32_t a, std::uint32_t b) {
    int worst = 0;
    for (int shift : {24, 16, 8, 0})
        worst = std::max(worst, std::abs(channelOf(a, shift) - channelOf(b, shift)));
    return worst;
}

int maxDifference(const BitmapData& a, const BitmapData& b) {
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            worst = std::max(worst, difference(a.getPixel32(x, y), b.getPixel32(x, y)));
    return worst;
}

// Pixels that differ by more than `tolerance`.
int pixelsOff(const BitmapData& a, const BitmapData& b, int tolerance) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += difference(a.getPixel32(x, y), b.getPixel32(x, y)) > tolerance;
    return n;
}

// A kept picture holds premultiplied pixels composited over nothing; blended over the page
// afterwards, an antialiased edge may round differently, by one step per translucent fill that
// overlaps another there.
constexpr int ROUNDING = 2;
// Cairo samples coverage on 15 rows in each pixel, so a scaled or turned drawing made afresh whole
// pixels away can put a corner across a sample row where the moved picture has it on the other
// side: a lone edge pixel then differs by up to a fifteenth of full coverage.
constexpr int SAMPLE_ROW = 18;

struct KeptPlacement {
    const char* name;
    double x, y, scale, rotation;
};

// A stage with the leaf kinds the renderer keeps: a disc, a tick and a thick slanted line stroked
// over two overlapping translucent fills in one drawing, and a line of text, all in one container.
struct Scene {
    StagePtr stage = Stage::create(W, H);
    BitmapDataPtr target = BitmapData::create(W, H);
    Renderer renderer;
    DisplayContainerPtr group = DisplayContainer::create("group");
    ShapePtr disc = Shape::create("disc");
    ShapePtr marks = Shape::create("marks");
    TextFieldPtr label = TextField::create("label");

    explicit Scene(const KeptPlacement& p, double alpha = 1) {
        disc->graphics().beginFill(0x0072CE);
        disc->graphics().drawCircle(20, 20, 13.3);
        Graphics& g = marks->graphics();
        g.beginFill(0xD64545, 0.6);
        g.drawRoundRect(40, 8, 30, 20, 8);
        g.beginFill(0xEEEB83, 0.6);
        g.drawEllipse(55, 12, 30, 22);
        g.endFill();
        g.lineStyle(2.5, 0x1F2A37);
        g.moveTo(44, 20);
        g.lineTo(52, 28);
        g.lineTo(68, 10);
        // Square caps on a slant reach past half the thickness.
        g.lineStyle(9, 0x00539A, 1, LineCap::Square);
        g.moveTo(96, 50);
        g.lineTo(120, 74);
        label->setFontSize(18);
        label->setText("Worry later");
        label->setBoxSize(110, 28);
        label->setPosition(4, 40);
        group->addChild(disc);
        group->addChild(marks);
        group->addChild(label);
        group->setPosition(p.x, p.y);
        group->setScale(p.scale);
        group->setRotation(p.rotation);
        group->setAlpha(alpha);
        stage->addChild(group);
    }
    Rect frame() { return renderer.render(*stage, *target); }
    // Draws everything again although nothing changed.
    Rect redraw() {
        stage->invalidateAll();
        return frame();
    }
};

const KeptPlacement PLACEMENTS[] = {
    {"whole_pixels", 10, 12, 1, 0},
    {"sub_pixel", 10.37, 12.61, 1, 0},
    {"scaled", 6.5, 4.25, 1.44, 0},
    {"rotated", 60, 8, 1, 17},
};

class KeptDrawing : public ::testing::TestWithParam<KeptPlacement> {};

TEST_P(KeptDrawing, LooksLikeTheDrawingItKeeps) {
    for (double alpha : {1.0, 0.45}) {
        SCOPED_TRACE(alpha);
        Scene kept(GetParam(), alpha), fresh(GetParam(), alpha);
        fresh.frame();
        kept.frame();
        EXPECT_EQ(kept.renderer.stats().picturesReused, 0u);  // first sight: drawn as it is
        for (int i = 0; i < 3; ++i) {
            kept.redraw();
            // Seen again unchanged: the pictures are made, then copied from then on.
            EXPECT_EQ(kept.renderer.stats().picturesReused,
                      i == 0 ? 0u : 3u);  // disc, marks, label
            EXPECT_LE(maxDifference(*kept.target, *fresh.target), ROUNDING) << "frame " << i + 2;
        }
        keepPicture(*kept.target, std::string("reuse-") + GetParam().name);
    }
}

TEST_P(KeptDrawing, WholePixelMovesKeepThePictureAndOthersDrawAgain) {
    KeptPlacement p = GetParam();
    Scene kept(p);
    kept.frame();
    kept.redraw();
    struct Move {
        double dx, dy;
        std::uint64_t reused;
    };
    for (Move m : {Move{7, -3, 3}, Move{-20, 11, 3}, Move{0.5, 0, 0}, Move{0.25, 0.25, 0}}) {
        SCOPED_TRACE(::testing::Message() << m.dx << "," << m.dy);
        p.x += m.dx;
        p.y += m.dy;
        kept.group->setPosition(p.x, p.y);
        kept.frame();
        EXPECT_EQ(kept.renderer.stats().picturesReused, m.reused);
        Scene fresh(p);
        fresh.frame();
        EXPECT_LE(maxDifference(*kept.target, *fresh.target), SAMPLE_ROW);
        EXPECT_LE(pixelsOff(*kept.target, *fresh.target, ROUNDING), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Placements, KeptDrawing, ::testing::ValuesIn(PLACEMENTS),
                         [](const auto& info) { return std::string(info.param.name); });

struct Change {
    const char* name;
    std::function<void(Scene&)> apply;
};

class KeptDrawingChange : public ::testing::TestWithParam<Change> {};

TEST_P(KeptDrawingChange, ShowsTheChangeAtOnce) {
    KeptPlacement p{"sub_pixel", 10.37, 12.61, 1, 0};
    Scene kept(p), fresh(p);
    kept.frame();
    kept.redraw();
    kept.redraw();
    ASSERT_EQ(kept.renderer.stats().picturesReused, 3u);
    GetParam().apply(kept);
    GetParam().apply(fresh);
    kept.frame();
    fresh.frame();
    keepPicture(*kept.target, std::string("reuse-change-") + GetParam().name);
    EXPECT_LE(maxDifference(*kept.target, *fresh.target), ROUNDING);
    kept.redraw();  // the changed drawing is kept in its new state
    EXPECT_LE(maxDifference(*kept.target, *fresh.target), ROUNDING);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptDrawingChange,
    ::testing::Values(Change{"redrawn_shape",
                             [](Scene& s) {
                                 s.disc->graphics().clear();
                                 s.disc->graphics().beginFill(0x00A000);
                                 s.disc->graphics().drawRect(8, 8, 24, 24);
                             }},
                      Change{"added_line", [](Scene& s) { s.marks->graphics().lineTo(90, 30); }},
                      Change{"new_text", [](Scene& s) { s.label->setText("Not now"); }},
                      Change{"text_colour", [](Scene& s) { s.label->setColor(0xD64545); }},
                      Change{"text_size", [](Scene& s) { s.label->setFontSize(24); }},
                      Change{"leaf_alpha", [](Scene& s) { s.marks->setAlpha(0.3); }},
                      Change{"group_alpha", [](Scene& s) { s.group->setAlpha(0.6); }},
                      Change{"hidden_leaf", [](Scene& s) { s.disc->setVisible(false); }}),
    [](const auto& info) { return std::string(info.param.name); });

// A layer whose alpha steps, as in a screen's fade, over a white page.
class FadingLayer : public ::testing::Test {
protected:
    void SetUp() override {
        stage->setBackgroundColor(0xFFFFFF);
        layer->addChild(box(0, 0, 30, 20, 0xFF0000));
        second = box(20, 0, 30, 20, 0xFF0000);  // overlaps the first at x 20..30
        layer->addChild(second);
        layer->setPosition(10, 10);
        layer->setCompositeAsLayer(true);
        stage->addChild(layer);
    }
    static ShapePtr box(double x, double y, double w, double h, std::uint32_t rgb) {
        auto s = Shape::create();
        s->graphics().beginFill(rgb);
        s->graphics().drawRect(x, y, w, h);
        return s;
    }
    // Red at `alpha` over white.
    static std::uint32_t red(double alpha) {
        auto gb = std::uint32_t(std::lround(255 * (1 - alpha)));
        return 0xFFFF0000 | gb << 8 | gb;
    }
    void frame() { renderer.render(*stage, *target); }

    StagePtr stage = Stage::create(W, H);
    BitmapDataPtr target = BitmapData::create(W, H);
    Renderer renderer;
    DisplayContainerPtr layer = DisplayContainer::create("layer");
    ShapePtr second;
};

TEST_F(FadingLayer, EachStepBlendsTheWholeLayerOnce) {
    for (double alpha : {0.1, 0.35, 0.6, 0.85, 1.0, 0.5}) {
        SCOPED_TRACE(alpha);
        layer->setAlpha(alpha);
        frame();
        EXPECT_PIXEL(*target, 15, 15, red(alpha));
        EXPECT_PIXEL(*target, 35, 15, red(alpha));  // where the children overlap
        EXPECT_PIXEL(*target, 65, 15, 0xFFFFFFFF);
    }
    // Only the first translucent step and the one after full alpha draw the children.
    layer->setAlpha(0.4);
    frame();
    EXPECT_EQ(renderer.stats().picturesReused, 1u);
    EXPECT_EQ(renderer.stats().itemsDrawn, 1u);  // the stage only
}

TEST_F(FadingLayer, AChangeInsideShowsOnTheNextStep) {
    layer->setAlpha(0.3);
    frame();
    layer->setAlpha(0.5);
    frame();
    second->graphics().clear();
    second->graphics().beginFill(0x0000FF);
    second->graphics().drawRect(20, 0, 30, 20);
    layer->setAlpha(0.7);
    frame();
    EXPECT_PIXEL(*target, 15, 15, red(0.7));
    EXPECT_PIXEL(*target, 45, 15, 0xFF4D4DFF);  // blue at 0.7 over white
    second->setX(40);                           // the blue box now starts at x 70
    frame();
    EXPECT_PIXEL(*target, 45, 15, 0xFFFFFFFF);
    EXPECT_PIXEL(*target, 75, 15, 0xFF4D4DFF);
}

TEST_F(FadingLayer, MovesAndPartialRedrawsUseThePicture) {
    auto cover = Bitmap::create(BitmapData::create(6, 6, 0xFF00FF00));  // never kept itself
    cover->setPosition(12, 12);
    stage->addChild(cover);
    layer->setAlpha(0.5);
    frame();
    layer->setPosition(30, 40);  // whole pixels: the picture moves
    frame();
    EXPECT_EQ(renderer.stats().picturesReused, 1u);
    EXPECT_PIXEL(*target, 35, 45, red(0.5));
    EXPECT_PIXEL(*target, 25, 25, 0xFFFFFFFF);
    EXPECT_PIXEL(*target, 14, 14, 0xFF00FF00);
    cover->setPosition(33, 43);  // over the layer: only that part is redrawn, from the picture
    frame();
    EXPECT_EQ(renderer.stats().picturesReused, 1u);
    EXPECT_PIXEL(*target, 35, 45, 0xFF00FF00);
    EXPECT_PIXEL(*target, 41, 49, red(0.5));
    EXPECT_PIXEL(*target, 14, 14, 0xFFFFFFFF);
    layer->setPosition(30.5, 40);  // off the pixel grid: drawn again
    frame();
    EXPECT_EQ(renderer.stats().picturesReused, 0u);
    EXPECT_PIXEL(*target, 45, 45, red(0.5));
}

TEST_F(FadingLayer, LeavingTheStageLetsThePicturesGo) {
    layer->setAlpha(0.5);
    frame();
    frame();
    ASSERT_TRUE(layer->renderRecord().drawCache);
    stage->removeChild(layer.get());
    EXPECT_FALSE(layer->renderRecord().drawCache);
    EXPECT_FALSE(second->renderRecord().drawCache);
    frame();
    EXPECT_PIXEL(*target, 15, 15, 0xFFFFFFFF);
    stage->addChild(layer);  // back again: drawn afresh
    frame();
    EXPECT_PIXEL(*target, 35, 15, red(0.5));
}

// A faded-out or hidden overlay left on the stage, or one that turns into a cached picture,
// lets its kept picture go at the next frame.
TEST_F(FadingLayer, AnOverlayThatNoLongerShowsLetsItsPictureGo) {
    const std::vector<std::pair<std::string, std::function<void(DisplayContainer&)>>> ends = {
        {"faded to nothing", [](DisplayContainer& l) { l.setAlpha(0); }},
        {"hidden", [](DisplayContainer& l) { l.setVisible(false); }},
        {"cached as a bitmap", [](DisplayContainer& l) { l.setCacheAsBitmap(true); }},
    };
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        layer->setVisible(true);
        layer->setCacheAsBitmap(false);
        layer->setAlpha(0.4);
        frame();
        layer->setAlpha(0.5);
        frame();
        ASSERT_GT(Renderer::keptPictureBytes(*layer), 0u);
        end(*layer);
        frame();
        EXPECT_EQ(Renderer::keptPictureBytes(*layer), 0u);
    }
}

struct SnapCase {
    double x;
    int left;  // first column of the picture on screen
};

class UnscaledBitmap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(UnscaledBitmap, SnapsToWholePixels) {
    auto stage = Stage::create(W, H);
    auto target = BitmapData::create(W, H);
    Renderer renderer;
    auto bmp = Bitmap::create(BitmapData::create(10, 10, 0xFF0072CE));
    bmp->setSmoothing(true);
    bmp->setPosition(GetParam().x, 20.5);
    stage->addChild(bmp);
    renderer.render(*stage, *target);
    int left = GetParam().left;
    EXPECT_PIXEL(*target, left, 25, 0xFF0072CE);
    EXPECT_PIXEL(*target, left + 9, 25, 0xFF0072CE);
    EXPECT_PIXEL(*target, left - 1, 25, 0xFFF3F1EA);
    EXPECT_PIXEL(*target, left + 10, 25, 0xFFF3F1EA);
    EXPECT_EQ(target->getPixel32(left, 21), 0xFF0072CEu);  // not blended with the background
}

INSTANTIATE_TEST_SUITE_P(Offsets, UnscaledBitmap,
                         ::testing::Values(SnapCase{10, 10}, SnapCase{10.4, 10}, SnapCase{10.6, 11},
                                           SnapCase{30.5, 31}));

}  // namespace
