// Letting go of a worry in the real app: pinching it into a ball and smoothing a ball out,
// throwing the ball away, the message, the removal with the next worry sliding in, and what the
// store holds afterwards. Pinches come through the headless host and, for Ctrl + wheel, through
// the window host's input mapping.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "runtime/host/SdlInput.h"
#include "src/controller/PaperAnimationController.h"
#include "src/model/WorryStatus.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/TrackingValue.h"
#include "src/view/review/ReviewStateEmpty.h"
#include "src/view/review/ReviewStateFinished.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemFlickDone.h"
#include "src/view/review/ReviewStateItemFlickDrag.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewStateListUpdating.h"
#include "tests/app/view/review/ReviewScenario.h"

namespace frettle::reviewtest {
namespace {

// Free functions such as flickOneOfThree read this constant. Inside a TEST_F body the same name
// finds the member inherited from ReviewScenario first, so the two values have to stay equal.
constexpr double FRAME_MS = 1000.0 / 60.0;

using Scrunching = ScrunchScenario;
using Pinching = Scrunching;
using Flicking = Scrunching;

TEST_F(Pinching, ALetGoPinchFinishesTheWayItIsMoreThanHalfWayTo) {
    struct Case {
        double pinch;
        const std::string& state;
        double scrunchedness;
        const std::string& flurry;
    };
    // Scrunchedness is (1 - pinch) / 0.3. A pinch of 0.9 gives 0.33 and falls back to the open
    // sheet, 0.75 gives 0.83 and becomes a ball, and 0.85 sits at the half-way mark of 0.5, give
    // or take rounding, and still becomes a ball.
    const Case cases[] = {
        {0.9, ReviewStateItemOpen::NAME, 0, FlurryTrackingId::UNSCRUNCH_WORRY},
        {0.85, ReviewStateItemScrunched::NAME, 1, FlurryTrackingId::SCRUNCH_WORRY},
        {0.75, ReviewStateItemScrunched::NAME, 1, FlurryTrackingId::SCRUNCH_WORRY},
    };
    openThree();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pinch);
        // Emptied for each case, so the counts of exactly one or none below belong to this pinch
        // and not to an earlier one.
        heard.clear();
        pinchBy(c.pinch, 1);
        ASSERT_EQ(stateName(), ReviewStateItemPinching::NAME);
        EXPECT_NEAR(scrunchedness(), (1 - c.pinch) / 0.3, 1e-9);
        lift();
        // Three frames are 50 ms and the next wait brings it to 150 ms, so the finishing tween has
        // to end between those two moments in all three cases, whatever distance is left to go.
        host.advance(3 * FRAME_MS);
        EXPECT_EQ(stateName(), ReviewStateItemPinching::NAME) << "still on its way";
        host.advance(100);
        EXPECT_EQ(stateName(), c.state);
        EXPECT_EQ(scrunchedness(), c.scrunchedness);
        ASSERT_TRUE(last(TrackingEvent::FLURRY_EVENT, c.flurry));
        EXPECT_EQ(worryIdText(last(TrackingEvent::FLURRY_EVENT, c.flurry)),
                  review().currentItem()->worry()->id().value());
        if (c.scrunchedness == 0) {
            EXPECT_EQ(paper().anim()->currentFrame(), PaperAnimationController::OPEN_FRAME)
                << "a smoothed sheet looks as before";
            EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::SCRUNCH_WORRY), 0);
        } else {
            EXPECT_EQ(count(SoundEvent::PLAY_SFX, SoundEvent::SCRUNCH_WORRY), 1);
            EXPECT_EQ(count(TrackingEvent::GA_EVENT, "Worry"), 1);
            // Smooth it again for the next case.
            host.advance(600);
            // A ball spread to 1.2 is fully smooth, so lifting has nothing left to animate and the
            // state is open without the clock moving.
            pinchBy(1.2, 1);
            lift();
            ASSERT_EQ(stateName(), ReviewStateItemOpen::NAME);
        }
        host.advance(1000);
    }
}

