/*
 * Drives PaperAnimationController on a headless stage and checks the frame, pose, sticker and
 * content of the paper sheet it moves. The Sheet fixture sets a closed, an open and an expanded
 * pose; tests attach the sheet in one of these states and then play named animations or set
 * openedness or scrunchedness directly. Frames 1, 50 and 80 show the closed, open and expanded
 * sheet, and crumpling ends at frame 140 from the open sheet or 110 from the expanded one.
 * host.advance() moves the animations on, so values and callbacks can be checked at chosen times.
 * The last tests cover release, destruction, presses and rendered pixels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/util/Log.h"
#include "src/PaperFoldAnimationAsset.h"
#include "src/controller/PaperAnimationController.h"
#include "src/core/Registries.h"
#include "tests/support/PaperLibrary.h"
#include "tests/support/PixelTesting.h"

using namespace frettle;
using Paper = PaperAnimationController;

using frettle_test::paperLibrary;

namespace {

// One frame at 60 per second, about 16.67 ms.
constexpr double PAPER_FRAME_MS = 1000.0 / 60;

// A 750 × 1334 screen with the sheet's poses as the home screen sets them.
struct Sheet : ::testing::Test {
    rt::HeadlessHost host{750, 1334};
    rt::DisplayContainerPtr screen = rt::DisplayContainer::create("screen");
    rt::DisplayContainerPtr other = rt::DisplayContainer::create("other");
    std::unique_ptr<Paper> paper;
    void SetUp() override {
        host.stage().addChild(screen);
        paper = std::make_unique<Paper>(nullptr, PaperFoldAnimationAsset::create(paperLibrary()));
        // The fields are x, y, the scale of the paper and the scale of the sticker. The poses
        // differ in their scales, so a test that ends in the wrong one is noticed.
        paper->closedPosition = {375, 300, 0.24, 0.9};
        paper->openPosition = {375, 300, 0.5, 0.5};
        paper->expandedPosition = {375, 465, 1, 1};
    }
    // Runs without a null check, so a test that destroys the controller has to put a new one in
    // its place.
    void TearDown() override { paper->release(); }

    int frame() const { return paper->anim()->currentFrame(); }
    double contentAlpha() const { return paper->contentHolder()->alpha(); }
    double stickerAlpha() const { return paper->sticker()->alpha(); }
    // The card covers (100, 100) to (300, 200) in the sheet's own coordinates.
    rt::DisplayObjectPtr addSomeContent() {
        auto c = rt::Shape::create("card");
        c->graphics().beginFill(0xD64545);
        c->graphics().drawRect(100, 100, 200, 100);
        paper->addContent(c);
        return c;
    }
    // A pose puts its position on the asset but its scale on the anim inside it. setScale() works
    // on the asset, so the two scales do not overwrite each other.
    void expectPose(const AnimPosition& pose) {
        EXPECT_NEAR(paper->asset()->x(), pose.x, 1e-6);
        EXPECT_NEAR(paper->asset()->y(), pose.y, 1e-6);
        EXPECT_NEAR(paper->anim()->scaleX(), pose.animScale, 1e-6);
        EXPECT_NEAR(paper->anim()->scaleY(), pose.animScale, 1e-6);
    }
};

}  // namespace

TEST_F(Sheet, StartsWithTheDefaultPosesNoStickerAndOnlyItsContentTakingThePointer) {
    // A second controller, because SetUp has already replaced the default poses of the fixture's
    // own.
    Paper fresh(nullptr, PaperFoldAnimationAsset::create(paperLibrary()));
    EXPECT_EQ(fresh.closedPosition, (AnimPosition{0, 0, 0.266, 1}));
    EXPECT_EQ(fresh.openPosition, (AnimPosition{0, 0, 0.553, 0.553}));
    EXPECT_EQ(fresh.expandedPosition, (AnimPosition{0, 0, 1, 1}));
    EXPECT_EQ(fresh.icon(), Paper::ICON_OFF);
    EXPECT_EQ(fresh.sticker()->currentLabel(), PaperFoldAnimationAsset::STICKER_OFF);
    EXPECT_EQ(fresh.scale(), 1);
    EXPECT_TRUE(fresh.asset()->compositeAsLayer());
    EXPECT_FALSE(fresh.asset()->mouseEnabled());
    EXPECT_FALSE(fresh.sticker()->mouseEnabled());
    EXPECT_FALSE(fresh.sticker()->mouseChildren());
    EXPECT_FALSE(fresh.anim()->mouseEnabled());
    // The holder itself takes no presses but lets its children take them, so buttons in the
    // content work while bare paper does not.
    EXPECT_FALSE(fresh.contentHolder()->mouseEnabled());
    EXPECT_TRUE(fresh.contentHolder()->mouseChildren());

    AnimPosition copy;
    copy.copy(fresh.openPosition);
    EXPECT_EQ(copy, fresh.openPosition);
    EXPECT_THROW(Paper(nullptr, nullptr), std::invalid_argument);
    // A container that lacks the sheet's parts is told apart from a null asset by its exception.
    EXPECT_THROW(Paper(nullptr, rt::DisplayContainer::create("notPaper")), rt::MissingPartError);
}

TEST_F(Sheet, AttachSetsThePoseOfTheState) {
    struct Case {
        int state;
        const AnimPosition* pose;
        int frame;
        double stickerAlpha;
    };
    // The cases run on one sheet without a reset between them, so each attach also has to undo the
    // frame, pose and sticker of the state before. Only the closed sheet shows its sticker.
    const Case cases[] = {{Paper::STATE_OPEN, &paper->openPosition, 50, 0},
                          {Paper::STATE_EXPANDED, &paper->expandedPosition, 80, 0},
                          {Paper::STATE_CLOSED, &paper->closedPosition, 1, 1}};
    screen->addChild(rt::DisplayContainer::create("a"));
    screen->addChild(rt::DisplayContainer::create("b"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        paper->attach(screen, 1, c.state);
        EXPECT_EQ(paper->asset()->parent(), screen.get());
        // Index 1 lies between a and b. Attaching again to the same parent keeps the sheet there.
        EXPECT_EQ(screen->getChildIndex(paper->asset().get()), 1);
        expectPose(*c.pose);
        EXPECT_DOUBLE_EQ(paper->sticker()->scaleX(), c.pose->stickerScale);
        EXPECT_EQ(frame(), c.frame);
        EXPECT_EQ(stickerAlpha(), c.stickerAlpha);
    }
    // Moved to another container, and an index past the end goes on top.
    other->addChild(rt::DisplayContainer::create("c"));
    rt::log::Capture log;
    // other has one child, so index 9 is brought down to 1; the -1 below is brought up to 0.
    paper->attach(other, 9);
    EXPECT_EQ(paper->asset()->parent(), other.get());
    EXPECT_EQ(other->getChildIndex(paper->asset().get()), 1);
    EXPECT_EQ(screen->numChildren(), 2);
    paper->attach(other, -1);
    EXPECT_EQ(other->getChildIndex(paper->asset().get()), 0);
    // Bad requests change nothing.
    paper->attach(screen, 0, 7);
    paper->attach(nullptr, 0);
    EXPECT_EQ(paper->asset()->parent(), other.get());
    EXPECT_TRUE(log.contains("unknown state 7"));
    EXPECT_TRUE(log.contains("without a container"));
}

TEST_F(Sheet, IconScaleMoveShowHideAndRemove) {
    // Indexed by the icon constants, so the order must match their values: off 0, add 1, tick 2,
    // my worries 3. That makes 4 the first unknown icon used below.
    const std::string* labels[] = {
        &PaperFoldAnimationAsset::STICKER_OFF, &PaperFoldAnimationAsset::STICKER_PLUS,
        &PaperFoldAnimationAsset::STICKER_TICK, &PaperFoldAnimationAsset::STICKER_WORRY};
    for (int icon : {Paper::ICON_ADD, Paper::ICON_TICK, Paper::ICON_MY_WORRIES, Paper::ICON_OFF}) {
        paper->setIcon(icon);
        EXPECT_EQ(paper->icon(), icon);
        EXPECT_EQ(paper->sticker()->currentLabel(), *labels[icon]);
    }
    rt::log::Capture log;
    paper->setIcon(Paper::ICON_TICK);
    paper->setIcon(4);
    EXPECT_EQ(paper->icon(), Paper::ICON_TICK);
    EXPECT_TRUE(log.contains("unknown icon 4"));

    paper->setScale(0.5);
    EXPECT_EQ(paper->scale(), 0.5);
    EXPECT_EQ(paper->asset()->scaleX(), 0.5);
    EXPECT_EQ(paper->asset()->scaleY(), 0.5);
    paper->move(12, 34);
    EXPECT_EQ(paper->asset()->x(), 12);
    EXPECT_EQ(paper->asset()->y(), 34);

    paper->attach(screen, 0, Paper::STATE_OPEN);
    auto card = addSomeContent();
    paper->hide();
    EXPECT_FALSE(paper->asset()->visible());
    paper->show();
    EXPECT_TRUE(paper->asset()->visible());
    paper->remove();
    EXPECT_EQ(paper->asset()->parent(), nullptr);
    EXPECT_EQ(card->parent(), paper->contentHolder().get()) << "content stays";
    // Taking the sheet off the display list leaves its pose as well as its content, so it can be
    // attached again.
    expectPose(paper->openPosition);
}

TEST_F(Sheet, ACachedSheetMovesWithoutBeingRedrawn) {
    paper->setScale(0.5);
    paper->attach(screen, 0);
    paper->enableCache();
    EXPECT_TRUE(paper->asset()->cacheAsBitmap());
    ASSERT_TRUE(paper->asset()->cacheAsBitmapMatrix().has_value());
    // The cache matrix takes the scale the sheet has at the moment enableCache() is called, here
    // 0.5.
    EXPECT_DOUBLE_EQ(paper->asset()->cacheAsBitmapMatrix()->a, 0.5)
        << "drawn as large as it is shown";
    host.render();
    // Counted after the first render, which fills the cache.
    auto redraws = host.renderer().stats().cacheRedraws;
    paper->move(200, 500);
    // A changed scale does not redraw the bitmap either; the one drawn for 0.5 is reused at 0.6.
    paper->setScale(0.6);
    host.render();
    EXPECT_EQ(host.renderer().stats().cacheRedraws, redraws);
    paper->disableCache();
    EXPECT_FALSE(paper->asset()->cacheAsBitmap());
    EXPECT_FALSE(paper->asset()->cacheAsBitmapMatrix().has_value());
}

TEST_F(Sheet, ContentGoesOnTopAndFadesOnItsOwn) {
    auto first = addSomeContent();
    auto second = rt::DisplayContainer::create("second");
    // The alpha given with the content applies to the whole holder, so it also fades the card
    // added first.
    paper->addContent(second, 0.4);
    EXPECT_EQ(paper->contentHolder()->getChildIndex(second.get()), 1);
    EXPECT_DOUBLE_EQ(contentAlpha(), 0.4);
    {
        rt::log::Capture log;
        paper->addContent(nullptr);
        // The holder is part of the sheet, so adding the sheet to it would put the sheet inside
        // itself.
        paper->addContent(paper->asset());
        EXPECT_EQ(paper->contentHolder()->numChildren(), 2);
        EXPECT_TRUE(log.contains("without content"));
        EXPECT_TRUE(log.contains("holds the sheet"));
    }
    paper->setContentAlpha(1);

    // The fade keeps going whatever the named animations do.
    paper->attach(screen, 0);
    int faded = 0;
    paper->fadeContent(0, 0.3, [&] { ++faded; });
    paper->playAnim(Paper::ANIM_OPEN);
    host.advance(100);
    paper->killAllTweens();
    paper->playAnim(Paper::ANIM_IN);
    // 100 + 250 = 350 ms, past the 300 ms of the fade, although the animation it started beside
    // was killed and replaced in between.
    host.advance(250);
    EXPECT_EQ(faded, 1);
    EXPECT_EQ(contentAlpha(), 0);
    paper->clearContent();
    EXPECT_EQ(paper->contentHolder()->numChildren(), 0);
    EXPECT_EQ(first->parent(), nullptr);
}

TEST_F(Sheet, EachAnimationEndsInItsPoseAndCallsBackOnceAtItsEnd) {
    struct Case {
        const std::string* id;
        int from;  // state attached in
        double seconds;
        int frame;
        const AnimPosition* pose;
        // Left empty where the case makes no claim about the sticker.
        std::optional<double> stickerAlpha, stickerScale;
        bool contentCleared;
        double contentAlpha;
    };
    const AnimPosition closed = paper->closedPosition, open = paper->openPosition,
                       expanded = paper->expandedPosition;
    // ANIM_OPEN unfolds the sheet where it lies: it keeps the closed position and takes on the
    // open scale.
    const AnimPosition closedAtOpenPlace{closed.x, closed.y, open.animScale, 0.5};
    // Two pairs are easy to confuse. ANIM_IN only moves the sheet, so one attached open stays at
    // frame 50. ANIM_CLOSE removes the content and sets its alpha back to 1, while
    // ANIM_CONTRACT_CLOSE keeps the content and leaves it at alpha 0.
    const Case cases[] = {
        {&Paper::ANIM_IN, Paper::STATE_OPEN, 0.14, 50, &closed, 0, closed.stickerScale, false, 1},
        {&Paper::ANIM_OPEN, Paper::STATE_CLOSED, 0.97, 50, &closedAtOpenPlace, 0, 0.5, false, 1},
        {&Paper::ANIM_EXPAND, Paper::STATE_OPEN, 0.5, 80, &expanded, {}, {}, false, 1},
        {&Paper::ANIM_OPEN_EXPAND, Paper::STATE_CLOSED, 0.8, 80, &expanded, 0, {}, false, 1},
        {&Paper::ANIM_CONTRACT, Paper::STATE_EXPANDED, 0.5, 50, &open, {}, {}, false, 1},
        {&Paper::ANIM_CLOSE, Paper::STATE_OPEN, 1.06, 1, &closed, 1, closed.stickerScale, true, 1},
        {&Paper::ANIM_CONTRACT_CLOSE, Paper::STATE_EXPANDED, 1.0, 1, &closed, 1, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.id);
        // Content and its alpha survive from one case to the next, so both are reset before the
        // sheet is attached.
        paper->clearContent();
        paper->setContentAlpha(1);
        paper->attach(screen, 0, c.from);
        addSomeContent();
        int done = 0, updates = 0;
        paper->playAnim(
            *c.id, [&] { ++done; }, [&] { ++updates; });
        EXPECT_TRUE(paper->animating());
        // Stops two frames short of the end, then goes three frames on, which pins the end to a
        // narrow window. For 0.14 s that is about 107 ms and then 157 ms.
        host.advance(c.seconds * 1000 - 2 * PAPER_FRAME_MS);
        EXPECT_EQ(done, 0) << "not before its end";
        host.advance(3 * PAPER_FRAME_MS);
        EXPECT_EQ(done, 1);
        // Close to one update a frame, with some room: 0.97 s holds about 58 frames and more than
        // 48 updates are asked for.
        EXPECT_GT(updates, int(c.seconds * 50));
        // Another second, to show that the callback does not come again.
        host.advance(1000);
        EXPECT_EQ(done, 1);
        EXPECT_FALSE(paper->animating());
        EXPECT_EQ(frame(), c.frame);
        expectPose(*c.pose);
        if (c.stickerAlpha) {
            EXPECT_EQ(stickerAlpha(), *c.stickerAlpha);
        }
        if (c.stickerScale) {
            EXPECT_NEAR(paper->sticker()->scaleX(), *c.stickerScale, 1e-9);
        }
        EXPECT_EQ(paper->contentHolder()->numChildren(), c.contentCleared ? 0 : 1);
        EXPECT_NEAR(contentAlpha(), c.contentAlpha, 1e-9);
    }
}

TEST_F(Sheet, PosesAreReadWhenTheAnimationIsBuilt) {
    paper->attach(screen, 0, Paper::STATE_OPEN);
    // Set before playAnim(), so this value counts; the one set after it does not reach the running
    // animation.
    paper->closedPosition.y = 900;
    paper->playAnim(Paper::ANIM_CLOSE);
    paper->closedPosition.y = 100;  // too late for this one
    host.advance(1200);
    EXPECT_DOUBLE_EQ(paper->asset()->y(), 900);
}

TEST_F(Sheet, PlayingOverARunningAnimationDropsItsCallbackAndGoesOnFromWhereItIs) {
    paper->attach(screen, 0);
    int first = 0, second = 0;
    paper->playAnim(Paper::ANIM_OPEN, [&] { ++first; });
    host.advance(500);
    const int reached = frame();
    const double scale = paper->anim()->scaleX();
    // Makes sure that the first animation was stopped between its end frames, since the checks
    // below would mean little at either end.
    ASSERT_GT(reached, 5);
    ASSERT_LT(reached, 45);
    paper->playAnim(Paper::ANIM_CLOSE, [&] { ++second; });
    host.advance(PAPER_FRAME_MS);
    // Closing begins with the scale alone; the frames start to fold back later.
    EXPECT_EQ(frame(), reached) << "the frame waits for its step";
    EXPECT_LT(paper->anim()->scaleX(), scale) << "on its way to the closed scale";
    // One frame may change the scale only slightly. A larger step would mean that the sheet had
    // jumped to some other starting scale.
    EXPECT_GT(paper->anim()->scaleX(), scale - 0.03) << "from where it was";
    host.advance(400);
    EXPECT_EQ(frame(), reached);
    host.advance(2000);
    // The replaced animation never reports its end, even long after it would have finished.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(frame(), 1);
}

TEST_F(Sheet, ClosingTheFullSheetFoldsBackThroughItsFramesInTheLastHalfSecond) {
    paper->attach(screen, 0, Paper::STATE_EXPANDED);
    addSomeContent();
    const double start = host.clock().monotonicSeconds();
    paper->playAnim(Paper::ANIM_CLOSE);
    std::vector<int> early, late;
    // -1 marks a value not sampled yet, as an alpha is never negative; if its moment were missed,
    // the check at the end would fail.
    double contentLate = -1, stickerBefore = -1, stickerAfter = -1;
    while (host.clock().monotonicSeconds() - start < 1.1) {
        host.advance(PAPER_FRAME_MS);
        double t = host.clock().monotonicSeconds() - start;  // the animation's own time
        (t < 0.5 ? early : late).push_back(frame());
        // Taken once, shortly after 0.7 s, when the content has faded out and been cleared and the
        // alpha is back at 1.
        if (t > 0.71 && t < 0.8 && contentLate < 0) contentLate = contentAlpha();
        // Overwritten until one second, so it ends as the last value before the sticker returns;
        // stickerAfter keeps the first value from then on.
        if (t < 1.0) stickerBefore = stickerAlpha();
        if (t >= 1.0 && stickerAfter < 0) stickerAfter = stickerAlpha();
    }
    EXPECT_GT(early.size(), 25u);
    for (int f : early) EXPECT_EQ(f, 80);
    // A frame may be shown twice, but the sheet must never unfold again on its way.
    for (std::size_t i = 1; i < late.size(); ++i) EXPECT_LE(late[i], late[i - 1]);
    EXPECT_GT(std::set<int>(late.begin(), late.end()).size(), 25u) << "it folds, it does not jump";
    EXPECT_EQ(late.back(), 1);
    EXPECT_EQ(contentLate, 1) << "faded out, then cleared and reset";
    EXPECT_EQ(paper->contentHolder()->numChildren(), 0);
    EXPECT_EQ(stickerBefore, 0);
    EXPECT_EQ(stickerAfter, 1);
}

TEST_F(Sheet, AttachedOpenTheStickerStaysHiddenUntilClosingBringsItBackAtOneSecond) {
    paper->attach(screen, 0, Paper::STATE_OPEN);
    EXPECT_EQ(stickerAlpha(), 0);
    paper->playAnim(Paper::ANIM_CLOSE);
    // 980 ms falls just before the one-second mark and the 40 ms after it just beyond, at 1020 ms.
    host.advance(980);
    EXPECT_EQ(stickerAlpha(), 0);
    host.advance(40);
    EXPECT_EQ(stickerAlpha(), 1);
}

TEST_F(Sheet, OpenednessShowsTheUnfoldingFrameAndFadesTheContentIn) {
    struct Case {
        double openedness;
        int frame;
        double contentAlpha;
    };
    // The frame is 50 × openedness, rounded and held between 1 and 50: 0.15 gives 7.5 and so frame
    // 8. The alpha follows the frame, not the openedness: (8 - 5) / 5 = 0.6, with 0 up to frame 5
    // and 1 from frame 10.
    const Case cases[] = {{0, 1, 0},    {0.1, 5, 0}, {0.15, 8, 0.6}, {0.2, 10, 1},
                          {0.5, 25, 1}, {1, 50, 1},  {1.7, 50, 1},   {-0.3, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.openedness);
        paper->setOpenedness(c.openedness);
        EXPECT_EQ(frame(), c.frame);
        EXPECT_NEAR(contentAlpha(), c.contentAlpha, 1e-9);
        // openedness() is worked out from the frame shown, so it need not return what was set: 0.5
        // shows frame 25 and reads back as 24 / 49, about 0.49.
        EXPECT_NEAR(paper->openedness(), (c.frame - 1) / 49.0, 1e-12);
    }
    rt::log::Capture log;
    // Not a number cannot be brought into range by comparing, so it is a case of its own; it is
    // logged and the sheet stays at frame 1.
    paper->setOpenedness(std::nan(""));
    EXPECT_EQ(frame(), 1);
    EXPECT_TRUE(log.contains("openedness"));
}

TEST_F(Sheet, ExpandednessComesFromTheFrameShown) {
    struct Case {
        int frame;
        double expandedness;
    };
    // It rises over frames 50 to 80, so 65 gives 15 / 30 = 0.5, and falls over 81 to 110, where
    // the full sheet is crumpled, so 95 gives 1 - 14 / 29. Every other frame tried here counts as
    // 0.
    for (const Case& c :
         {Case{1, 0}, Case{49, 0}, Case{50, 0}, Case{65, 0.5}, Case{80, 1}, Case{81, 1},
          Case{95, 1 - 14 / 29.0}, Case{110, 0}, Case{111, 0}, Case{140, 0}}) {
        paper->anim()->gotoAndStop(c.frame);
        EXPECT_NEAR(paper->expandedness(), c.expandedness, 1e-12) << c.frame;
    }
}

TEST_F(Sheet, ScrunchingTheOpenSheetMakesABallAndSmoothingItShowsTheOpenSheetAgain) {
    paper->attach(screen, 0, Paper::STATE_OPEN);
    addSomeContent();
    // Called before the first scrunch, while the sheet is still flat, because the frame shown now
    // is the one that smoothing goes back to.
    EXPECT_TRUE(paper->saveUnscrunchRestoreFrame());
    struct Case {
        double p;
        int frame;
        double contentAlpha;
    };
    // The crumpling frames run up to 140, and fractions are cut off: 111 + 29 × 0.5 = 125.5 shows
    // frame 125, and 0.04 gives 112. At 0.02 the sheet still counts as smooth and shows frame 50
    // with its content, yet scrunchedness() returns 0.02.
    for (const Case& c : {Case{1, 140, 0}, Case{0.5, 125, 0}, Case{0, 50, 1}, Case{0.02, 50, 1},
                          Case{0.04, 112, 0}}) {
        SCOPED_TRACE(c.p);
        paper->setScrunchedness(c.p);
        EXPECT_EQ(paper->scrunchedness(), c.p);
        EXPECT_EQ(frame(), c.frame);
        EXPECT_EQ(contentAlpha(), c.contentAlpha);
        expectPose(paper->openPosition);
    }
}

TEST_F(Sheet, ScrunchingTheFullSheetShrinksItToTheOpenPose) {
    paper->attach(screen, 0, Paper::STATE_EXPANDED);
    EXPECT_TRUE(paper->saveUnscrunchRestoreFrame());
    const AnimPosition& from = paper->expandedPosition;
    const AnimPosition& to = paper->openPosition;
    struct Case {
        double p;
        int frame;
    };
    // The same rule from frame 81: 81 + 29 × 0.5 = 95.5 shows frame 95. The pose moves in step, so
    // half way the scale is 0.75 and y is 465 - 165 × 0.5 = 382.5.
    for (const Case& c : {Case{1, 110}, Case{0.5, 95}, Case{0, 80}}) {
        SCOPED_TRACE(c.p);
        paper->setScrunchedness(c.p);
        EXPECT_EQ(frame(), c.frame);
        EXPECT_NEAR(paper->anim()->scaleX(), from.animScale + (to.animScale - from.animScale) * c.p,
                    1e-9);
        EXPECT_NEAR(paper->asset()->y(), from.y + (to.y - from.y) * c.p, 1e-9);
        EXPECT_EQ(paper->asset()->x(), from.x);
    }
}

TEST_F(Sheet, SavingWhileAlreadyScrunchingKeepsTheEarlierSettings) {
    paper->attach(screen, 0, Paper::STATE_EXPANDED);
    ASSERT_TRUE(paper->saveUnscrunchRestoreFrame());
    paper->setScrunchedness(0.5);
    ASSERT_EQ(frame(), 95);
    // Frame 95 is already crumpled. Saving it would make the sheet smooth out to a crumpled frame,
    // so the call is refused and 80 stays saved.
    EXPECT_FALSE(paper->saveUnscrunchRestoreFrame());
    paper->setScrunchedness(1);
    EXPECT_EQ(frame(), 110) << "still crumpling the full sheet";
    paper->unscrunchRestore();
    EXPECT_EQ(frame(), 80);

    // With nothing saved the sheet is treated as an open one: it crumples to frame 140 and is
    // restored to frame 50.
    paper->resetUnscrunchRestoreFrame();
    paper->setScrunchedness(1);
    EXPECT_EQ(frame(), 140);
    paper->unscrunchRestore();
    EXPECT_EQ(frame(), 50);
}

TEST_F(Sheet, AnUnknownAnimationStartsNothing) {
    paper->attach(screen, 0);
    int running = 0, unknown = 0;
    paper->playAnim(Paper::ANIM_OPEN, [&] { ++running; });
    host.advance(300);
    const int reached = frame();
    rt::log::Capture log;
    // The name is unknown, yet the running animation is still stopped and its callback dropped;
    // the sheet stays at the frame it had reached.
    paper->playAnim("ANIM_SPIN", [&] { ++unknown; });
    EXPECT_FALSE(paper->animating());
    EXPECT_TRUE(log.contains("ANIM_SPIN"));
    host.advance(2000);
    EXPECT_EQ(frame(), reached);
    EXPECT_EQ(running, 0);
    EXPECT_EQ(unknown, 0);
}

TEST_F(Sheet, KillAllTweensStopsTheAnimationWithoutCallingBack) {
    paper->attach(screen, 0);
    int done = 0;
    paper->playAnim(Paper::ANIM_OPEN_EXPAND, [&] { ++done; });
    host.advance(200);
    paper->killAllTweens();
    const int reached = frame();
    const double x = paper->asset()->x();
    // Far past the 0.8 s the animation would have taken.
    host.advance(1500);
    EXPECT_EQ(done, 0);
    EXPECT_EQ(frame(), reached);
    EXPECT_EQ(paper->asset()->x(), x);
}

TEST_F(Sheet, ACallbackMayStartTheNextAnimation) {
    paper->attach(screen, 0);
    int closed = 0;
    // The callback runs while the first animation is ending, so that ending must not stop or clear
    // the animation started inside it.
    paper->playAnim(Paper::ANIM_OPEN,
                    [&] { paper->playAnim(Paper::ANIM_CLOSE, [&] { ++closed; }); });
    host.advance(1000);
    EXPECT_TRUE(paper->animating());
    // Opening ends at 0.97 s and closing takes 1.06 s more, so both are over by about 2.03 s of
    // the 2.2 s.
    host.advance(1200);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(frame(), 1);
}

TEST_F(Sheet, ReleaseStopsEverythingAndLeavesNothingBehind) {
    paper->registerController(ControllerList::PAPER_ANIM);
    EXPECT_EQ(AppComponent::controllerAs<Paper>(ControllerList::PAPER_ANIM), paper.get());
    paper->attach(screen, 0);
    auto card = addSomeContent();
    int calls = 0;
    paper->playAnim(
        Paper::ANIM_OPEN, [&] { ++calls; }, [&] { ++calls; });
    paper->fadeContent(0, 1, [&] { ++calls; });
    host.advance(100);
    // The updates of the first 100 ms are counted too, so the counter starts again here; from now
    // on any call at all is a failure.
    calls = 0;
    paper->release();
    EXPECT_TRUE(paper->released());
    EXPECT_EQ(AppComponent::getController(ControllerList::PAPER_ANIM), nullptr);
    EXPECT_EQ(paper->asset()->parent(), nullptr);
    EXPECT_EQ(card->parent(), nullptr);
    EXPECT_FALSE(paper->animating());
    host.advance(2000);
    EXPECT_EQ(calls, 0);
    // A released controller starts nothing more.
    paper->playAnim(Paper::ANIM_CLOSE, [&] { ++calls; });
    paper->fadeContent(1, 0.1, [&] { ++calls; });
    EXPECT_FALSE(paper->animating());
    // Destroys the released controller, in case one of the refused requests left something
    // waiting.
    paper.reset();
    host.advance(2000);
    EXPECT_EQ(calls, 0);
    // TearDown releases whatever paper holds, so it must not stay null.
    paper = std::make_unique<Paper>(nullptr, PaperFoldAnimationAsset::create(paperLibrary()));
}

TEST_F(Sheet, ADestroyedControllerNeverCallsBack) {
    paper->attach(screen, 0);
    int calls = 0;
    paper->playAnim(
        Paper::ANIM_OPEN, [&] { ++calls; }, [&] { ++calls; });
    paper->fadeContent(0, 1, [&] { ++calls; });
    host.advance(50);
    calls = 0;
    // Destroyed in mid-animation with no release() before it, so the destructor alone has to end
    // both the animation and the fade. A later step would otherwise reach a dead object.
    paper.reset();
    host.advance(2000);
    EXPECT_EQ(calls, 0);
    paper = std::make_unique<Paper>(nullptr, PaperFoldAnimationAsset::create(paperLibrary()));
}

TEST_F(Sheet, ContentFollowsThePaperAndItsButtonsTakePressesThePaperDoesNot) {
    // Something that takes presses under the sheet.
    auto below = rt::DisplayContainer::create("below");
    // Almost invisible, but filled, so that it takes presses over the whole screen.
    below->graphics().beginFill(0x000000, 0.01);
    below->graphics().drawRect(0, 0, 750, 1334);
    screen->addChild(below);
    int belowPresses = 0, buttonPresses = 0;
    auto c1 = below->connect(rt::PointerEvents::DOWN, [&](rt::Event&) { ++belowPresses; });
    auto button = rt::DisplayContainer::create("button");
    button->graphics().beginFill(0x0072CE);
    button->graphics().drawRect(100, 600, 200, 80);
    auto c2 = button->connect(rt::PointerEvents::DOWN, [&](rt::Event&) { ++buttonPresses; });

    paper->attach(screen, 1, Paper::STATE_EXPANDED);
    paper->addContent(button);
    // At the expanded pose the content's 750 square is the full sheet below the header.
    rt::Rect r = button->getBounds(nullptr);
    EXPECT_NEAR(r.x, 100, 1e-6);
    // The 750 square is centred on (375, 465), so its top edge lies at 465 - 375 = 90 and the
    // button's at 690.
    EXPECT_NEAR(r.y, 465 - 375 + 600, 1e-6);
    EXPECT_NEAR(r.width, 200, 1e-6);

    // (200, 730) is the middle of the button. The press stops there and does not go on to what
    // lies below.
    host.tap(200, 465 - 375 + 640);
    EXPECT_EQ(buttonPresses, 1);
    EXPECT_EQ(belowPresses, 0);
    host.tap(600, 300);  // on the paper, beside the button
    EXPECT_EQ(belowPresses, 1);

    // Scaled with the sheet, and still pressable.
    paper->setScale(0.5);
    // The bounds are read again because the button has moved and shrunk with the sheet, from 200
    // wide to 100.
    r = button->getBounds(nullptr);
    EXPECT_NEAR(r.width, 100, 1e-6);
    host.tap(r.x + r.width / 2, r.y + r.height / 2);
    EXPECT_EQ(buttonPresses, 2);

    // The folded sheet and its sticker let presses through.
    paper->setScale(1);
    paper->setIcon(Paper::ICON_ADD);
    paper->attach(screen, 1, Paper::STATE_CLOSED);
    // The closed position, where the sticker is shown on the folded sheet; the press still goes
    // through to below.
    host.tap(375, 300);
    EXPECT_EQ(belowPresses, 2);
    EXPECT_EQ(buttonPresses, 2);
}

TEST_F(Sheet, ContentFadesWithThePaperAsOneLayer) {
    host.stage().setBackgroundColor(0xF3F1EA);
    paper->attach(screen, 0, Paper::STATE_EXPANDED);
    addSomeContent();  // red, 200 × 100 at (100, 100) of the sheet
    // The middle of the card: the sheet's top edge is at 90, and 90 + 150 = 240.
    const int x = 200, y = 465 - 375 + 150;
    EXPECT_PIXEL(host.render(), x, y, 0xFFD64545);
    paper->setContentAlpha(0.5);
    // Each channel lies half way between card and white: for red (214 + 255) / 2 = 234.5, shown as
    // EB, and for green (69 + 255) / 2 = 162, which is A2.
    EXPECT_PIXEL(host.render(), x, y, 0xFFEBA2A2);  // half way to the white paper
    paper->setContentAlpha(1);
    // The whole sheet at half: the card over the page, not the card over half-faded paper.
    paper->asset()->setAlpha(0.5);
    // Green is (69 + 241) / 2 = 155, or 9B, half way from card to page. Fading paper and card
    // separately would first mix the page with white to 248 and then give about 158.
    EXPECT_PIXEL(host.render(), x, y, 0xFFE59B98);
}
