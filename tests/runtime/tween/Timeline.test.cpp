/*
 * Tests timelines: steps placed at times on a shared playhead, played forwards, backwards, by
 * seeking and from within their own callbacks. The fixture's `at()` moves a virtual clock to a
 * given second, and a test then reads the display objects that the steps drive. `Paper` builds a
 * realistic table of overlapping steps whose values are checked at chosen moments. Other tests
 * nest timelines, use labels, and kill or turn a timeline around from a callback. Much of what is
 * checked is order: steps that share a time run in the order they were added, and are undone in
 * the opposite order.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/tween/Timeline.h"
#include "runtime/util/Log.h"

using namespace rt;

namespace {

// The host and two plain containers are made afresh for each test, so the clock and the objects
// start from the same state.
struct TimelineTest : ::testing::Test {
    HeadlessHost host;
    DisplayContainerPtr a = DisplayContainer::create("a");
    DisplayContainerPtr b = DisplayContainer::create("b");
    // Moves the virtual clock to `seconds` from the test's start.
    void at(double seconds) {
        // Advances by the difference between the wanted time and the clock, which is read in
        // microseconds and turned into milliseconds. With the clock at 250000, `at(0.5)` advances
        // 500 - 250 = 250 ms. Calls within a test must therefore go forward in time.
        host.advance(seconds * 1000 - static_cast<double>(host.clock().monotonicMicros()) / 1000);
    }
};

// ---------------------------------------------------------------------------------------------
// The fold-up of the paper sheet, written the way the screens write their tables.

struct Pose {
    // The position and the two scales that the sheet and the sticker end on.
    double x, y, paperScale, stickerScale;
};

struct Paper {
    DisplayContainerPtr asset = DisplayContainer::create("asset");
    ClipPtr anim = Clip::create(140, "anim");
    DisplayContainerPtr content = DisplayContainer::create("content");
    DisplayContainerPtr sticker = DisplayContainer::create("sticker");

    // These are the start values that the expected numbers below are worked out from: position
    // (200, 465), frame 80, and a sticker at alpha 0 and scale 0.553. Changing one means working
    // those numbers out again.
    Paper() {
        asset->setPosition(200, 465);
        anim->gotoAndStop(80);
        content->addChild(DisplayContainer::create("card"));
        sticker->setAlpha(0);
        sticker->setScale(0.553);
    }

    TimelinePtr close(const Pose& closed, TimelineOptions options = {}) {
        // The fade's callback holds a weak pointer, so it does not itself keep `content` alive and
        // does nothing if the container has gone.
        std::weak_ptr<DisplayContainer> holder = content;
        auto tl = Timeline::create(std::move(options));
        tl->to(asset, 0.5, {Prop::x(closed.x), Prop::y(closed.y)}, 0.0);
        tl->to(anim, 0.5, {Prop::frame(1)}, 0.5);
        // The two scale steps share a property and meet at 0.6. The second takes its start value
        // when it begins, so it goes on from 0.95 of the final scale.
        tl->to(anim, 0.6, {Prop::scale(0.95 * closed.paperScale)}, 0.0);
        tl->to(anim, 0.1, {Prop::scale(closed.paperScale)}, 0.6);
        // Emptying the container and making it opaque again happen together at 0.7. The alpha thus
        // reads 1 after the fade, not 0.
        tl->to(content, 0.2, {Prop::alpha(0)}, 0.5, {.onComplete = [holder] {
                   if (auto c = holder.lock()) {
                       c->removeChildren();
                       c->setAlpha(1);
                   }
               }});
        // The sticker begins growing at 0.96 but stays transparent until 1.0, so the first 0.04 s
        // of the growth is not seen. This step is added before the scale step although it takes
        // effect later.
        tl->set(sticker, {Prop::alpha(1)}, 1.0);
        tl->to(sticker, 0.1, {Prop::scale(closed.stickerScale)}, 0.96, {.ease = Ease::backOut()});
        return tl;
    }
};

const Pose CLOSED{40, 300, 0.266, 1};

TEST_F(TimelineTest, FoldUpTableShowsEachStepAtItsTime) {
    Paper paper;
    int completed = 0;
    auto tl = paper.close(CLOSED, {.onComplete = [&] { ++completed; }});
    // The length is the latest end among the steps: the sticker's scale starts at 0.96 and lasts
    // 0.1.
    EXPECT_DOUBLE_EQ(tl->duration(), 1.06);

    struct Check {
        double time;
        std::function<void()> expect;
    };
    // The times must ascend, since `at()` moves the clock forward. The frame values follow 80 - 79
    // * eased, rounded up towards the start: at 0.75 the step is halfway, eased to 0.75, so 20.75
    // shows as frame 21.
    const std::vector<Check> checks = {
        {0.25,
         [&] {
             EXPECT_DOUBLE_EQ(paper.asset->x(), 80) << "quadratic ease-out: 3/4 of the way";
             EXPECT_DOUBLE_EQ(paper.asset->y(), 341.25);
             EXPECT_EQ(paper.anim->currentFrame(), 80) << "the frame step has not started";
             // This step lasts 0.6 s, so at 0.25 it is 0.41667 through and eased to 0.659722: 1 -
             // 0.7473 * 0.659722 is about 0.50699.
             EXPECT_NEAR(paper.anim->scaleX(), 0.5069895833333332, 1e-12);
             EXPECT_EQ(paper.content->alpha(), 1);
         }},
        {0.5,
         [&] {
             EXPECT_EQ(paper.asset->x(), 40);
             EXPECT_EQ(paper.asset->y(), 300);
             EXPECT_EQ(paper.anim->currentFrame(), 80);
         }},
        {0.6,
         [&] {
             EXPECT_DOUBLE_EQ(paper.anim->scaleX(), 0.95 * 0.266);
             EXPECT_DOUBLE_EQ(paper.anim->scaleY(), 0.95 * 0.266);
             // The fade is halfway through its 0.2 s, and the ease-out has covered 3/4 of the way
             // from 1 to 0.
             EXPECT_DOUBLE_EQ(paper.content->alpha(), 0.25);
             // The step is 0.2 through, which the ease-out turns into 0.36: 80 - 79 * 0.36 =
             // 51.56.
             EXPECT_EQ(paper.anim->currentFrame(), 52) << "51.56, cut towards the start";
         }},
        {0.7,
         [&] {
             EXPECT_EQ(paper.anim->scaleX(), 0.266);
             EXPECT_EQ(paper.content->numChildren(), 0) << "cleared when the fade ended";
             EXPECT_EQ(paper.content->alpha(), 1);
         }},
        {0.75, [&] { EXPECT_EQ(paper.anim->currentFrame(), 21); }},
        {0.95,
         [&] {
             EXPECT_EQ(paper.sticker->alpha(), 0);
             EXPECT_EQ(paper.sticker->scaleX(), 0.553);
         }},
        {1.0,
         [&] {
             EXPECT_EQ(paper.anim->currentFrame(), 1);
             EXPECT_EQ(paper.sticker->alpha(), 1) << "the set at 1.0 took effect at once";
             // The growth is 0.4 through, where back ease-out is at 1.0290275: 0.553 + 0.447 *
             // 1.0290275 = 1.0129753, already past the target of 1.
             EXPECT_NEAR(paper.sticker->scaleX(), 1.01297530144, 1e-9)
                 << "back ease-out overshoots";
         }},
        {1.05, [&] { EXPECT_EQ(completed, 0); }},
        {1.1,
         [&] {
             EXPECT_EQ(paper.sticker->scaleX(), 1);
             EXPECT_EQ(completed, 1);
             EXPECT_EQ(tl->progress(), 1);
         }},
    };
    for (const auto& c : checks) {
        at(c.time);
        SCOPED_TRACE(c.time);
        c.expect();
    }
}

TEST_F(TimelineTest, ReverseFromTheMiddleRestoresTheStart) {
    Paper paper;
    int reversed = 0, completed = 0;
    auto tl = paper.close(
        CLOSED, {.onComplete = [&] { ++completed; }, .onReverseComplete = [&] { ++reversed; }});
    at(0.6);
    ASSERT_EQ(paper.anim->currentFrame(), 52);
    tl->reverse();
    at(0.9);  // playhead back at 0.3
    // At 0.3 the move is 0.6 through and eased to 0.84: 200 - 160 * 0.84 = 65.6. Going back
    // retraces the same curve; it does not ease anew from the turning point.
    EXPECT_DOUBLE_EQ(paper.asset->x(), 65.6);
    EXPECT_EQ(paper.anim->currentFrame(), 80) << "before its start the frame step shows its start";
    EXPECT_EQ(paper.content->alpha(), 1);
    at(1.2);
    EXPECT_EQ(paper.asset->x(), 200);
    EXPECT_EQ(paper.asset->y(), 465);
    EXPECT_EQ(paper.anim->scaleX(), 1);
    EXPECT_EQ(paper.sticker->alpha(), 0);
    EXPECT_EQ(paper.sticker->scaleX(), 0.553);
    EXPECT_EQ(paper.content->numChildren(), 1) << "the fade never ended, so nothing was cleared";
    EXPECT_EQ(tl->time(), 0);
    // The playhead reached 0 at 1.2 s. The extra time shows that the reverse callback runs once
    // and not on later frames.
    at(2.0);
    EXPECT_EQ(reversed, 1);
    EXPECT_EQ(completed, 0);
}

TEST_F(TimelineTest, PlayingBackwardsVisitsStepsInReverseOrder) {
    std::vector<std::string> order;
    auto tl = Timeline::create();
    // Calls and sets alternate at the same time, so the order within 0.1 can come from nothing but
    // the order of adding.
    tl->call(0.1, [&] { order.push_back("first"); });
    tl->set(a, {Prop::x(1)}, 0.1);
    tl->call(0.1, [&] { order.push_back("second"); });
    tl->set(a, {Prop::x(2)}, 0.1);
    tl->call(0.2, [&] { order.push_back("third"); });
    tl->set(a, {Prop::x(3)}, 0.2);
    at(0.25);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(a->x(), 3);
    tl->reverse();
    at(0.6);
    EXPECT_EQ(order,
              (std::vector<std::string>{"first", "second", "third", "third", "second", "first"}));
    // Undoing runs 3 to 2, 2 to 1 and 1 to 0. Undone in forward order, the last write would come
    // from the third set and leave x at 2.
    EXPECT_EQ(a->x(), 0) << "each set undone in turn, back to the value before the first";
}

TEST_F(TimelineTest, SeekingBackOverManyStepsUndoesThemLastFirst) {
    std::vector<std::string> order;
    auto tl = Timeline::create();
    tl->to(a, 0.1, {Prop::y(50)}, 0.0);
    tl->to(a, 0.1, {Prop::y(80)}, 0.1);
    tl->call(0.15, [&] { order.push_back("middle"); });
    tl->to(a, 0.1, {Prop::y(-20)}, 0.2);
    tl->call(0.3, [&] { order.push_back("end"); });
    at(0.5);
    ASSERT_EQ(a->y(), -20);
    // One jump passes five steps that have already ended or run. `SeekCallbacks::Fire` makes the
    // two calls run again, latest first.
    tl->seek(0.05, SeekCallbacks::Fire);
    EXPECT_EQ(order, (std::vector<std::string>{"middle", "end", "end", "middle"}));
    // The y steps chain 0, 50, 80, -20. Going back, the later ones show their start values, 80 and
    // then 50, before the first draws 50 * 0.75 = 37.5. In the other order a later step's start
    // value would be left showing.
    EXPECT_DOUBLE_EQ(a->y(), 37.5) << "the first step halfway, quadratic ease-out";
}

TEST_F(TimelineTest, ZeroLengthStepTakesEffectExactlyAtItsTime) {
    auto tl = Timeline::create();
    tl->set(a, {Prop::alpha(0), Prop::visible(false)}, 0.5);
    // Gives the timeline a length beyond 0.5, so the set is tested in the middle and not at the
    // end.
    tl->to(b, 1.0, {Prop::x(10)}, 0.0);
    at(0.49);
    EXPECT_EQ(a->alpha(), 1);
    EXPECT_TRUE(a->visible());
    at(0.5);
    EXPECT_EQ(a->alpha(), 0);
    EXPECT_FALSE(a->visible());
}

TEST_F(TimelineTest, StepsAtZeroApplyOnTheFirstFrame) {
    auto tl = Timeline::create();
    tl->set(a, {Prop::visible(false)}, 0);
    EXPECT_TRUE(a->visible()) << "nothing renders before the frame loop runs";
    at(1.0 / 60);
    EXPECT_FALSE(a->visible());
}

TEST_F(TimelineTest, ACallbackThatKillsTheTimelineStopsItAtOnce) {
    int completed = 0;
    auto tl = Timeline::create({.onComplete = [&] { ++completed; }});
    // The callback holds a raw pointer, because a shared one stored inside the timeline's own step
    // would keep the timeline alive. `tl` outlives the calls to `at()`.
    Timeline* self = tl.get();
    tl->to(b, 1.0, {Prop::x(100)}, 0.0, {.ease = Ease::linear()});
    tl->call(0.3, [self] { self->kill(); });
    // Shares the time of the call but is added after it, so it would be the next step to run if
    // the kill did not take effect immediately.
    tl->set(a, {Prop::x(1)}, 0.3);
    at(0.3);
    EXPECT_TRUE(tl->isKilled());
    EXPECT_EQ(a->x(), 0) << "the step after the callback never ran";
    // Recorded and compared later, as the test is about the value no longer changing, not about
    // which value it is.
    const double bx = b->x();
    at(1.5);
    EXPECT_EQ(b->x(), bx);
    EXPECT_EQ(completed, 0);
}

TEST_F(TimelineTest, ACallbackThatReversesTheTimelineTurnsItAround) {
    int reversed = 0;
    auto tl = Timeline::create({.onReverseComplete = [&] { ++reversed; }});
    Timeline* self = tl.get();
    tl->to(a, 0.4, {Prop::x(100)}, 0.0, {.ease = Ease::linear()});
    tl->call(0.2, [self] { self->reverse(); });
    // Added after the call at the same time. Once the callback has turned the playhead around, the
    // rest of the forward pass is dropped.
    tl->set(b, {Prop::visible(false)}, 0.2);
    at(0.2);
    EXPECT_DOUBLE_EQ(a->x(), 50);
    EXPECT_TRUE(b->visible()) << "the step after the callback was skipped";
    at(0.3);
    // The playhead turned at 0.2, so 0.1 s later it is back at 0.1: a quarter of the 0.4 s tween.
    EXPECT_DOUBLE_EQ(a->x(), 25);
    at(0.5);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(reversed, 1);
}

TEST_F(TimelineTest, ACallbackThatSeeksMovesThePlayheadThere) {
    int skipped = 0, completed = 0;
    auto tl = Timeline::create({.onComplete = [&] { ++completed; }});
    Timeline* self = tl.get();
    tl->to(a, 1.0, {Prop::x(100)}, 0.0, {.ease = Ease::linear()});
    tl->call(0.2, [self] { self->seek(0.6); });
    tl->call(0.4, [&] { ++skipped; });
    at(0.2);
    EXPECT_DOUBLE_EQ(a->x(), 60);
    EXPECT_DOUBLE_EQ(tl->time(), 0.6);
    // The seek put the playhead at 0.6 when the clock read 0.2, a lead of 0.4 that stays. At 0.3
    // the playhead is at 0.7, and the timeline completes when the clock reaches 0.6.
    at(0.3);
    EXPECT_DOUBLE_EQ(a->x(), 70) << "it plays on from where the callback put it";
    at(0.6);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(skipped, 0) << "seek passes callbacks without running them";
}

TEST_F(TimelineTest, NestedTimelinesRunOnTheirParentsTime) {
    auto inner = Timeline::create();
    inner->to(a, 0.5, {Prop::x(100)}, 0.0, {.ease = Ease::linear()});
    inner->set(b, {Prop::alpha(0)}, 0.25);
    auto outer = Timeline::create();
    // The inner timeline's time is the outer's minus 0.5. At 0.6 it stands at 0.1, a fifth of its
    // tween, and its set at 0.25 takes effect when the outer reaches 0.75.
    outer->add(inner, 0.5);
    outer->to(b, 0.5, {Prop::x(10)}, 0.0);
    EXPECT_DOUBLE_EQ(outer->duration(), 1.0);
    EXPECT_EQ(inner->timeline(), outer.get());
    at(0.6);
    EXPECT_DOUBLE_EQ(a->x(), 20);
    EXPECT_EQ(b->alpha(), 1);
    at(0.75);
    EXPECT_DOUBLE_EQ(a->x(), 50);
    EXPECT_EQ(b->alpha(), 0);
    at(1.0);
    outer->reverse();
    // Reversed at 1.0, the outer needs a full second to return to 0, undoing the inner's steps on
    // the way.
    at(2.0);
    EXPECT_EQ(a->x(), 0);
    EXPECT_EQ(b->alpha(), 1);
    EXPECT_EQ(b->x(), 0);
}

TEST_F(TimelineTest, GrowingANestedTimelineLengthensItsParent) {
    auto inner = Timeline::create();
    auto outer = Timeline::create({.playback = Playback::Paused});
    outer->add(inner, 0.5);
    EXPECT_DOUBLE_EQ(outer->duration(), 0.5);
    // The inner grows from nothing to 0.2 + 0.3 = 0.5 after it was added. The parent must notice,
    // or it would end at 0.5 with the inner's step unplayed.
    inner->to(a, 0.3, {Prop::x(1)}, 0.2);
    EXPECT_DOUBLE_EQ(outer->duration(), 1.0);
}

TEST_F(TimelineTest, LabelsNamePositions) {
    log::Capture log;
    auto tl = Timeline::create({.playback = Playback::Paused});
    tl->addLabel("fold", 0.5);
    tl->add(Tween::to(a, 0.5, {Prop::x(100)}, {.ease = Ease::linear()}), "fold");
    EXPECT_EQ(tl->children().front()->startTime(), 0.5);
    EXPECT_EQ(tl->labelTime("fold"), 0.5);
    tl->seek("fold");
    EXPECT_EQ(tl->time(), 0.5);
    EXPECT_EQ(a->x(), 0);
    tl->seek(0.75);
    // The tween starts at the label, 0.5, so at 0.75 it is halfway through its half second.
    // Seeking draws the point although the timeline is paused.
    EXPECT_DOUBLE_EQ(a->x(), 50);
    tl->add(Tween::to(b, 0.5, {Prop::x(1)}), "nowhere");
    EXPECT_TRUE(log.contains("no label 'nowhere'"));
    // The end is where the first tween stops: 0.5 + 0.5 = 1.0. The tween is still added, and the
    // log line tells of the unknown name.
    EXPECT_EQ(tl->children().back()->startTime(), 1.0) << "an unknown label means the end";
}

TEST_F(TimelineTest, ProgressAndTimeFollowThePlayhead) {
    auto tl = Timeline::create();
    tl->to(a, 2.0, {Prop::x(1)}, 0.0);
    at(0.5);
    EXPECT_DOUBLE_EQ(tl->time(), 0.5);
    EXPECT_DOUBLE_EQ(tl->progress(), 0.25);
    EXPECT_TRUE(tl->isActive());
    at(2.5);
    EXPECT_EQ(tl->progress(), 1);
    EXPECT_FALSE(tl->isActive());
}

TEST_F(TimelineTest, DropDownOpensForwardAndClosesByReversing) {
    auto panel = DisplayContainer::create("panel");
    auto header = DisplayContainer::create("header");
    auto icon = Clip::create(20, "icon");
    const double closedY = -600, openY = 115;
    panel->setY(closedY);
    // The panel and header start hidden, and the two sets at 0 show them. Reversing to 0 must undo
    // those sets as well, since no other step hides the parts.
    panel->setVisible(false);
    header->setVisible(false);
    int opened = 0, closed = 0;
    auto open = Timeline::create({.playback = Playback::Paused,
                                  .onComplete = [&] { ++opened; },
                                  .onReverseComplete = [&] { ++closed; }});
    open->set(panel, {Prop::visible(true)}, 0);
    open->set(header, {Prop::visible(true)}, 0);
    open->to(icon, 0.3333, {Prop::frame(20)}, 0);
    open->to(panel, 0.5, {Prop::y(openY)}, 0, {.ease = Ease::quintOut()});

    // The second round shows that the same timeline can be opened again after it has closed. A
    // round starts at a multiple of two seconds, which leaves it idle for a second in between.
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        at(round * 2.0);
        open->play();
        at(round * 2.0 + 0.1);
        EXPECT_TRUE(panel->visible());
        EXPECT_TRUE(header->visible());
        at(round * 2.0 + 0.5);
        EXPECT_EQ(panel->y(), openY);
        EXPECT_EQ(icon->currentFrame(), 20);
        EXPECT_EQ(opened, round);
        open->reverse();
        // Halfway back the playhead is at 0.25, where `quintOut` gives 0.96875, so y is about -600
        // + 715 * 0.96875 = 92.7: strictly between the two ends, though close to the open one.
        at(round * 2.0 + 0.75);
        EXPECT_GT(panel->y(), closedY);
        EXPECT_LT(panel->y(), openY);
        at(round * 2.0 + 1.0);
        EXPECT_EQ(panel->y(), closedY);
        EXPECT_EQ(icon->currentFrame(), 1);
        EXPECT_FALSE(panel->visible()) << "the parts it showed are hidden again";
        EXPECT_FALSE(header->visible());
        EXPECT_EQ(closed, round);
    }
}

TEST_F(TimelineTest, ATweenAddedToATimelineMovesOnlyWithIt) {
    log::Capture log;
    auto tl = Timeline::create({.playback = Playback::Paused});
    auto t = Tween::to(a, 0.5, {Prop::x(100)});
    // Until now the tween ran on its own. Adding it hands its time to the timeline, which is
    // paused, so it stays still as well.
    tl->add(t, 0.0);
    at(1.0);
    EXPECT_EQ(a->x(), 0);
    // Asking the child itself to play is refused with a log line, and x is still 0 half a second
    // later. Only playing the parent moves it.
    t->play();
    EXPECT_TRUE(log.contains("inside a timeline"));
    at(1.5);
    EXPECT_EQ(a->x(), 0);
    tl->play();
    at(2.0);
    EXPECT_EQ(a->x(), 100);
}

TEST_F(TimelineTest, KillingATimelineSilencesEveryStep) {
    int calls = 0;
    auto tl = Timeline::create({.onComplete = [&] { ++calls; }});
    // `to()` returns the step, which lets the test check that killing the parent marks the child
    // as killed too.
    auto step = tl->to(a, 0.5, {Prop::x(100)}, 0.0, {.onComplete = [&] { ++calls; }});
    tl->call(0.4, [&] { ++calls; });
    at(0.2);
    tl->kill();
    const double x = a->x();
    at(1.0);
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(step->isKilled());
    EXPECT_EQ(a->x(), x);
}

TEST_F(TimelineTest, ATimelineCannotHoldItself) {
    log::Capture log;
    auto outer = Timeline::create();
    auto inner = Timeline::create();
    outer->add(inner, 0);
    // Would close a loop, as `outer` already holds `inner`; the next line tries the direct case.
    // Both are refused, so `inner` stays empty and `outer` keeps its single child.
    inner->add(outer, 0);
    outer->add(outer, 0);
    EXPECT_TRUE(log.contains("cannot contain itself"));
    EXPECT_TRUE(inner->children().empty());
    EXPECT_EQ(outer->children().size(), 1u);
}

}  // namespace