TEST_F(Pinching, APinchEndingAtTheEndOfItsRangeCompletesAtOnceAndTheBallShowsItsHint) {
    openThree();
    pinchBy(0.7, 1);  // exactly the end of the range
    EXPECT_EQ(scrunchedness(), 1);
    host.pinchUpdate(0.5);  // beyond it: held at its end
    // The pinch value itself is clamped, not just the scrunchedness made from it, so later factors
    // start from 0.7 and not from something smaller.
    EXPECT_DOUBLE_EQ(review().stateItemPinching()->pinch(), 0.7);
    // The pinch is ended by hand instead of with lift(), so that the state can be read between the
    // end of the pinch and the release of the remaining finger further down.
    host.pinchEnd();
    EXPECT_EQ(stateName(), ReviewStateItemScrunched::NAME) << "no tween first";
    EXPECT_TRUE(page(0)->isScrunched());
    EXPECT_EQ(paper().anim()->currentFrame(), 140);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::SCRUNCH_WORRY), 1);
    auto hint = part("scrunchedHelp");
    EXPECT_TRUE(hint->visible());
    host.advance(600);
    EXPECT_DOUBLE_EQ(hint->alpha(), 1);
    // The finger that lifts last changes nothing; the ball cannot be swiped past.
    rt::Point at = onPage();
    host.release(at.x, at.y);
    host.advance(500);
    EXPECT_EQ(stateName(), ReviewStateItemScrunched::NAME);
    // This is 225 pixels of a 750-wide screen over 20 frames, about 11 a frame, well under the
    // throwing threshold of about 31 for this screen height. The drag is therefore a throw too
    // weak to count and not a swipe of the list.
    drag(at, -0.3 * screenWidth(), 0, 20, 6);
    host.advance(1000);
    EXPECT_EQ(review().worryIndex(), 0);
    EXPECT_EQ(stateName(), ReviewStateItemScrunched::NAME) << "a weak throw puts the ball back";
}

TEST_F(Pinching, SpreadingABallTo1Point2SmoothsItIntoTheOpenLookEvenAfterTheExpandedOne) {
    openThree();
    // Expanded by hand: the pinch starts from the full sheet.
    paper().playAnim(PaperAnimationController::ANIM_EXPAND);
    host.advance(600);
    ASSERT_EQ(paper().anim()->currentFrame(), PaperAnimationController::EXPANDED_FRAME);
    // The order matters: the pinching state has to be entered from the expanded one for its
    // expanded() to be true, and that decides which frames the crumple runs through.
    review().setReviewState(review().stateItemExpanded());
    review().setReviewState(review().stateItemPinching());
    ASSERT_TRUE(review().stateItemPinching()->expanded());
    auto help = part("expandedWorryHelp");
    auto shadow = review().asset()->part("expandedWorryHelp.shadow");
    host.pinchBegin(onPage().x, onPage().y);
    EXPECT_TRUE(help->visible());
    EXPECT_DOUBLE_EQ(help->alpha(), 1);
    EXPECT_TRUE(shadow->visible()) << "the hint at full strength while the paper is smooth";
    host.pinchUpdate(0.85);
    // The hint fades as the paper crumples: 0.85 is a scrunchedness of (1 - 0.85) / 0.3 = 0.5,
    // which leaves an alpha of 0.5. The shadow does not fade with it but is hidden as soon as the
    // crumpling is under way.
    EXPECT_NEAR(help->alpha(), 0.5, 1e-9);
    EXPECT_FALSE(shadow->visible());
    EXPECT_GT(paper().anim()->currentFrame(), 81);
    EXPECT_LE(paper().anim()->currentFrame(), 110) << "crumpling from the full sheet";
    host.pinchUpdate(0.5);
    EXPECT_FALSE(help->visible()) << "gone once the ball is complete";
    host.pinchEnd();
    ASSERT_EQ(stateName(), ReviewStateItemScrunched::NAME);
    host.advance(600);

    // Starting from a ball the whole way back takes a spread to 1.2. The sheet ends on the open
    // frame although this worry was expanded before it was crumpled.
    pinchBy(1.2, 3);
    EXPECT_NEAR(scrunchedness(), 0, 1e-9);
    lift();
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(paper().anim()->currentFrame(), PaperAnimationController::OPEN_FRAME);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::UNSCRUNCH_WORRY), 1);
    EXPECT_EQ(count(TrackingEvent::GA_EVENT, "Worry"), 2) << "Scrunch, then Unscrunch";
}

