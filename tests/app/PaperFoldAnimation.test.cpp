// The paper symbols as the library builds them: the fold timeline's parts, frame scripts and
// drawing, the sheet asset with its sticker, and their generators.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <set>

#include "runtime/assets/AssetError.h"
#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"
#include "src/PaperFoldAnimation.h"
#include "src/PaperFoldAnimationAsset.h"
#include "tests/support/AssetFixture.h"
#include "tests/support/PaperLibrary.h"
#include "tests/support/PixelTesting.h"

using namespace frettle;

using frettle_test::paperLibrary;

namespace {

// The page colour without alpha; isPage() adds the opaque alpha byte before it compares.
constexpr std::uint32_t PAGE = 0xF3F1EA;

bool isPage(std::uint32_t argb) { return rt::pixeltest::colorNear(argb, 0xFF000000u | PAGE, 3); }
// Paper: white or one of its grey shades, never the page's warm colour.
bool isPaper(std::uint32_t argb) {
    // The page is 243, 241, 234 in red, green and blue. Its blue lies 9 below its red, and only 2
    // is allowed, so it is not taken for paper. White and neutral greys pass, down to a red of
    // 128.
    int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return r >= 0x80 && b >= r - 2 && std::abs(r - g) < 16;
}

// The fold timeline drawn at scale 1 on a 900 × 900 page, centred.
struct Page : ::testing::Test {
    // Members are built in this order and destroyed in reverse, so the host is there before the
    // clip and outlives this pointer to it.
    rt::HeadlessHost host{900, 900};
    rt::ClipPtr anim = paperLibrary().createClip(PaperFoldAnimation::CLASS_NAME);
    void SetUp() override {
        host.stage().setBackgroundColor(PAGE);
        anim->setPosition(450, 450);
        host.stage().addChild(anim);
    }
    // Moves the timeline to the frame, then renders the stage. The result is a reference to what
    // the host returns, not a copy.
    const rt::BitmapData& show(int frame) {
        anim->gotoAndStop(frame);
        return host.render();
    }
    // Takes offsets from the centre of the sheet, as the clip stands at 450, 450. An offset of
    // -100, -100 reads pixel 350, 350.
    std::uint32_t at(const rt::BitmapData& bd, double x, double y) {
        return bd.getPixel32(static_cast<int>(std::lround(450 + x)),
                             static_cast<int>(std::lround(450 + y)));
    }
};

}  // namespace

TEST(PaperFoldAnimation, HasItsPartsOnTheirFrames) {
    auto anim = paperLibrary().createClip(PaperFoldAnimation::CLASS_NAME);
    EXPECT_EQ(anim->totalFrames(), 140);
    ASSERT_NE(std::dynamic_pointer_cast<PaperFoldAnimation>(anim), nullptr);
    struct Case {
        const std::string* part;
        std::set<int> present, absent;
    };
    // The frames are picked at the edges of each part's life: the three side shadows are there on
    // 49 and gone on 50, and the extra shadow is there on 80 and gone on 81.
    const Case cases[] = {
        {&PaperFoldAnimation::BASE, {1, 20, 50, 80, 110, 140}, {}},
        {&PaperFoldAnimation::BASE_SHADOW, {1, 20, 50, 80, 110, 140}, {}},
        {&PaperFoldAnimation::CONTAINER, {1, 20, 50, 80, 110, 140}, {}},
        {&PaperFoldAnimation::LEFT_SHADOW, {1, 20, 49}, {50, 80, 95}},
        {&PaperFoldAnimation::RIGHT_SHADOW, {1, 20, 49}, {50, 80, 95}},
        {&PaperFoldAnimation::LOWER_SHADOW, {1, 20, 49}, {50, 80, 95}},
        {&PaperFoldAnimation::EXTRA_SHADOW_2, {1, 50, 80}, {81, 110, 140}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.part);
        for (int f : c.present) {
            anim->gotoAndStop(f);
            EXPECT_NE(anim->findPath(*c.part), nullptr) << "frame " << f;
        }
        for (int f : c.absent) {
            anim->gotoAndStop(f);
            EXPECT_EQ(anim->findPath(*c.part), nullptr) << "frame " << f;
        }
    }
    // The content holder stays on top, whatever comes and goes below it.
    for (int f : {1, 20, 50, 95}) {
        // The last child in the list is drawn last and so lies on top. The frames cover the side
        // shadows both present and gone.
        anim->gotoAndStop(f);
        EXPECT_EQ(anim->getChildAt(anim->numChildren() - 1)->name(), PaperFoldAnimation::CONTAINER);
    }
}

