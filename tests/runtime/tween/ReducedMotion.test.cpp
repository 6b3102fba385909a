/*
 * Tests how animations behave when reduced motion is asked for by the desktop or by the user. The
 * first tests cover the preference itself: which of the two settings decides, and when a change is
 * announced. The others set it, start tweens or a timeline on a `HeadlessHost`, advance its clock
 * by a frame and look at the values and callbacks that result. Under reduced motion an ordinary
 * animation reaches its end within one frame, yet its callbacks still run in the order that normal
 * playing gives. The preference is static state shared by the tests, so the fixture resets it
 * after each one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/tween/MotionPreference.h"
#include "runtime/tween/Timeline.h"
#include "runtime/tween/Tween.h"
#include "runtime/tween/TweenEngine.h"
#include "runtime/util/Log.h"

using namespace rt;

namespace {

constexpr double FRAME_MS = 1000.0 / 60;

// `TearDown` puts the static preference back, since a setting left on would make tweens in later
// tests jump to their ends.
struct ReducedMotionTest : ::testing::Test {
    HeadlessHost host;
    DisplayContainerPtr item = DisplayContainer::create("item");
    void TearDown() override { MotionPreference::reset(); }
};

TEST_F(ReducedMotionTest, TheUsersChoiceWinsOverTheDesktopsAndNoneFollowsIt) {
    struct Case {
        std::optional<bool> desktop, user;
        bool reduced;
    };
    // An empty optional means that side has stated nothing. The fourth row is the telling one: the
    // desktop asks for reduced motion, but an explicit `false` from the user overrides it.
    const Case cases[] = {
        {std::nullopt, std::nullopt, false},
        {true, std::nullopt, true},
        {false, std::nullopt, false},
        {true, false, false},
        {false, true, true},
        {std::nullopt, true, true},
    };
    for (const auto& c : cases) {
        // Clears both settings, so that a row does not start from what the previous one left.
        MotionPreference::reset();
        MotionPreference::setDesktopReduced(c.desktop);
        MotionPreference::setUserReduced(c.user);
        EXPECT_EQ(MotionPreference::reduced(), c.reduced)
            << "desktop " << c.desktop.value_or(-1) << ", user " << c.user.value_or(-1);
    }
}

TEST_F(ReducedMotionTest, ChangesAreToldOnlyWhenTheOutcomeChanges) {
    // Collects the value passed with each notice, which is the new outcome and not the setting
    // that was changed. Five calls below yield two entries.
    std::vector<bool> told;
    auto c = MotionPreference::changed().connect([&](bool r) { told.push_back(r); });
    MotionPreference::setDesktopReduced(true);       // on
    MotionPreference::setUserReduced(true);          // still on
    MotionPreference::setDesktopReduced(false);      // the user's choice holds it on
    MotionPreference::setUserReduced(std::nullopt);  // follows the desktop: off
    MotionPreference::reset();                       // off already
    EXPECT_EQ(told, (std::vector<bool>{true, false}));
}

TEST_F(ReducedMotionTest, EachKindOfMotionTakesItsOwnTime) {
    struct Case {
        Motion motion;
        bool reduced;
        double msToEnd;  // when x first reads 100
    };
    const Case cases[] = {
        {Motion::Decorative, false, 1000},
        {Motion::Decorative, true, FRAME_MS},
        {Motion::Brief, false, 1000},
        {Motion::Brief, true, MotionPreference::BRIEF_SECONDS * 1000},
        {Motion::Essential, false, 1000},
        {Motion::Essential, true, 1000},
    };
    // The same one-second linear tween runs in every case, so the kind of motion and the
    // preference alone decide when it ends: after one frame, after `BRIEF_SECONDS`, or after the
    // full second.
    for (const auto& c : cases) {
        MotionPreference::setUserReduced(c.reduced);
        auto target = DisplayContainer::create();
        int completed = 0;
        Tween::to(target, 1.0, {Prop::x(100)},
                  {.ease = Ease::linear(), .onComplete = [&] { ++completed; }, .motion = c.motion});
        std::string what =
            std::to_string(static_cast<int>(c.motion)) + (c.reduced ? " reduced" : "");
        // A frame short of the end it still moves; a frame past it, it is there.
        if (c.msToEnd > FRAME_MS) {
            // Stops one frame before the expected end. For a 1000 ms case x is then about 98.3, so
            // the strict bounds below tell a tween that is still moving from one that jumped or
            // never began.
            host.advance(c.msToEnd - FRAME_MS);
            EXPECT_LT(target->x(), 100) << what;
            EXPECT_GT(target->x(), 0) << what;
            host.advance(2 * FRAME_MS);
        } else {
            host.advance(FRAME_MS);
        }
        EXPECT_EQ(target->x(), 100) << what;
        // Running on well past the end shows that the completion callback does not fire a second
        // time.
        host.advance(500);
        EXPECT_EQ(completed, 1) << what;
    }
}

// What a screen does at the ends of its steps, told as it happens.
struct Journal {
    std::vector<std::string> lines;
    // The returned callback keeps a pointer to this journal, so the journal must outlive the
    // animations that use it.
    Animation::Callback note(std::string line) {
        return [this, line] { lines.push_back(line); };
    }
};

// A timeline whose steps end out of the order they start in, a call among them, a tween beside
// it that ends in its middle, and a chain whose second link another tween outlasts.
void buildScene(Journal& j, const DisplayContainerPtr& a, const DisplayContainerPtr& b) {
    // By their times the events fall at 0 (long starts), 0.1 (first link), 0.3 (beside), 0.4
    // (short), 0.5 (call), about 0.6 (second link), 0.7 (delayed), 0.8 (late starts) and 1.0 (long
    // ends, then the timeline). No two animations end together, so the expected order does not
    // hang on a tie.
    auto tl = Timeline::create({.onComplete = j.note("timeline done")});
    tl->to(a, 1.0, {Prop::x(10)}, 0,
           {.onStart = j.note("long starts"), .onComplete = j.note("long ends")});
    tl->to(a, 0.2, {Prop::y(10)}, 0.2, {.onComplete = j.note("short ends")});
    tl->call(0.5, j.note("call at 0.5"));
    tl->to(b, 0.1, {Prop::alpha(0)}, 0.8, {.onStart = j.note("late starts")});
    Tween::to(b, 0.3, {Prop::x(5)}, {.onComplete = j.note("beside ends")});
    // The second link is created inside the first one's callback. A fast forward therefore has to
    // take in an animation that did not exist when the frame began, and place it at 0.1 s among
    // the others.
    Tween::to(b, 0.1, {Prop::y(5)}, {.onComplete = [&j, b] {
                  j.lines.push_back("first link ends");
                  Tween::to(b, 0.5, {Prop::scale(2)}, {.onComplete = j.note("second link ends")});
              }});
    Tween::to(a, 0.4, {Prop::alpha(0.5)}, {.delay = 0.3, .onComplete = j.note("delayed ends")});
}

TEST_F(ReducedMotionTest, FastForwardKeepsTheOrderThatPlayingGives) {
    auto run = [&](bool reduced) {
        MotionPreference::setUserReduced(reduced);
        Journal j;
        auto a = DisplayContainer::create("a");
        auto b = DisplayContainer::create("b");
        buildScene(j, a, b);
        // One frame is enough for the reduced run to finish the whole scene, while the playing run
        // has barely begun.
        host.advance(FRAME_MS);
        if (reduced) {
            EXPECT_EQ(j.lines.size(), 10u) << "all within one frame";
            EXPECT_EQ(a->x(), 10);
            EXPECT_EQ(b->scaleX(), 2);
        }
        // Lets the playing run finish too: its last event is at 1.0 s. It also means that no
        // animation still refers to `j` when the lambda returns.
        host.advance(2000);
        return j.lines;
    };
    const auto playing = run(false);
    const auto reduced = run(true);
    // The runs are compared with each other and then with a literal list, so two runs that agree
    // on a wrong order still fail.
    EXPECT_EQ(reduced, playing);
    const std::vector<std::string> expected = {
        "long starts",      "first link ends", "beside ends", "short ends", "call at 0.5",
        "second link ends", "delayed ends",    "late starts", "long ends",  "timeline done"};
    EXPECT_EQ(playing, expected);
}

TEST_F(ReducedMotionTest, WhatACallbackStartsWithMeaningRunsOnTheFramesClock) {
    MotionPreference::setUserReduced(true);
    auto b = DisplayContainer::create("b");
    // The outer tween is fast-forwarded through its 0.5 s, and its callback starts an `Essential`
    // one, which keeps its real length. Placed at the fast-forwarded time instead of the frame's,
    // `b` would not be near 50 after the 500 ms below.
    Tween::to(item, 0.5, {Prop::x(1)}, {.onComplete = [b] {
                  Tween::to(b, 1.0, {Prop::x(100)},
                            {.ease = Ease::linear(), .motion = Motion::Essential});
              }});
    host.advance(FRAME_MS);
    EXPECT_EQ(item->x(), 1);
    EXPECT_EQ(b->x(), 0) << "placed at the frame's time, not after the fast-forwarded half second";
    host.advance(500);
    EXPECT_NEAR(b->x(), 50, 2);
}

TEST_F(ReducedMotionTest, PausedAndReversedAnimationsJumpWhenPlayed) {
    MotionPreference::setUserReduced(true);
    int reversed = 0;
    auto t = Tween::to(item, 1.0, {Prop::x(100)},
                       {.playback = Playback::Paused, .onReverseComplete = [&] { ++reversed; }});
    // Reduced motion does not push a paused tween to its end; the jump waits for `play()`.
    // Reversing jumps in the same way, to the start, and reports `onReverseComplete`.
    host.advance(200);
    EXPECT_EQ(item->x(), 0) << "paused";
    t->play();
    host.advance(FRAME_MS);
    EXPECT_EQ(item->x(), 100);
    t->reverse();
    host.advance(FRAME_MS);
    EXPECT_EQ(item->x(), 0);
    EXPECT_EQ(reversed, 1);
}

// Three frames of a flight simulation add up to a length just past the time grid.
TEST_F(ReducedMotionTest, ALengthOffTheTimeGridStillReachesItsEnd) {
    MotionPreference::setUserReduced(true);
    int ends = 0;
    // The length comes to 0.050000001 s, a nanosecond over 50 ms. A stop cut to whole microseconds
    // would leave the playhead just short of the end, with neither the final value nor the
    // callback.
    Tween::to(item, 3 * 0.016666667, {Prop::y(-600)}, {.onComplete = [&] { ++ends; }});
    host.advance(FRAME_MS);
    EXPECT_EQ(item->y(), -600);
    EXPECT_EQ(ends, 1);
}

TEST_F(ReducedMotionTest, AnAnimationThatRestartsItselfCannotHoldTheFrame) {
    MotionPreference::setUserReduced(true);
    log::Capture log;
    int ends = 0;
    // Declared ahead of the assignment because the callback uses it by reference. The callback
    // first runs in `advance`, when `loop` is already set.
    std::shared_ptr<Tween> loop;
    loop = Tween::to(item, 0.5, {Prop::x(1)}, {.onComplete = [&] {
                         ++ends;
                         loop->restart();
                     }});
    host.advance(FRAME_MS);
    EXPECT_GT(ends, 0);
    // Each restart asks for another half second within the same frame, so without a limit
    // `advance` would not return. The engine gives up after at most `FAST_FORWARD_STOPS` and logs
    // that it did.
    EXPECT_LE(ends, TweenEngine::FAST_FORWARD_STOPS);
    EXPECT_TRUE(log.contains("fast forward stopped"));
    // Ends the loop while `ends` and `loop` still exist, as the callback refers to both.
    loop->kill();
}

TEST_F(ReducedMotionTest, TurningItOnFinishesWhatAlreadyMoves) {
    Tween::to(item, 1.0, {Prop::x(100)}, {.ease = Ease::linear()});
    host.advance(300);
    EXPECT_NEAR(item->x(), 30, 2);
    // The preference changes while the tween is about 30% through. The next frame takes it to its
    // end, so the setting is not fixed when a tween is created.
    MotionPreference::setDesktopReduced(true);
    host.advance(FRAME_MS);
    EXPECT_EQ(item->x(), 100);
}

}  // namespace
