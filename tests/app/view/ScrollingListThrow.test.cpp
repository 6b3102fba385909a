/*
 * Covers what happens to a scrolling list when a drag ends. First the friction simulation is
 * checked by itself, then the tween that startThrow() runs to the simulated end, snapped and
 * clamped, and last the whole path from pointer events through a gesture controller. A throw
 * starts from the current scroll, so tests set or drag the scroll first and then let host time
 * run. Scroll goes negative as the content moves up, and a completion counter shows whether the
 * callback ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "runtime/util/Log.h"
#include "src/controller/GestureController.h"
#include "tests/app/view/ScrollingListFixture.h"

using namespace frettle;
using namespace frettle::listtest;

namespace {

constexpr double FRAME_MS = 1000.0 / 60.0;

// Each step multiplies the velocity by 0.93 and adds it to the position, as long as its size is
// above 0.1. From 0.11 that gives 0.1023 and 0.095139: two steps, 0.197439 in all. With the limit
// on, the run is cut at the first step past one spacing from the mark: -100 reaches -93, then
// -179.49. The duration is steps / 60 seconds, plus 0.2 for a run that was cut.
TEST(ScrollingListThrowRun, SimulationFollowsTheFrictionAndTheAdjacentLimit) {
    struct Case {
        const char* name;
        double from, velocity, marked, spacing;
        bool limit;
        int steps;
        double position, duration;
    };
    const std::vector<Case> cases = {
        // The sum of 10 × 0.93^n for n = 1 … 64.
        {"velocity 10, free", 0, 10, 0, 100, false, 64, 131.5798, 64 / 60.0},
        {"velocity -10 from -500", -500, -10, 0, 100, false, 64, -631.5798, 64 / 60.0},
        {"velocity 0 does not move", -30, 0, 0, 100, false, 0, -30, 0},
        {"velocity at the stop threshold", 0, 0.1, 0, 100, false, 0, 0, 0},
        {"just above the threshold", 0, 0.11, 0, 100, false, 2, 0.197439, 2 / 60.0},
        {"-20, limited: cut after 7 steps", 0, -20, 0, 100, true, 7, -105.8338, 7 / 60.0 + 0.2},
        {"-100, limited: cut after 2 steps", 0, -100, 0, 100, true, 2, -179.49, 2 / 60.0 + 0.2},
        {"limit counts from the marked offset", -100, -20, -100, 100, true, 7, -205.8338,
         7 / 60.0 + 0.2},
        {"-8, limited: runs out just past one spacing", 0, -8, 0, 100, true, 39, -100.0151,
         39 / 60.0 + 0.2},
        {"-8, unlimited", 0, -8, 0, 100, false, 61, -105.0153, 61 / 60.0},
    };
    for (const Case& c : cases) {
        auto run =
            ScrollingListView::simulateThrow(c.from, c.velocity, c.marked, c.spacing, c.limit);
        EXPECT_EQ(run.steps, c.steps) << c.name;
        EXPECT_NEAR(run.position, c.position, 0.05) << c.name;
        EXPECT_NEAR(run.duration, c.duration, 1e-6) << c.name;
    }
}

// A column of 20 rows of 100 in a 400-pixel window: scroll runs from 0 to −1600.
struct Throws : ListHost {
    ScrollingListViewPtr list;
    int completions = 0;

    void build(bool snap, bool limit) {
        list = makeList(boxes(20, 100, 100), {.spacing = 100, .snap = snap});
        list->limitThrowToAdjacentItem = limit;
    }
    // Marks one offset and then scrolls away from it, so a throw can start at a place other than
    // the mark.
    void drag(double markAt, double scrollTo) {
        list->setScroll(markAt);
        list->markOffset();
        list->applyDelta({0, scrollTo - markAt});
    }
    void fling(double v) {
        list->startThrow({0, v}, [this] { ++completions; });
    }
};

// The end is snapped to a multiple of 100 where asked and held between -1600 and 0. The limited
// -20 runs to -105.83 and ends at -100; the limited -100 runs to -179.49 and ends at -200. A half
// goes towards 0: -550 ends at -500, -551 at -600.
TEST_F(Throws, AThrowIsOneQuinticTweenToTheSnappedAndClampedEnd) {
    struct Case {
        const char* name;
        bool snap, limit;
        double mark, scroll, velocity;
        double end, seconds;
    };
    const std::vector<Case> cases = {
        {"free run", false, false, -500, -500, -10, -631.5798, 64 / 60.0},
        {"no velocity: 0.1 s, snaps", true, false, -500, -530, 0, -500, 0.1},
        {"halves round upward", true, false, -500, -550, 0, -500, 0.1},
        {"past a half rounds down", true, false, -500, -551, 0, -600, 0.1},
        {"limited -20 stops at the next item", true, true, 0, 0, -20, -100, 7 / 60.0 + 0.2},
        {"limited -100 goes two items on", true, true, 0, 0, -100, -200, 2 / 60.0 + 0.2},
        {"beyond the last item comes back", true, false, -1500, -1550, -40, -1600, 0},
        {"above the first comes back to 0", true, false, 0, -50, 40, 0, 0},
        {"unsnapped beyond the end is clamped too", false, false, 0, 200, 0, 0, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.snap, c.limit);
        completions = 0;
        drag(c.mark, c.scroll);
        // A 0 in the table means that the time comes from the simulation, with 0.1 seconds as the
        // shortest throw.
        double seconds = c.seconds > 0
                             ? c.seconds
                             : std::max(0.1, ScrollingListView::simulateThrow(c.scroll, c.velocity,
                                                                              c.mark, 100, c.limit)
                                                 .duration);
        fling(c.velocity);
        EXPECT_TRUE(list->throwing());
        // Stops 20 ms before the expected end and later goes 20 ms past it, so a throw that is too
        // short fails as well as one that is too long.
        host.advance(seconds * 1000 - 20);
        EXPECT_TRUE(list->throwing());
        EXPECT_EQ(completions, 0);
        if (seconds > 0.2) {
            // Quintic ease-out: all but the last hundredth of the way done by now.
            double moved = (list->scroll() - c.scroll) / (c.end - c.scroll);
            EXPECT_GT(moved, 0.99);
        }
        host.advance(40);
        EXPECT_FALSE(list->throwing());
        EXPECT_EQ(completions, 1);
        EXPECT_NEAR(list->scroll(), c.end, 1e-3);
        host.advance(500);
        EXPECT_EQ(completions, 1);
        list->release();
    }
}

TEST_F(Throws, TheEaseIsQuinticOut) {
    build(false, false);
    drag(-500, -500);
    fling(-10);
    double total = 64 / 60.0;
    // total is in seconds, so times 500 gives half of it in milliseconds. By then the ease should
    // have covered 1 - 0.5^5 = 0.96875 of the way.
    host.advance(total * 500);  // half time
    double progress = (list->scroll() + 500) / (-631.5798 + 500);
    double t = 0.5;
    EXPECT_NEAR(progress, 1 - std::pow(1 - t, 5), 0.03);
}

TEST_F(Throws, StopThrowHaltsWhereItIsWithoutTheCallback) {
    build(true, false);
    drag(-500, -500);
    fling(-30);
    host.advance(100);
    double reached = list->scroll();
    // The list must have moved before the stop, or the test would prove nothing about halting
    // midway.
    EXPECT_LT(reached, -500);
    list->stopThrow();
    EXPECT_FALSE(list->throwing());
    host.advance(3000);
    EXPECT_DOUBLE_EQ(list->scroll(), reached);
    EXPECT_EQ(completions, 0);
}

TEST_F(Throws, ANewThrowReplacesTheRunningOneAndOnlyItsCallbackRuns) {
    build(true, false);
    int first = 0;
    drag(-500, -500);
    list->startThrow({0, -30}, [&] { ++first; });
    host.advance(100);
    // Velocity 0 starts a short throw from wherever the first one had got to, which only snaps to
    // a row; hence the multiple of 100 at the end.
    fling(0);
    host.advance(3000);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(std::fmod(list->scroll(), 100), 0);
}

TEST_F(Throws, TheVelocityAlongTheOtherAxisIsIgnored) {
    build(false, false);
    drag(-500, -500);
    // Only y counts for this list. With 0 along it the throw still takes its 0.1 seconds and calls
    // back, but moves nothing.
    list->startThrow({500, 0}, [this] { ++completions; });
    host.advance(150);
    EXPECT_EQ(completions, 1);
    EXPECT_DOUBLE_EQ(list->scroll(), -500);
}

TEST_F(Throws, AVelocityThatIsNotANumberIsIgnoredWithALogLine) {
    build(true, false);
    for (double bad :
         {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        rt::log::Capture log;
        // The throw is refused outright: neither started now nor reported as complete later. The
        // log text is matched word for word, so a change to the message must be made here too.
        fling(bad);
        EXPECT_TRUE(log.contains("Waring ignored startThrow with invalid velocity")) << bad;
        EXPECT_FALSE(list->throwing());
    }
    host.advance(500);
    EXPECT_EQ(completions, 0);
}

TEST_F(Throws, SnappingAVariableSpacedListIsAProgrammingError) {
    // Creating a variable spaced list with snap is allowed; the exception comes only from
    // startThrow(), and leaves no throw running.
    auto variable = makeList(boxes(5), {.spacing = 0, .snap = true});
    try {
        variable->startThrow({0, -5});
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Snapping for variable spaced lists not implemented yet");
    }
    EXPECT_FALSE(variable->throwing());
    auto unsnapped = makeList(boxes(10), {.spacing = 0, .snap = false});
    unsnapped->startThrow({0, -5}, [this] { ++completions; });
    host.advance(2000);
    EXPECT_EQ(completions, 1);
    // Friction alone carries a velocity of -5 to about -65, so -50 is surely passed.
    EXPECT_LT(unsnapped->scroll(), -50);
}

TEST_F(Throws, ReleasingTheListStopsItsThrowForGood) {
    build(true, false);
    drag(-500, -500);
    fling(-30);
    host.advance(50);
    list->release();
    host.advance(3000);
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(list->throwing());
}

TEST_F(Throws, AThrowOutlivedByItsListNeverCallsBack) {
    build(true, false);
    drag(-500, -500);
    fling(-30);
    // These two lines give up the fixture's hold on the list in mid-throw; the callback must not
    // run once the list is gone.
    list->removeFromParent();
    list.reset();
    host.advance(3000);
    EXPECT_EQ(completions, 0);
}

// The owners' drag protocol, wired to a gesture controller on a surface that holds the list.
struct DraggedList : ListHost {
    ScrollingListViewPtr list;
    GestureControllerPtr gestures;
    rt::DisplayContainerPtr surface = rt::DisplayContainer::create("surface");
    int completions = 0;

    // makeList() first puts the list on the screen container; here it becomes a child of the
    // surface that the gestures listen to. The pad lies beneath it and fills the 100 × 400 window,
    // so a press meets the surface even where no row is under it.
    void wire(ScrollingListOptions options, int rows, double rowSize) {
        list = makeList(boxes(rows, 100, rowSize), options);
        auto pad = rt::Shape::create("pad");
        pad->graphics().beginFill(0xFFFFFF);
        pad->graphics().drawRect(0, 0, 100, 400);
        surface->addChild(pad);
        surface->addChild(list);
        screen->addChild(surface);
        gestures = GestureController::create(surface, Axis::Y);
        gestures->addEventListener(GestureControllerEvent::START, [this](rt::Event&) {
            list->markOffset();
            list->stopThrow();
        });
        gestures->addEventListener(GestureControllerEvent::MOVE, [this](rt::Event& e) {
            list->applyDelta(e.as<GestureControllerEvent>().delta);
        });
        gestures->addEventListener(GestureControllerEvent::END, [this](rt::Event& e) {
            auto& g = e.as<GestureControllerEvent>();
            // The last delta goes in before the throw, so the throw starts from where the pointer
            // was let go.
            list->applyDelta(g.delta);
            list->startThrow(g.velocity, [this] { ++completions; });
        });
    }
    // Releases the controller before the list its listeners use, and both before the base resets
    // the device. A test must have called wire(), or the pointers are null.
    void TearDown() override {
        gestures->release();
        list->release();
        ListHost::TearDown();
    }
};

TEST_F(DraggedList, DraggingPastTheTopMovesTheContentAndReleasingBringsItBack) {
    wire({.spacing = 100}, 20, 100);
    host.press(50, 50);
    for (int y = 50; y <= 350; y += 50) {
        host.advance(FRAME_MS);
        host.move(50, y);
    }
    // A drag is not clamped: the scroll may pass the top limit of 0, and only the throw after the
    // release brings it back.
    EXPECT_DOUBLE_EQ(list->scroll(), 300);
    EXPECT_DOUBLE_EQ(list->getChildItem(0)->asVisualItem()->y(), 300);
    // Held still for 300 ms: the velocity has dropped to nothing.
    host.advance(300);
    host.release(50, 350);
    EXPECT_TRUE(list->throwing());
    // Without velocity the throw lasts 0.1 seconds: still running after 80 ms, done after 120.
    host.advance(80);
    EXPECT_TRUE(list->throwing());
    host.advance(40);
    EXPECT_FALSE(list->throwing());
    EXPECT_DOUBLE_EQ(list->scroll(), 0);
    EXPECT_EQ(completions, 1);
}

TEST_F(DraggedList, ItemsThatFitIgnoreDragsAndThrowsCompleteAtOnce) {
    wire({.spacing = std::nullopt}, 3, 80);
    list->disableScrollIfItemsFit = true;
    // With no spacing given, the list takes 80 from its boxes. Three of them need 240 of the 400
    // pixels, so there is nothing to scroll.
    ASSERT_DOUBLE_EQ(list->spacing(), 80);
    EXPECT_FALSE(list->scrollingRequired());
    host.press(50, 50);
    host.move(50, 150);
    EXPECT_DOUBLE_EQ(list->scroll(), 0);
    host.move(50, 300);
    host.release(50, 300);
    // The callback has run by the time the release returns, with no host time passed.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(list->throwing());
    EXPECT_DOUBLE_EQ(list->scroll(), 0);
}

TEST_F(DraggedList, AFlickUpScrollsOnAndSnapsToARow) {
    wire({.spacing = 100}, 20, 100);
    host.press(50, 350);
    for (int y = 330; y >= 250; y -= 20) {
        host.advance(FRAME_MS);
        host.move(50, y);
    }
    host.release(50, 250);
    host.advance(3000);
    EXPECT_EQ(completions, 1);
    // Dragged 100 up, thrown at 20 per frame: 0.93 friction adds about 250 more, snapped.
    EXPECT_DOUBLE_EQ(list->scroll(), -400);
    EXPECT_EQ(list->scrollIndex(), 4);
}

// A device that reports moves more often than it draws frames throws as far as one that does not.
TEST_F(DraggedList, TheSameFlickThrowsTheSameDistanceAtAnyRateOfMoves) {
    wire({.spacing = 100, .snap = false}, 20, 100);
    for (int movesPerFrame : {1, 2, 4}) {
        // The list is reused, so each rate starts again from 0, and the three throws add up to the
        // 3 completions at the end.
        list->setScroll(0);
        host.press(50, 350);
        double y = 350;
        // 600 px/s upwards for 12 frames.
        for (int i = 0; i < 12 * movesPerFrame; ++i) {
            // More moves per frame mean shorter waits and smaller steps: with 4 it is 2.5 pixels
            // every 4.17 ms, the same speed as 10 pixels every 16.67 ms. Either way 12 frames
            // cover 120 pixels.
            host.advance(FRAME_MS / movesPerFrame);
            y -= 10.0 / movesPerFrame;
            host.move(50, y);
        }
        EXPECT_NEAR(list->scroll(), -120, 1e-9) << movesPerFrame;
        host.release(50, y);
        host.advance(3000);
        // The run of a 10 px-per-frame throw: 131.58 past the release.
        EXPECT_NEAR(list->scroll(), -120 - 131.58, 0.05) << movesPerFrame;
    }
    EXPECT_EQ(completions, 3);
}

TEST_F(DraggedList, AReleaseAfterAPauseThrowsNothing) {
    wire({.spacing = 100, .snap = false}, 20, 100);
    host.press(50, 350);
    for (int y = 330; y >= 150; y -= 20) {
        host.advance(FRAME_MS);
        host.move(50, y);
    }
    host.advance(300);
    // The pause has used up the velocity of the drag. A throw still runs for its shortest time,
    // but with snap off it ends where the drag did, 200 up.
    host.release(50, 150);
    EXPECT_TRUE(list->throwing());
    host.advance(3000);
    EXPECT_DOUBLE_EQ(list->scroll(), -200);
}

}  // namespace