TEST(PaperFoldAnimation, FrameScriptsStopItAndSetPointerRulesAndCaches) {
    auto anim = paperLibrary().createClip(PaperFoldAnimation::CLASS_NAME);
    auto base = anim->part<rt::Clip>(PaperFoldAnimation::BASE);
    auto baseShadow = anim->part(PaperFoldAnimation::BASE_SHADOW);
    auto container = anim->part<rt::Clip>(PaperFoldAnimation::CONTAINER);
    EXPECT_FALSE(base->mouseEnabled());
    EXPECT_FALSE(base->mouseChildren());
    EXPECT_FALSE(baseShadow->mouseEnabled());
    EXPECT_FALSE(container->mouseEnabled());
    EXPECT_TRUE(container->mouseChildren());

    // It never plays by itself: entering frame 1 stops it.
    rt::HeadlessHost host;
    host.stage().addChild(anim);
    // Playing on from the last frame wraps round to frame 1, whose script stops the clip. A clip
    // that was not stopped there would play on through the 100 ms.
    anim->gotoAndPlay(140);
    host.advance(100);
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_EQ(anim->currentFrame(), 1);

    // The side shadows exist only on the earlier frames, so they are looked up on frame 20, not on
    // 50.
    anim->gotoAndStop(20);
    for (const auto* name : {&PaperFoldAnimation::LEFT_SHADOW, &PaperFoldAnimation::RIGHT_SHADOW,
                             &PaperFoldAnimation::LOWER_SHADOW}) {
        auto shadow = anim->part(*name);
        EXPECT_FALSE(shadow->mouseEnabled()) << *name;
        EXPECT_TRUE(shadow->cacheAsBitmap()) << *name;
    }
    auto extra = anim->part(PaperFoldAnimation::EXTRA_SHADOW_2);
    EXPECT_FALSE(extra->cacheAsBitmap());
    // The pointer fetched on frame 20 is still the part shown on frame 50, so this checks that the
    // same object changes its caching on the way.
    anim->gotoAndStop(50);
    EXPECT_TRUE(extra->cacheAsBitmap());
}

TEST(PaperFoldAnimation, ContentIsFittedToThePaper) {
    auto anim = paperLibrary().createClip(PaperFoldAnimation::CLASS_NAME);
    auto container = anim->part(PaperFoldAnimation::CONTAINER);
    struct Case {
        int frame;
        rt::Rect expected;  // where the 750 × 750 content square lands
    };
    // On frame 1 the content is at half size: 750 × 0.5 = 375, centred from -187.5 to 187.5. On
    // frames 50 and 80 it is at full size, from -375 to 375.
    for (const Case& c : {Case{1, {-187.5, -187.5, 375, 375}}, Case{50, {-375, -375, 750, 750}},
                          Case{80, {-375, -375, 750, 750}}}) {
        SCOPED_TRACE(c.frame);
        anim->gotoAndStop(c.frame);
        // The local matrix maps the content square into the coordinates of the fold clip, whose
        // origin is the middle of the paper.
        rt::Rect r = container->localMatrix().mapRect({0, 0, 750, 750});
        EXPECT_NEAR(r.x, c.expected.x, 1e-9);
        EXPECT_NEAR(r.y, c.expected.y, 1e-9);
        EXPECT_NEAR(r.width, c.expected.width, 1e-9);
        EXPECT_NEAR(r.height, c.expected.height, 1e-9);
    }
    // While the lower half opens, the content grows with the paper.
    anim->gotoAndStop(42);
    // Frame 42 lies between the folded half size and the full size of frame 50, so the scale must
    // be strictly between the two.
    EXPECT_GT(container->scaleX(), 0.5);
    EXPECT_LT(container->scaleX(), 1);
}

TEST(PaperFoldAnimation, KeepsOnlyTheDrawingOfTheFrameShown) {
    auto anim = paperLibrary().createClip(PaperFoldAnimation::CLASS_NAME);
    auto base = anim->part<rt::Clip>(PaperFoldAnimation::BASE);
    auto shadow = anim->part<rt::Shape>(PaperFoldAnimation::BASE_SHADOW);
    // The counts on frame 1 are the measure for the return to it at the end of the test.
    const std::size_t paperAtOne = base->graphicsIfAny()->commands().size();
    const std::size_t shadowAtOne = shadow->graphics().commands().size();
    std::size_t most = 0;
    for (int f = 1; f <= 140; ++f) {
        anim->gotoAndStop(f);
        most = std::max(most, base->graphicsIfAny()->commands().size());
    }
    // A crumpled frame is a few hundred pieces; nothing piles up from frame to frame.
    EXPECT_LT(most, 4000u);
    // Going back must give the same number of commands as at the start. If a frame added its
    // drawing to the last one's, the counts would have grown over the 140 frames.
    anim->gotoAndStop(1);
    EXPECT_EQ(base->graphicsIfAny()->commands().size(), paperAtOne);
    EXPECT_EQ(shadow->graphics().commands().size(), shadowAtOne);
}

