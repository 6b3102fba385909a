/*
 * Tests single tweens: how properties are read and written, how playback and callbacks behave, and
 * how a later tween takes a property over from an earlier one. A test creates a tween on an
 * object, advances a virtual clock by milliseconds and checks the object, the callback counts or
 * the tween's state. The start value is read when a tween begins to move, not when it is made, and
 * many expected numbers rest on that. Frames come at 60 Hz, so checked times often fall on a
 * frame: 250 ms is the 15th and 500 ms the 30th.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/util/Log.h"

using namespace rt;

namespace {

// When frame `n` runs: the host runs frames at 60 Hz on a microsecond clock.
double frameTime(int n) { return std::round(n * 1e6 / 60) / 1e6; }

// Owns the host whose clock drives the tweens, and one item that starts at x 0 and alpha 1.
// Destroying the host with the fixture keeps tweens from carrying over into the next test.
struct TweenTest : ::testing::Test {
    HeadlessHost host;
    DisplayContainerPtr item = DisplayContainer::create("item");
    void advance(double ms) { host.advance(ms); }
};

// A plain object with a numeric property, as a screen state with a ring fraction would be.
struct Gauge {
    double level() const { return _level; }
    void setLevel(double v) {
        _level = v;
        ++writes;
    }
    double _level = 0;
    // Counts the calls to the setter, so a test can prove that nothing was written, which the
    // level alone could not show.
    int writes = 0;
};

// ---------------------------------------------------------------------------------------------
// Properties

struct NumericProp {
    const char* name;
    std::function<Prop(double)> make;
    std::function<double(const DisplayObject&)> get;
    std::function<void(DisplayObject&, double)> set;
};

// One row per property lets a single test body cover them. The member function pointers fit
// because `std::function` calls such a pointer on its first argument.
const std::vector<NumericProp> NUMERIC_PROPS = {
    {"x", Prop::x, &DisplayObject::x, &DisplayObject::setX},
    {"y", Prop::y, &DisplayObject::y, &DisplayObject::setY},
    {"scaleX", Prop::scaleX, &DisplayObject::scaleX, &DisplayObject::setScaleX},
    {"scaleY", Prop::scaleY, &DisplayObject::scaleY, &DisplayObject::setScaleY},
    {"rotation", Prop::rotation, &DisplayObject::rotation, &DisplayObject::setRotation},
    {"alpha", Prop::alpha, &DisplayObject::alpha, &DisplayObject::setAlpha},
};

TEST_F(TweenTest, NumericPropertiesMoveFromTheirCurrentValueToTheTarget) {
    for (const auto& p : NUMERIC_PROPS) {
        auto target = DisplayContainer::create();
        // Sets a start value away from the default. From 0.2 to 0.6 the tween passes 0.3 at a
        // quarter and 0.5 at three quarters.
        p.set(*target, 0.2);
        Tween::to(target, 1.0, {p.make(0.6)}, {.ease = Ease::linear()});
        advance(250);
        EXPECT_NEAR(p.get(*target), 0.3, 1e-12) << p.name;
        advance(500);
        EXPECT_NEAR(p.get(*target), 0.5, 1e-12) << p.name;
        advance(250);
        // No tolerance at the end: computing start + change could miss 0.6 by a rounding error,
        // but the property must hold the target itself.
        EXPECT_EQ(p.get(*target), 0.6) << p.name << " ends exactly on the target";
        advance(500);
        EXPECT_EQ(p.get(*target), 0.6) << p.name;
    }
}

TEST_F(TweenTest, StateAfterAdvancingIsExactlyTheStateAtThatTime) {
    Tween::to(item, 1.0, {Prop::x(100)}, {.ease = Ease::linear()});
    advance(500);
    EXPECT_DOUBLE_EQ(item->x(), 50);
    // 600 ms is the 36th frame. The tween's time is the clock's time, with no drift from adding up
    // frame lengths.
    advance(100);
    EXPECT_DOUBLE_EQ(item->x(), 60);
}

TEST_F(TweenTest, UnnamedCurveIsQuadraticEaseOut) {
    Tween::to(item, 1.0, {Prop::x(100)});
    advance(500);
    EXPECT_DOUBLE_EQ(item->x(), 75);
}

TEST_F(TweenTest, ScaleDrivesBothAxes) {
    // Starts the axes apart, so one shared start value would show up: halfway they are at 1.5 and
    // 2.5, each on its own way to 2.
    item->setScaleXY(1, 3);
    Tween::to(item, 0.5, {Prop::scale(2)}, {.ease = Ease::linear()});
    advance(250);
    EXPECT_DOUBLE_EQ(item->scaleX(), 1.5);
    EXPECT_DOUBLE_EQ(item->scaleY(), 2.5);
}

TEST_F(TweenTest, StartValueIsTakenWhenTheTweenStartsNotWhenItIsMade) {
    item->setX(10);
    Tween::to(item, 0.5, {Prop::x(110)}, {.ease = Ease::linear(), .delay = 0.5});
    advance(250);
    EXPECT_EQ(item->x(), 10) << "nothing moves during the delay";
    item->setX(50);
    advance(500);  // 0.25 s into the tween
    // Halfway from 50 to 110. A start value read at creation would have given 10 + 100 * 0.5 = 60.
    EXPECT_DOUBLE_EQ(item->x(), 80);
}

TEST_F(TweenTest, FromGivesTheStartValue) {
    item->setAlpha(0.3);
    Tween::to(item, 1.0, {Prop::alpha(1).from(0)}, {.ease = Ease::linear()});
    advance(500);
    // With the item's own alpha of 0.3 as the start this would read 0.65.
    EXPECT_DOUBLE_EQ(item->alpha(), 0.5);
}

TEST_F(TweenTest, FrameTweenShowsWholeFramesAndTheTargetOnlyAtTheEnd) {
    auto clip = Clip::create(20);
    clip->gotoAndStop(5);
    std::vector<int> seen;
    Tween::to(clip, 0.2, {Prop::frame(20)},
              {.ease = Ease::linear(), .onUpdate = [&] { seen.push_back(clip->currentFrame()); }});
    advance(150);
    EXPECT_EQ(clip->currentFrame(), 16) << "5 + 15 x 0.75, cut to a whole frame";
    advance(50);
    EXPECT_EQ(clip->currentFrame(), 20);
    ASSERT_EQ(seen.size(), 12u) << "one step per frame for 0.2 s at 60 Hz";
    // Leaves out the last step, the one that may show frame 20. The fractions before it are cut
    // down, so the frame never goes back and does not arrive early.
    for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
        EXPECT_LT(seen[i], 20) << "step " << i;
        EXPECT_LE(seen[i], seen[i + 1]);
    }
}

TEST_F(TweenTest, AFrameTweenToTheFrameShownStaysOnIt) {
    auto clip = Clip::create(20);
    clip->gotoAndStop(12);
    std::vector<int> seen;
    // Start and target are the same frame, so there is no direction to cut towards; the clip must
    // not slip to a neighbour on any step.
    Tween::to(clip, 0.2, {Prop::frame(12)},
              {.ease = Ease::linear(), .onUpdate = [&] { seen.push_back(clip->currentFrame()); }});
    advance(250);
    ASSERT_FALSE(seen.empty());
    for (int frame : seen) EXPECT_EQ(frame, 12);
}

TEST_F(TweenTest, BackwardFrameTweenReachesFrameOneOnlyAtTheEnd) {
    auto clip = Clip::create(20);
    clip->gotoAndStop(20);
    Tween::to(clip, 0.2, {Prop::frame(1)}, {.ease = Ease::linear()});
    advance(50);
    EXPECT_EQ(clip->currentFrame(), 16) << "20 - 19 x 0.25 = 15.25, cut towards the start";
    advance(100);
    EXPECT_EQ(clip->currentFrame(), 6) << "20 - 19 x 0.75 = 5.75";
    // Total 183 ms, just before the frame at 183.3 ms, so the last one drawn was at 166.7 ms: 20 -
    // 19 * 0.8333 = 4.17, shown as 5.
    advance(33);
    EXPECT_GT(clip->currentFrame(), 1);
    // Brings the total to 200 ms, the exact end.
    advance(17);
    EXPECT_EQ(clip->currentFrame(), 1);
}

TEST_F(TweenTest, FrameTweensWithAnyCurveShowTheTargetOnlyOnTheLastStep) {
    struct Case {
        const char* name;
        int from, to;
        Ease ease;
    };
    // Ease-out is the hard case, as it nears the target early. From 50 to 1, step 11 of 12
    // computes about 1.34, which rounding to the nearest would show as frame 1 one step too soon;
    // cutting towards the start gives 2.
    const Case cases[] = {
        {"forward, ease-out", 5, 20, Ease::standard()},
        {"backward, ease-out", 50, 1, Ease::standard()},
        {"forward, linear", 1, 20, Ease::linear()},
        {"backward, ease-in-out", 80, 50, Ease::quadInOut()},
    };
    for (const auto& c : cases) {
        auto clip = Clip::create(140);
        clip->gotoAndStop(c.from);
        std::vector<int> seen;
        Tween::to(clip, 0.2, {Prop::frame(c.to)},
                  {.ease = c.ease, .onUpdate = [&] { seen.push_back(clip->currentFrame()); }});
        // Runs past the end, yet 12 updates are expected: a finished tween takes no more steps.
        advance(300);
        ASSERT_EQ(seen.size(), 12u) << c.name;
        for (std::size_t i = 0; i + 1 < seen.size(); ++i)
            EXPECT_NE(seen[i], c.to) << c.name << " step " << i;
        EXPECT_EQ(seen.back(), c.to) << c.name;
    }
}

TEST_F(TweenTest, VisibilityTurnsOnAtTheStartAndOffAtTheEnd) {
    auto shown = DisplayContainer::create();
    auto hidden = DisplayContainer::create();
    hidden->setVisible(false);
    Tween::to(shown, 0.5, {Prop::visible(false)});
    Tween::to(hidden, 0.5, {Prop::visible(true)});
    // One frame, at 16.7 ms. The item to be shown is visible from that first step, while the one
    // to be hidden stays visible for the whole length.
    advance(17);
    EXPECT_TRUE(shown->visible());
    EXPECT_TRUE(hidden->visible());
    advance(483);
    EXPECT_FALSE(shown->visible());
    EXPECT_TRUE(hidden->visible());
}

TEST_F(TweenTest, AutoAlphaHidesAtZeroAndShowsAboveIt) {
    auto fadingOut = DisplayContainer::create();
    auto fadingIn = DisplayContainer::create();
    fadingIn->setAlpha(0);
    fadingIn->setVisible(false);
    Tween::to(fadingOut, 0.5, {Prop::autoAlpha(0)});
    Tween::to(fadingIn, 0.5, {Prop::autoAlpha(1)});
    advance(17);
    EXPECT_TRUE(fadingIn->visible());
    EXPECT_GT(fadingIn->alpha(), 0);
    // The total of 483 ms falls just short of the frame at 483.3 ms. The fade-out is nearly done
    // but its alpha is still above 0, so the item must still be visible.
    advance(466);
    EXPECT_TRUE(fadingOut->visible());
    EXPECT_GT(fadingOut->alpha(), 0);
    advance(17);
    EXPECT_EQ(fadingOut->alpha(), 0);
    EXPECT_FALSE(fadingOut->visible());
    EXPECT_EQ(fadingIn->alpha(), 1);
}

TEST_F(TweenTest, TintMovesTheColourTransformTowardsTheTint) {
    const std::uint32_t blue = 0x0072CE;
    Tween::to(item, 1.0, {Prop::tint(blue, 1)}, {.ease = Ease::linear()});
    advance(500);
    // Halfway to amount 1 should equal a tint of amount 0.5, so the expected transform is built by
    // the same function and not from literal channel values.
    const ColorTransform half = ColorTransform::tint(blue, 0.5);
    const ColorTransform& now = item->colorTransform();
    EXPECT_DOUBLE_EQ(now.redMultiplier, half.redMultiplier);
    EXPECT_DOUBLE_EQ(now.greenOffset, half.greenOffset);
    EXPECT_DOUBLE_EQ(now.blueOffset, half.blueOffset);
    advance(500);
    EXPECT_EQ(item->colorTransform(), ColorTransform::tint(blue, 1));

    Tween::to(item, 0.4, {Prop::tint(blue, 0)});
    advance(400);
    // Tweening to amount 0 must arrive at the plain transform, leaving no offset of the blue
    // behind.
    EXPECT_TRUE(item->colorTransform().isIdentityColor()) << "amount 0 is no tint";
}

TEST_F(TweenTest, PropertiesOfOtherObjectsGoThroughGetterAndSetter) {
    auto gauge = std::make_shared<Gauge>();
    Tween::to(gauge, 0.7, {Prop::of("level", &Gauge::level, &Gauge::setLevel, 0.98).from(0)},
              {.ease = Ease::linear()});
    advance(350);
    EXPECT_NEAR(gauge->level(), 0.49, 1e-12);
    advance(350);
    EXPECT_EQ(gauge->level(), 0.98);

    double value = 4;
    // A custom property carries its own getter and setter, so it reads and writes `value` and
    // leaves `gauge` untouched; the gauge serves as the tween's target. A quarter of the way from
    // 4 to 8 is 5.
    Tween::to(gauge, 1.0,
              {Prop::custom(
                  "value", [&] { return value; }, [&](double v) { value = v; }, 8)},
              {.ease = Ease::linear()});
    advance(250);
    EXPECT_DOUBLE_EQ(value, 5);
}

TEST_F(TweenTest, PropertiesThatDoNotFitTheTargetAreIgnoredWithADebugLine) {
    log::Capture log;
    auto gauge = std::make_shared<Gauge>();
    // Mixes a property that does not fit with one that does: the container has no frames, but x
    // must still reach 10.
    auto frameOfContainer = Tween::to(item, 0.2, {Prop::frame(3), Prop::x(10)});
    auto xOfGauge = Tween::to(gauge, 0.2, {Prop::x(10)});
    auto levelOfItem =
        Tween::to(item, 0.2, {Prop::of("level", &Gauge::level, &Gauge::setLevel, 1)});
    auto noTarget = Tween::to(DisplayObjectPtr(), 0.2, {Prop::x(10)});
    // A target that is not a number is dropped like a property that does not fit, so y stays 0
    // instead of turning into NaN.
    auto nan = Tween::to(item, 0.2, {Prop::y(std::nan(""))});
    EXPECT_TRUE(log.contains("'frame' needs a Clip"));
    EXPECT_TRUE(log.contains("'x' needs a display item"));
    EXPECT_TRUE(log.contains("'level' does not belong to"));
    EXPECT_TRUE(log.contains("without a target"));
    EXPECT_TRUE(log.contains("no finite value"));
    // With no target there is nothing to drive, so the tween is returned already killed. The
    // caller still gets an object it can call.
    EXPECT_TRUE(noTarget->isKilled());
    advance(200);
    EXPECT_EQ(item->x(), 10) << "the fitting property still runs";
    EXPECT_EQ(item->y(), 0);
    EXPECT_EQ(gauge->writes, 0);
}

// ---------------------------------------------------------------------------------------------
// Playback and callbacks

struct Calls {
    int start = 0, update = 0, complete = 0, reverseComplete = 0;
    // The callbacks keep a pointer to this object, so a `Calls` must be declared in the test and
    // outlive the time that is played.
    TweenOptions options(Ease ease = Ease::linear()) {
        return {.ease = ease,
                .onStart = [this] { ++start; },
                .onUpdate = [this] { ++update; },
                .onComplete = [this] { ++complete; },
                .onReverseComplete = [this] { ++reverseComplete; }};
    }
};

TEST_F(TweenTest, CallbacksRunOnStartEveryStepAndOnceAtTheEnd) {
    Calls calls;
    Tween::to(item, 0.5, {Prop::x(100)}, calls.options());
    advance(1000);
    EXPECT_EQ(calls.start, 1);
    // 0.5 s at 60 Hz gives 30 steps, the last being the one that completes. The other half second
    // adds none.
    EXPECT_EQ(calls.update, 30) << "one per frame over 0.5 s";
    EXPECT_EQ(calls.complete, 1);
    EXPECT_EQ(calls.reverseComplete, 0);
}

TEST_F(TweenTest, CreatedPausedWaitsForPlay) {
    auto fade = Tween::to(item, 0.5, {Prop::alpha(0)},
                          {.ease = Ease::linear(), .playback = Playback::Paused});
    advance(300);
    EXPECT_EQ(item->alpha(), 1);
    EXPECT_TRUE(fade->isPaused());
    fade->play();
    advance(250);
    EXPECT_DOUBLE_EQ(item->alpha(), 0.5);
}

TEST_F(TweenTest, PauseHoldsThePlayheadAndResumeGoesOn) {
    auto t = Tween::to(item, 1.0, {Prop::x(100)}, {.ease = Ease::linear()});
    advance(250);
    t->pause();
    // The paused half second does not count: after resuming, 250 ms more brings the tween to 0.5,
    // not to its end.
    advance(500);
    EXPECT_DOUBLE_EQ(item->x(), 25);
    EXPECT_DOUBLE_EQ(t->progress(), 0.25);
    t->resume();
    advance(250);
    EXPECT_DOUBLE_EQ(item->x(), 50);
}

TEST_F(TweenTest, ReverseGoesBackToTheStartValues) {
    Calls calls;
    item->setX(20);
    auto t = Tween::to(item, 1.0, {Prop::x(100)}, calls.options());
    advance(500);
    t->reverse();
    advance(250);
    // Reversed at 0.5 and run back 0.25 s, the playhead is at 0.25: 20 + 80 * 0.25 = 40.
    EXPECT_DOUBLE_EQ(item->x(), 40);
    EXPECT_TRUE(t->isReversed());
    advance(250);
    EXPECT_EQ(item->x(), 20);
    // Time past the start shows that the reverse callback runs once and the playhead stays at 0.
    advance(500);
    EXPECT_EQ(calls.reverseComplete, 1);
    EXPECT_EQ(calls.complete, 0);
    EXPECT_EQ(t->time(), 0);
}

TEST_F(TweenTest, RestartRunsAgainFromTheStart) {
    Calls calls;
    auto t = Tween::to(item, 0.5, {Prop::x(100)}, calls.options());
    advance(500);
    ASSERT_EQ(item->x(), 100);
    // Restarting a finished tween keeps its start value of 0; it does not read the current 100 as
    // a new one. It also counts as a new start, so `start` and `complete` both reach 2.
    t->restart();
    EXPECT_EQ(item->x(), 0) << "restart shows the start at once";
    advance(250);
    EXPECT_DOUBLE_EQ(item->x(), 50);
    advance(250);
    EXPECT_EQ(calls.complete, 2);
    EXPECT_EQ(calls.start, 2);
}

TEST_F(TweenTest, SeekShowsAPointWithoutCallbacksUnlessAskedFor) {
    Calls calls;
    auto t = Tween::to(item, 1.0, {Prop::x(100)}, calls.options());
    t->pause();
    t->seek(0.5);
    EXPECT_DOUBLE_EQ(item->x(), 50);
    EXPECT_EQ(calls.update, 0);
    // With `Fire` a jump to the end runs the completion callback although the tween is paused, and
    // it stays paused afterwards.
    t->seek(1.0, SeekCallbacks::Fire);
    EXPECT_EQ(item->x(), 100);
    EXPECT_EQ(calls.complete, 1);
    EXPECT_TRUE(t->isPaused());
}

TEST_F(TweenTest, AKilledTweenNeverCallsBack) {
    struct Case {
        const char* name;
        std::function<void(Tween&)> killAt0_25;
    };
    // Two ways to kill, run through the same checks. The second ignores the tween passed in and
    // finds it by its target.
    const std::vector<Case> cases = {
        {"kill()", [](Tween& t) { t.kill(); }},
        {"killTweensOf", [this](Tween&) { Tween::killTweensOf(item); }},
    };
    for (const auto& c : cases) {
        Calls calls;
        item->setX(0);
        auto t = Tween::to(item, 0.5, {Prop::x(100)}, calls.options());
        advance(250);
        const int updatesBefore = calls.update;
        const double xBefore = item->x();
        c.killAt0_25(*t);
        advance(500);
        EXPECT_TRUE(t->isKilled()) << c.name;
        EXPECT_EQ(calls.update, updatesBefore) << c.name;
        EXPECT_EQ(calls.complete, 0) << c.name;
        EXPECT_EQ(item->x(), xBefore) << c.name;
        // Neither `play()` nor `restart()` revives a killed tween. `restart()` would otherwise put
        // x back to 0 and complete later.
        t->play();
        t->restart();
        advance(500);
        EXPECT_EQ(calls.complete, 0) << c.name << ": a killed tween stays dead";
    }
}

TEST_F(TweenTest, KillFromItsOwnUpdateStopsBeforeTheEnd) {
    Calls calls;
    // Declared first and captured by reference, as the callback needs the tween that `Tween::to`
    // has yet to return. The first update comes in `advance`, after the assignment.
    TweenPtr t;
    TweenOptions opts = calls.options();
    opts.onUpdate = [&] {
        // This callback replaces the one from `options()`, so it does the counting itself. Nothing
        // may run after the kill, neither a fourth update nor the completion.
        if (++calls.update == 3) t->kill();
    };
    t = Tween::to(item, 0.5, {Prop::x(100)}, std::move(opts));
    advance(1000);
    EXPECT_EQ(calls.update, 3);
    EXPECT_EQ(calls.complete, 0);
}

TEST_F(TweenTest, FireAndForgetTweenRunsWithoutAnOwner) {
    int done = 0;
    // The returned pointer is dropped at once, so the tween must be kept alive by the runtime
    // until it ends.
    Tween::to(item, 0.3, {Prop::y(30)}, {.onComplete = [&] { ++done; }});
    advance(300);
    EXPECT_EQ(item->y(), 30);
    EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, SetAppliesAtOnce) {
    auto t = Tween::set(item, {Prop::alpha(0), Prop::x(5)});
    EXPECT_EQ(item->alpha(), 0);
    EXPECT_EQ(item->x(), 5);
    // Nothing was advanced: a set is a finished tween as soon as it is returned.
    EXPECT_EQ(t->progress(), 1);
}

TEST_F(TweenTest, TheFrameLoopSleepsOnceNothingRuns) {
    advance(100);
    EXPECT_FALSE(host.runtime().wantsFrames());
    Tween::to(item, 0.2, {Prop::x(1)});
    EXPECT_TRUE(host.runtime().wantsFrames()) << "a new tween wakes the frame loop";
    advance(100);
    EXPECT_TRUE(host.runtime().wantsFrames());
    advance(100);
    EXPECT_EQ(item->x(), 1);
    EXPECT_FALSE(host.runtime().wantsFrames()) << "the frame that ended the tween was the last";
    // The frame count is taken after the tween ends. Five more seconds must not add to it, which
    // shows that the host really stops running frames and does not merely report that none are
    // wanted.
    const auto idle = host.framesRun();
    advance(5000);
    EXPECT_EQ(host.framesRun(), idle) << "no frames while idle";
}

TEST_F(TweenTest, TweenStartedByATimerBeginsAtTheTimersTime) {
    host.runtime().timers().setTimeout(
        250, [this] { Tween::to(item, 0.5, {Prop::x(100)}, {.ease = Ease::linear()}); });
    advance(500);
    // The timer fires at 250 ms, so at 500 ms the tween is halfway. Counting from the end of the
    // `advance` call would have left x at 0.
    EXPECT_DOUBLE_EQ(item->x(), 50);
}

// ---------------------------------------------------------------------------------------------
// Overwrite

TEST_F(TweenTest, ALaterTweenTakesOverTheSharedPropertyOnly) {
    int firstDone = 0;
    auto first = Tween::to(item, 1.0, {Prop::x(100), Prop::alpha(0)},
                           {.ease = Ease::linear(), .onComplete = [&] { ++firstDone; }});
    advance(500);
    auto second = Tween::to(item, 0.5, {Prop::x(0)}, {.ease = Ease::linear()});
    advance(250);
    // The later tween took x as it was on its first frame, and is halfway from there to 0.
    const double takenOver = 100 * frameTime(31);
    // The first frame after 500 ms is the 31st, at 0.516667 s, where the earlier tween has x at
    // 51.6667. Half of that, 25.8333, is left 250 ms into the later tween.
    EXPECT_NEAR(item->x(), takenOver / 2, 1e-9);
    EXPECT_DOUBLE_EQ(item->alpha(), 0.25) << "the earlier tween still drives alpha";
    EXPECT_FALSE(first->drives("x"));
    EXPECT_TRUE(first->drives("alpha"));
    advance(250);
    EXPECT_EQ(item->x(), 0);
    EXPECT_EQ(item->alpha(), 0);
    // Losing x does not end the first tween: it goes on with alpha and completes at its own time.
    EXPECT_EQ(firstDone, 1) << "the earlier tween keeps its callbacks";
}

TEST_F(TweenTest, OverwriteWaitsUntilTheLaterTweenStarts) {
    auto first = Tween::to(item, 1.0, {Prop::x(100)}, {.ease = Ease::linear()});
    Tween::to(item, 0.2, {Prop::x(0)}, {.ease = Ease::linear(), .delay = 0.8});
    advance(500);
    EXPECT_DOUBLE_EQ(item->x(), 50) << "the delayed tween has not started";
    EXPECT_TRUE(first->drives("x"));
    advance(400);  // 0.1 s into the second
    EXPECT_FALSE(first->drives("x"));
    // The second is due at 0.8 s and takes over on frame 49, at 0.816667 s, where x is 81.6667. At
    // 0.9 s it is half through its 0.2 s, so x is 40.8333.
    EXPECT_NEAR(item->x(), 100 * frameTime(49) / 2, 1e-9) << "halfway from where it took over";
}

TEST_F(TweenTest, AutoAlphaAndVisibilityOverlapAlpha) {
    auto fade = Tween::to(item, 1.0, {Prop::alpha(0)});
    auto shown = Tween::to(item, 1.0, {Prop::visible(false)});
    advance(100);
    // `autoAlpha` writes both alpha and visibility, so it has to take over from two separate
    // tweens that go by other names.
    Tween::to(item, 0.5, {Prop::autoAlpha(1)});
    advance(17);
    EXPECT_FALSE(fade->drives("alpha"));
    EXPECT_FALSE(shown->drives("visible"));
}

TEST_F(TweenTest, OverwriteNoneLetsBothRun) {
    auto first = Tween::to(item, 1.0, {Prop::x(100)});
    advance(100);
    // With `Overwrite::None` the earlier tween keeps x, so both tweens write the same property on
    // each frame.
    Tween::to(item, 0.5, {Prop::x(0)}, {.overwrite = Overwrite::None});
    advance(17);
    EXPECT_TRUE(first->drives("x"));
}

TEST_F(TweenTest, TweensOfOtherTargetsAreNotOverwritten) {
    auto other = DisplayContainer::create();
    auto first = Tween::to(item, 1.0, {Prop::x(100)});
    advance(100);
    // The same property on a different object: taking over depends on the target as well as on the
    // name.
    Tween::to(other, 0.5, {Prop::x(0)});
    advance(17);
    EXPECT_TRUE(first->drives("x"));
}

}  // namespace