TEST_F(Pinching, TheCrumpleSoundNeverPlaysTwiceWithin900Ms) {
    openThree();
    // The count runs on through the whole test because heard is not cleared, so the expected
    // totals go 1, 2, 3.
    auto crumples = [this] { return count(SoundEvent::PLAY_SFX, SoundEvent::SCRUNCH_PAPER); };
    pinchBy(1.0, 1);
    EXPECT_EQ(crumples(), 1) << "as the pinch begins";
    host.pinchUpdate(0.5);  // a ball: armed
    host.advance(FRAME_MS);
    // The pinch is held at 0.7, and 0.7 times 1.2 is 0.84, which is a scrunchedness of about 0.53.
    host.pinchUpdate(1.2);  // half-way back: would play, but rests
    host.advance(FRAME_MS);
    host.pinchUpdate(1.1);
    EXPECT_EQ(crumples(), 1);
    host.pinchUpdate(0.5);  // armed again
    host.advance(900);
    host.pinchUpdate(1.2);
    host.pinchUpdate(1.0);
    EXPECT_EQ(crumples(), 2) << "900 ms on, the paper moved through a ball and on";
    host.pinchUpdate(0.5);
    lift();
    ASSERT_EQ(stateName(), ReviewStateItemScrunched::NAME);
    // At once again: the entry's sound still rests, even though the state was left between.
    pinchBy(1.0, 1);
    // No time has passed since the ball was completed, so the rest period has to outlive the
    // state: if it were reset on each entry, this pinch would make a third sound.
    EXPECT_EQ(crumples(), 2);
    lift();
    host.advance(900);
    pinchBy(1.0, 1);
    EXPECT_EQ(crumples(), 3);
    lift();
}

TEST_F(Pinching, OddScaleFactorsAreIgnoredAndABackDoesNothing) {
    openThree();
    pinchBy(0.85, 1);
    double before = scrunchedness();
    // Zero, negative, not-a-number and infinite factors are each dropped. A single NaN let through
    // would fail the comparison below, since NaN equals nothing.
    for (double bad : {0.0, -2.0, std::nan(""), double(INFINITY)}) host.pinchUpdate(bad);
    EXPECT_DOUBLE_EQ(scrunchedness(), before);
    host.key(rt::Keys::BACK);
    EXPECT_EQ(stateName(), ReviewStateItemPinching::NAME);
    // Lifting at the 0.85 from before still finishes as a ball, which shows that neither the bad
    // factors nor the Back key upset the pinch in progress.
    lift();
    host.advance(200);
    EXPECT_EQ(stateName(), ReviewStateItemScrunched::NAME);
}

TEST_F(Pinching, EnteringWithoutACentredPageIsAnError) {
    boot();
    openReview();
    // No worry was added, so the review opens in its empty state and there is no centred page to
    // pinch.
    ASSERT_EQ(stateName(), ReviewStateEmpty::NAME);
    try {
        review().setReviewState(review().stateItemPinching());
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Cannot enter pinching state without item");
    }
}

TEST_F(Pinching, CtrlAndTheWheelAloneScrunchAWorryThroughTheWindowInput) {
    openThree();
    // The input mapping shares the host's timers, so advancing the host's clock is also what lets
    // its wheel pinch run out.
    rt::SdlInput input(host.stage(), host.runtime().timers());
    rt::Point at = onPage();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    wheel.wheel.mouseX = static_cast<Sint32>(at.x);
    wheel.wheel.mouseY = static_cast<Sint32>(at.y);
    // SDL keeps the modifier state globally, not in the event. It must be set before the notches
    // are handled and cleared afterwards, or later tests in the same process would see Ctrl held.
    SDL_SetModState(KMOD_LCTRL);
    // Four is the fewest notches that complete the ball: 1.1^-3 is about 0.75, still short of 0.7,
    // while 1.1^-4 is about 0.68. The 50 ms between them keeps them within one pinch.
    for (int notch = 0; notch < 4; ++notch) {
        input.handle(wheel);
        host.advance(50);
    }
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(stateName(), ReviewStateItemPinching::NAME);
    EXPECT_EQ(scrunchedness(), 1) << "four notches away: 1.1^-4 is past 0.7";
    host.advance(rt::SdlInput::WHEEL_PINCH_END_MS);
    EXPECT_FALSE(input.pinching());
    EXPECT_FALSE(host.stage().pointerIsDown()) << "the wheel's touch is let go";
    EXPECT_EQ(stateName(), ReviewStateItemScrunched::NAME);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::SCRUNCH_WORRY), 1);
}