TEST_F(Page, TheFoldedSquareIsPaperOnThePage) {
    const auto& bd = show(1);
    rt::pixeltest::keepPicture(bd, "paper-frame-1");
    EXPECT_TRUE(isPaper(at(bd, -100, -100)));
    EXPECT_TRUE(isPaper(at(bd, 100, 100)));
    // The folded square reaches 187.5 from the centre, so a point 250 away is page.
    EXPECT_TRUE(isPage(at(bd, -250, 0))) << "outside the 375 square";
    EXPECT_TRUE(isPage(at(bd, 0, -250)));
    // A shadow on the page under the lower edge.
    auto luma = [](std::uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF); };
    // The sum of the three channels stands in for brightness. The page gives 243 + 241 + 234 =
    // 718, so the shadow must come out below 698. The point at 193 is 5.5 below the paper's edge
    // at 187.5.
    EXPECT_LT(luma(at(bd, 0, 193)), luma(0xFF000000u | PAGE) - 20);
}

TEST_F(Page, TheOpenAndFullSheetsCoverTheSquare) {
    for (int f : {50, 80}) {
        SCOPED_TRACE(f);
        const auto& bd = show(f);
        // The open sheet reaches 375 from the centre, so points at 330 are well inside it, and
        // -420 below is outside it but still on the 900 wide page.
        for (double x : {-330.0, -100.0, 100.0, 330.0})
            for (double y : {-330.0, 100.0, 330.0})
                EXPECT_TRUE(isPaper(at(bd, x, y))) << x << "," << y;
        EXPECT_TRUE(isPage(at(bd, -420, -420)));
    }
    // The open sheet's creases show; the full sheet is plain white.
    EXPECT_LT((at(show(50), -187, -100) >> 16) & 0xFF, 0xF0);
    EXPECT_PIXEL(show(80), 450 - 187, 450 - 100, 0xFFFFFFFF);
}

TEST_F(Page, TheCrumpledSheetIsARoundBallNotASmallRectangle) {
    for (int f : {110, 140}) {
        SCOPED_TRACE(f);
        const auto& bd = show(f);
        rt::pixeltest::keepPicture(bd, "paper-frame-" + std::to_string(f));
        // Paper all round inside, page beyond, and the corners of its box left empty.
        int paper = 0, page = 0;
        double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
        // 36 directions, 10 degrees apart. The point at radius 90 must be paper and the one at
        // radius 260 page, so the ball's outline lies between the two all the way round.
        for (int k = 0; k < 36; ++k) {
            double a = k * std::numbers::pi / 18;
            paper += isPaper(at(bd, 90 * std::cos(a), 90 * std::sin(a)));
            page += isPage(at(bd, 260 * std::cos(a), 260 * std::sin(a)));
        }
        EXPECT_EQ(paper, 36);
        EXPECT_EQ(page, 36);
        // Finds the box round the paper by looking at every second pixel. The limits start far
        // outside the picture, so the first paper point replaces them.
        for (int y = -220; y <= 220; y += 2)
            for (int x = -220; x <= 220; x += 2)
                if (isPaper(at(bd, x, y))) {
                    minX = std::min<double>(minX, x);
                    maxX = std::max<double>(maxX, x);
                    minY = std::min<double>(minY, y);
                    maxY = std::max<double>(maxY, y);
                }
        // Looks 6 pixels inside each corner of the box. A round ball reaching 150 each way would
        // have its corner point at 144, 144, about 204 from the centre and so off the paper, while
        // a rectangle would cover it.
        for (double cx : {minX + 6, maxX - 6})
            for (double cy : {minY + 6, maxY - 6})
                EXPECT_FALSE(isPaper(at(bd, cx, cy))) << cx << "," << cy;
        // Shaded facets: light and darker paper side by side.
        int lightest = 0, darkest = 255;
        // Red alone is enough to measure the shade, because paper is close to grey. The 4 pixel
        // grid keeps to the middle of the ball.
        for (int y = -80; y <= 80; y += 4)
            for (int x = -80; x <= 80; x += 4) {
                int r = (at(bd, x, y) >> 16) & 0xFF;
                lightest = std::max(lightest, r);
                darkest = std::min(darkest, r);
            }
        EXPECT_GT(lightest - darkest, 40);
    }
}