// The flight is worked out by a static function from a start, a velocity per step and limits, so
// this needs no running app.
TEST(FlickFlight, EndsOutsideItsLimitsOrWhenTheBallHasSlowedAndNeverLastsOverASecond) {
    // The limits of a 375-point-wide, 667-high screen: half the design's.
    const rt::Rect limits{-300, -300, 600, 800};
    struct Case {
        rt::Point velocity;
        double x, y, seconds;
    };
    // Each step multiplies the velocity by 0.93 and then moves the ball by it. From 100 the first
    // three steps reach 259.93 and the fourth 334.73, past the edge. From 5 the speed first drops
    // below 0.1 at step 54.
    const Case cases[] = {
        // 93, 86.49, 80.44, 74.80: past 300 at the fourth step.
        {{100, 0}, 334.73, 0, 4 / 60.0},
        {{0, -100}, 0, -334.73, 4 / 60.0},
        // Slow: it rests after 54 steps (0.9 s), 65.1 pixels on.
        {{5, 0}, 65.11, 0, 54 * 0.016666667},
        // Slower to rest than a second (61 steps) and the flight is cut to 1 s.
        {{8, 0}, 105.0, 0, 1},
        // No number: it stays.
        {{double(INFINITY), 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.velocity.x + c.velocity.y);
        auto flight = ReviewStateItemFlickDrag::simulateFlight({0, 0}, c.velocity, limits);
        EXPECT_NEAR(flight.to.x, c.x, 0.1);
        EXPECT_NEAR(flight.to.y, c.y, 0.1);
        EXPECT_NEAR(flight.seconds, c.seconds, 1e-6);
    }
}

TEST_F(Flicking, AtScreenHeight1334ASlowerReleaseThan31Point3PutsTheBallBack) {
    openThree();
    // This comes to about 31.27 pixels per frame, so the throws at 30 and 33 below fall on either
    // side of it.
    EXPECT_NEAR(review().stateItemFlickDrag()->threshold(), 15 * 1334 / 640.0, 1e-9);
    const rt::Rect& lims = review().stateItemFlickDrag()->screenLims();
    // The limits grow with the screen height: 1334 is twice 667, so -300 becomes -600 and the
    // bottom of 500 becomes 1000.
    EXPECT_DOUBLE_EQ(lims.left(), -600);
    EXPECT_DOUBLE_EQ(lims.bottom(), 1000);
    scrunch();
    throwBall(30);
    EXPECT_EQ(stateName(), ReviewStateItemFlickDrag::NAME);
    host.advance(150);
    EXPECT_EQ(stateName(), ReviewStateItemScrunched::NAME);
    EXPECT_DOUBLE_EQ(page(0)->x(), 0);
    EXPECT_DOUBLE_EQ(page(0)->y(), 0);
    throwBall(33);
    // The flight belongs to the same state as the drag, so the state's name alone does not tell a
    // held ball from a flying one.
    host.advance(FRAME_MS);
    EXPECT_EQ(stateName(), ReviewStateItemFlickDrag::NAME) << "flying";
    host.advance(1000);
    EXPECT_EQ(stateName(), ReviewStateItemFlickDone::NAME) << "within a second";
    EXPECT_LT(page(0)->y(), lims.top());
}

struct Neighbour {
    int centred;
    int arrives;  // the page that slides in
    double from;  // where it starts, in screen widths
    std::string next;
};

// Flicks the worry centred at `c.centred` of three and follows the gap closing.
void flickOneOfThree(Scrunching& t, const Neighbour& c) {
    t.openThree();
    t.centre(c.centred);
    // Both ids are read before the flick, because the removal shifts the places of the worries
    // that follow.
    const std::string id = *t.review().currentItem()->worry()->id();
    const std::string arriving = *t.page(c.arrives)->worry()->id();
    t.scrunch();
    t.flick();
    EXPECT_EQ(t.count(SoundEvent::PLAY_SFX, SoundEvent::FLICK_WORRY), 1);
    EXPECT_TRUE(t.part("flickedFeedback")->visible());
    // The message stays for about 2200 ms, and the two extra frames carry the review just past its
    // end, into the start of the slide.
    t.host.advance(2200 + 2 * FRAME_MS);
    EXPECT_EQ(t.stateName(), ReviewStateListUpdating::NAME);
    EXPECT_FALSE(t.part("flickedFeedback")->visible());
    EXPECT_EQ(t.count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FLICK_WORRY), 1);
    // Archived and stored before the next worry is in.
    t.expectStoredAsScrunched(id);
    // The old index still finds the page here, so the list keeps its places until the gap has
    // closed. The tolerance allows for the page having already started to move.
    EXPECT_NEAR(t.page(c.arrives)->x(), c.from * t.screenWidth(), 0.3 * t.screenWidth());
    t.host.advance(700);
    EXPECT_EQ(t.stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(t.pageCount(), c.next);
    EXPECT_EQ(*t.review().currentItem()->worry()->id(), arriving);
    EXPECT_DOUBLE_EQ(t.paper().openedness(), 1);
    EXPECT_EQ(t.count(SoundEvent::PLAY_SFX, SoundEvent::PAPER_UNFOLDING), 1);
}

TEST_F(Flicking, TheLastWorryFlickedBringsItsLeftNeighbourInFromTheLeft) {
    flickOneOfThree(*this, {2, 1, -1, "2/2"});
}

TEST_F(Flicking, AnyOtherWorryFlickedBringsItsRightNeighbourInFromTheRight) {
    flickOneOfThree(*this, {1, 2, 1, "2/2"});
}

TEST_F(Flicking, TheFirstWorryFlickedBringsTheSecondIn) {
    flickOneOfThree(*this, {0, 1, 1, "1/2"});
}

TEST_F(Flicking, TheOnlyWorryFlickedLeavesTheNoWorriesPanel) {
    boot();
    addWorry("Only this one");
    openReview();
    const std::string id = *review().currentItem()->worry()->id();
    scrunch();
    flick();
    host.advance(2300);
    EXPECT_EQ(stateName(), ReviewStateEmpty::NAME);
    EXPECT_TRUE(part("noWorries")->visible());
    expectStoredAsScrunched(id);
}

TEST_F(Flicking, BackDuringTheMessageStillRemovesTheWorryBeforeTheScreenCloses) {
    openThree();
    const std::string id = *review().currentItem()->worry()->id();
    scrunch();
    flick();
    // The message is far from over at this point, so the removal checked below comes from the Back
    // key and not from the message ending.
    host.advance(300);
    host.key(rt::Keys::BACK);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
    EXPECT_FALSE(part("flickedFeedback")->visible());
    expectStoredAsScrunched(id);
    host.advance(3000);
    EXPECT_NE(current(), "ReviewView");
}

TEST_F(Flicking, TimeRunningOutDuringTheMessageStillLetsTheFlickedWorryGo) {
    openThree();
    const std::string id = *review().currentItem()->worry()->id();
    scrunch();
    flick();
    host.advance(300);
    // The finished state is set directly, and the store is checked before the clock moves, so
    // leaving the message must archive the worry at once.
    review().setReviewState(review().stateFinished());
    EXPECT_FALSE(part("flickedFeedback")->visible());
    expectStoredAsScrunched(id);
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FLICK_WORRY), 1);
    // Long enough to pass the moment the message would have ended, which would count the flick a
    // second time if that timer still acted.
    host.advance(3000);
    EXPECT_EQ(stateName(), ReviewStateFinished::NAME) << "the message's end changes nothing";
    EXPECT_EQ(count(TrackingEvent::FLURRY_EVENT, FlurryTrackingId::FLICK_WORRY), 1);
}

TEST_F(Flicking, AnUpdateThatIsNoRemovalOrNoneAtAllStillLetsTheReviewGoOn) {
    openThree();
    // Waiting for a removal that never comes (the worry was gone already): a time-out.
    review().setReviewState(review().stateListUpdating());
    // The two waits bracket the time-out: still waiting 100 ms before it, and back on a page 100
    // ms after.
    host.advance(ReviewStateListUpdating::GIVE_UP_MS - 100);
    EXPECT_EQ(stateName(), ReviewStateListUpdating::NAME);
    host.advance(200);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(pageCount(), "1/3");
    // A list that grew instead: logged, and the pages rebuilt from it.
    review().setReviewState(review().stateListUpdating());
    addWorry("Fourth", 1);
    EXPECT_TRUE(log.contains("Unimplemented"));
    // One frame is far less than the time-out, so it is the list's change that ends the wait here.
    host.advance(FRAME_MS);
    EXPECT_EQ(stateName(), ReviewStateItemOpen::NAME);
    EXPECT_EQ(pageCount(), "1/4");
    EXPECT_EQ(review().worriesListView()->length(), 4);
    // Back is let through: the flight is over by the time this state begins.
    review().setReviewState(review().stateListUpdating());
    host.key(rt::Keys::BACK);
    EXPECT_EQ(count(AppEvent::NAV_HOME), 1);
}

}  // namespace
}  // namespace frettle::reviewtest