TEST(PaperFoldAnimationAsset, TheSheetHasItsFoldAndStickerAndItsFramesShowTheFold) {
    auto asset = PaperFoldAnimationAsset::create(paperLibrary());
    EXPECT_EQ(asset->name(), PaperFoldAnimationAsset::CLASS_NAME);
    auto anim = asset->part<rt::Clip>(PaperFoldAnimationAsset::ANIM);
    auto sticker = asset->part<rt::Clip>(PaperFoldAnimationAsset::STICKER);
    // One index above the fold means directly on top of it, with nothing in between.
    EXPECT_EQ(asset->getChildIndex(sticker.get()), asset->getChildIndex(anim.get()) + 1)
        << "sticker on top";
    EXPECT_EQ(sticker->currentLabel(), PaperFoldAnimationAsset::STICKER_PLUS);
    for (int f : {1, 20, 95, 140}) {
        asset->gotoAndStop(f);
        // Moving the sheet's timeline must carry the fold to the same frame, while the sticker
        // shows only on frame 1, when the paper is folded.
        EXPECT_EQ(anim->currentFrame(), f);
        EXPECT_EQ(sticker->visible(), f == 1);
    }
}

TEST(PaperFoldAnimationAsset, EachStickerLooksItsOwnAndOffShowsNone) {
    auto sticker = paperLibrary().createClip(PaperFoldAnimationAsset::STICKER_CLASS_NAME);
    EXPECT_FALSE(sticker->mouseEnabled());
    EXPECT_FALSE(sticker->mouseChildren());
    // A set keeps one copy of equal pictures, so a size of 3 at the end proves that no two
    // stickers look alike.
    std::set<std::vector<std::uint32_t>> looks;
    for (const auto* label :
         {&PaperFoldAnimationAsset::STICKER_PLUS, &PaperFoldAnimationAsset::STICKER_TICK,
          &PaperFoldAnimationAsset::STICKER_WORRY}) {
        sticker->gotoAndStop(*label);
        // The shift by 40, 40 puts the sticker's origin in the middle of the 80 × 80 picture.
        auto pic = rt::snapshot(*sticker, rt::Matrix::translation(40, 40), 80, 80);
        std::vector<std::uint32_t> px;
        for (int y = 0; y < 80; ++y)
            for (int x = 0; x < 80; ++x) px.push_back(pic->getPixel32(x, y));
        // A blue disc with a white mark across its middle.
        EXPECT_TRUE(rt::pixeltest::colorNear(pic->getPixel32(40 - 18, 40), 0xFF0072CE, 6))
            << *label;
        looks.insert(std::move(px));
    }
    EXPECT_EQ(looks.size(), 3u);
    sticker->gotoAndStop(PaperFoldAnimationAsset::STICKER_OFF);
    // Empty bounds mean that this label leaves nothing to draw, which is stronger than being
    // hidden.
    EXPECT_TRUE(sticker->getBounds(sticker.get()).isEmpty());
}

TEST(PaperFoldAnimationAsset, GeneratorsRegisterOnceAndCheckTheirParams) {
    // Registering twice must still leave two generators, so a second call is harmless.
    rt::SymbolGenerators generators;
    PaperFoldAnimationAsset::registerGenerators(generators);
    PaperFoldAnimationAsset::registerGenerators(generators);
    EXPECT_EQ(generators.size(), 2u);
    EXPECT_TRUE(generators.has(PaperFoldAnimation::GENERATOR));
    EXPECT_TRUE(generators.has(PaperFoldAnimationAsset::GENERATOR));

    struct Case {
        const char* json;
        const char* message;  // part of the error, naming what is wrong
    };
    // A seed of the wrong type, a negative seed, and a sticker label that does not exist. The last
    // case also declares the fold and a sticker with only the label "off", so that "star" is what
    // the error has to name.
    const Case cases[] = {
        {R"({"symbols": {"Fold": {"generator": "paperFold", "params": {"seed": "one"}}}})", "seed"},
        {R"({"symbols": {"Fold": {"generator": "paperFold", "params": {"seed": -3}}}})", "seed"},
        {R"({"symbols": {
              "PaperFoldAnimation": {"generator": "paperFold"},
              "PaperFoldAnimationSticker": {"frames": 1, "labels": {"off": 1}},
              "Fold": {"generator": "paperFoldAsset", "params": {"sticker": "star"}}}})",
         "star"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // A new folder and library for each case, so no symbol is carried over from the one
        // before.
        AssetDir dir;
        dir.palette();
        dir.write("symbols/paper.json", c.json);
        rt::SymbolLibrary lib(dir.path(), generators);
        // Only create() is inside the try block. The library itself must load these files without
        // an error, as a bad parameter is expected to come up when the symbol is built. An
        // exception of another type is not caught here and fails the test.
        try {
            lib.create("Fold");
            ADD_FAILURE() << "no error";
        } catch (const rt::AssetError& e) {
            // The error must name both the symbol and the faulty value or parameter, so that
            // whoever edits the asset file can find it.
            EXPECT_NE(std::string(e.what()).find("Fold"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}
