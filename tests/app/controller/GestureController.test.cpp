/*
 * Checks how GestureController turns presses, moves and releases on a view into START, MOVE, END
 * and TAP events with a displacement and a velocity. The fixture puts a touch surface on a
 * headless stage, and make() creates a controller and records what it sends in one list. Tests
 * then play pointer input through the host and advance its clock by hand, since both the tap limit
 * and the velocity depend on time. Device has to be initialised before a controller is made,
 * because the tap radius is worked out from the screen height at construction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/host/HeadlessHost.h"
#include "src/controller/GestureController.h"
#include "src/device/Device.h"
#include "src/event/GestureControllerEvent.h"

using namespace frettle;

namespace {

// Values copied out of an event while it is being sent, so that tests can look at them afterwards.
struct Heard {
    std::string type;
    rt::Point delta;
    rt::Point velocity;
};

// A 200 × 200 touch surface at (100, 100) on a 400 × 640 screen (tap radius 10).
struct Gestures : ::testing::Test {
    rt::HeadlessHost host{400, 640};
    rt::DisplayContainerPtr surface = rt::DisplayContainer::create("surface");
    std::vector<Heard> heard;

    void SetUp() override {
        Device::init(host.stage());
        // The filled square gives the otherwise empty container an area that can be hit, from
        // (100, 100) to (300, 300) on the stage.
        auto pad = rt::Shape::create("pad");
        pad->graphics().beginFill(0xFFFFFF);
        pad->graphics().drawRect(0, 0, 200, 200);
        surface->addChild(pad);
        surface->setPosition(100, 100);
        host.stage().addChild(surface);
    }
    void TearDown() override { Device::reset(); }

    GestureControllerPtr make(std::optional<Axis> lock = std::nullopt) {
        auto c = GestureController::create(surface, lock);
        // The recorder is added before a test can add listeners of its own. An event is therefore
        // in the list even if a later listener releases the controller while handling it.
        record(*c);
        return c;
    }
    void record(GestureController& c) {
        for (const auto* type : {&GestureControllerEvent::START, &GestureControllerEvent::MOVE,
                                 &GestureControllerEvent::END, &GestureControllerEvent::TAP}) {
            c.addEventListener(*type, [this](rt::Event& e) {
                auto& g = e.as<GestureControllerEvent>();
                heard.push_back({g.type(), g.delta, g.velocity});
            });
        }
    }
    std::vector<std::string> types() const {
        std::vector<std::string> out;
        for (const auto& h : heard) out.push_back(h.type);
        return out;
    }
    // Searches from the newest event backwards. It throws when there is none, so a missing event
    // fails the test with its name and no reference to a nonexistent entry is returned.
    const Heard& last(const std::string& type) const {
        for (auto it = heard.rbegin(); it != heard.rend(); ++it)
            if (it->type == type) return *it;
        throw std::logic_error("no " + type + " heard");
    }
};

const std::string START = GestureControllerEvent::START;
const std::string MOVE = GestureControllerEvent::MOVE;
const std::string END = GestureControllerEvent::END;
const std::string TAP = GestureControllerEvent::TAP;
// One frame, about 16.67 ms. Velocities are in pixels per frame, so a move of 10 px after this
// much time gives a velocity of 10.
constexpr double FRAME_MS = 1000.0 / 60.0;

// Velocities come from a clock counted in whole microseconds.
#define EXPECT_POINT_NEAR(a, b)          \
    do {                                 \
        EXPECT_NEAR((a).x, (b).x, 0.01); \
        EXPECT_NEAR((a).y, (b).y, 0.01); \
    } while (0)

TEST(GestureControllerRadius, TapRadiusScalesWithTheScreenHeightAtConstruction) {
    struct Case {
        int height;
        double radius;
    };
    // The radius is the height divided by 64: 640 gives 10, 1334 gives 20.84375 and 320 gives 5.
    for (const Case& c : {Case{640, 10}, Case{1334, 20.84375}, Case{320, 5}}) {
        rt::HeadlessHost host(300, c.height);
        Device::init(host.stage());
        auto view = rt::DisplayContainer::create("view");
        host.stage().addChild(view);
        auto gestures = GestureController::create(view);
        // Doubling the height after construction must not change the radius of a controller that
        // already exists.
        host.resize(300, 2 * c.height);
        Device::currentDevice().onResize();
        EXPECT_DOUBLE_EQ(gestures->cancelTapRadius(), c.radius) << c.height;
        gestures->release();
        Device::reset();
    }
}

TEST_F(Gestures, EventTypesAreTheDragEventNames) {
    EXPECT_EQ(START, "DragEvent.START");
    EXPECT_EQ(MOVE, "DragEvent.MOVE");
    EXPECT_EQ(END, "DragEvent.END");
    EXPECT_EQ(TAP, "DragEvent.TAP");
}

TEST_F(Gestures, ATapNeedsAShortPressThatEndsNearItsStart) {
    struct Case {
        const char* name;
        double holdMs;
        std::vector<rt::Point> path;  // pointer moves after the press at (150, 150)
        bool taps;
    };
    // The distance is measured in a straight line and the limit itself still counts. From (150,
    // 150) to (156, 158) is 6 across and 8 down, exactly 10, while 8.1 down gives about 10.08 and
    // no tap. The time limit of 500 ms works the same way.
    const std::vector<Case> cases = {
        {"press and release at once", 0, {}, true},
        {"held exactly 500 ms", 500, {}, true},
        {"held 501 ms", 501, {}, false},
        {"30 px out and back within the radius", 300, {{165, 150}, {180, 150}, {160, 150}}, true},
        {"30 px out and released there", 300, {{165, 150}, {180, 150}}, false},
        {"ends on the radius", 100, {{156, 158}}, true},
        {"ends just past the radius", 100, {{156, 158.1}}, false},
        {"out and back but held too long", 600, {{180, 150}, {150, 150}}, false},
    };
    for (const Case& c : cases) {
        heard.clear();
        auto gestures = make();
        host.press(150, 150);
        for (const auto& p : c.path) host.move(p.x, p.y);
        host.advance(c.holdMs);
        // The release is at the press point in all cases, yet those whose last move ended outside
        // the radius do not tap. The position that decides is that of the last move, not the one
        // given with the release.
        host.release(150, 150);
        std::vector<std::string> expected = {START};
        // One MOVE for each point of the path, and the release itself adds none. TAP comes after
        // END and does not replace it.
        for (std::size_t i = 0; i < c.path.size(); ++i) expected.push_back(MOVE);
        expected.push_back(END);
        if (c.taps) expected.push_back(TAP);
        EXPECT_EQ(types(), expected) << c.name;
        gestures->release();
    }
}

TEST_F(Gestures, StartCarriesNothingAndAStillPressEndsWithZeroVelocity) {
    auto gestures = make();
    host.press(150, 150);
    EXPECT_TRUE(gestures->dragging());
    EXPECT_EQ(heard.at(0).delta, (rt::Point{0, 0}));
    EXPECT_EQ(heard.at(0).velocity, (rt::Point{0, 0}));
    host.release(150, 150);
    EXPECT_FALSE(gestures->dragging());
    EXPECT_EQ(last(END).velocity, (rt::Point{0, 0}));
    EXPECT_EQ(last(TAP).delta, (rt::Point{0, 0}));
}

TEST_F(Gestures, MovesReportTheDisplacementFromThePressAndTheSpeedPerFrame) {
    auto gestures = make();
    host.press(150, 150);
    host.advance(FRAME_MS);
    host.move(160, 145);
    EXPECT_EQ(last(MOVE).delta, (rt::Point{10, -5}));
    EXPECT_POINT_NEAR(last(MOVE).velocity, (rt::Point{10, -5}));
    host.advance(FRAME_MS);
    host.move(180, 145);
    EXPECT_EQ(last(MOVE).delta, (rt::Point{30, -5}));
    // 30 across and 5 up in two frames.
    EXPECT_POINT_NEAR(last(MOVE).velocity, (rt::Point{15, -2.5}));
    EXPECT_EQ(gestures->dragStart(), (rt::Point{150, 150}));
}

TEST_F(Gestures, AxisLocksZeroTheDeltaButNotTheVelocity) {
    struct Case {
        std::optional<Axis> lock;
        rt::Point delta;
    };
    for (const Case& c :
         {Case{Axis::Y, {0, 4}}, Case{Axis::X, {120, 0}}, Case{std::nullopt, {120, 4}}}) {
        heard.clear();
        auto gestures = make(c.lock);
        host.press(150, 150);
        host.advance(FRAME_MS);
        // Two equal steps of 60 across and 2 down, one per frame. The displacement adds up to
        // (120, 4) and loses an axis under a lock, while the velocity stays (60, 2) in all three
        // cases.
        host.move(210, 152);
        host.advance(FRAME_MS);
        host.move(270, 154);
        EXPECT_EQ(last(MOVE).delta, c.delta);
        EXPECT_POINT_NEAR(last(MOVE).velocity, (rt::Point{60, 2}));
        host.release(270, 154);
        EXPECT_EQ(last(END).delta, c.delta);
        EXPECT_POINT_NEAR(last(END).velocity, (rt::Point{60, 2}));
        // Under the y lock a long sideways drag that stays within the radius vertically still taps.
        bool taps = c.lock == Axis::Y;
        EXPECT_EQ(types().back() == TAP, taps);
        gestures->release();
    }
}

TEST_F(Gestures, VelocityLooksBackFiveFramesOnly) {
    auto gestures = make();
    host.press(100, 100);
    double y = 100;
    for (int step = 1; step <= 7; ++step) {
        host.advance(FRAME_MS);
        y += step;  // move n goes n pixels down, one move a frame
        host.move(100, y);
    }
    // The last five frames: (3 + 4 + 5 + 6 + 7) / 5.
    EXPECT_NEAR(last(MOVE).velocity.y, 5, 1e-3);
    host.release(100, y);
    EXPECT_NEAR(last(END).velocity.y, 5, 1e-3);
    // The window limits the velocity only. The displacement still runs from the press: 1 + 2 + 3 +
    // 4 + 5 + 6 + 7 = 28.
    EXPECT_DOUBLE_EQ(last(END).delta.y, 28);
}

// The speed comes from the pointer's time stamps, per 1/60 s, however often moves arrive; a
// pointer standing still lets it fall to zero.
TEST_F(Gestures, VelocityIsTheSpeedPerFrameWhateverTheRateOfMoves) {
    struct Case {
        const char* name;
        int movesPerFrame;
        int frames;        // of steady motion at 10 px per frame, downwards
        double stillMs;    // then held still before the release
        double velocityY;  // at the release
    };
    // Standing still takes up part of the five-frame window: after 2.5 still frames, 2.5 moving
    // ones remain, so 25 px over 5 frames gives 5. A flick of 3 frames is divided by its own
    // length, 30 px over 3, and not by five, which would make short flicks look slow.
    const std::vector<Case> cases = {
        {"one move a frame", 1, 12, 0, 10},
        {"two moves a frame", 2, 12, 0, 10},
        {"four moves a frame", 4, 12, 0, 10},
        {"a flick shorter than the window", 4, 3, 0, 10},
        {"still for half the window", 1, 12, 2.5 * FRAME_MS, 5},
        {"still for the whole window", 2, 12, 5 * FRAME_MS, 0},
        {"still for 300 ms", 4, 12, 300, 0},
    };
    for (const Case& c : cases) {
        heard.clear();
        auto gestures = make(Axis::Y);
        double y = 110;
        host.press(150, y);
        for (int i = 0; i < c.frames * c.movesPerFrame; ++i) {
            // Splits the frame's time and its 10 px by the same number, so that only the rate of
            // moves differs between cases and the speed does not.
            host.advance(FRAME_MS / c.movesPerFrame);
            y += 10.0 / c.movesPerFrame;
            host.move(150, y);
        }
        EXPECT_NEAR(last(MOVE).velocity.y, 10, 0.01) << c.name;
        host.advance(c.stillMs);
        host.release(150, y);
        EXPECT_NEAR(last(END).velocity.y, c.velocityY, 0.01) << c.name;
        gestures->release();
    }
}

TEST_F(Gestures, MovesThatShareOneStampCountAsOneFrame) {
    auto gestures = make();
    host.press(150, 150);
    // The clock does not advance between the press and the release, so the 50 px were covered in
    // no time. Counting that as one frame gives a velocity of 50 and avoids a division by zero.
    for (int y = 160; y <= 200; y += 10) host.move(150, y);
    host.release(150, 200);
    EXPECT_POINT_NEAR(last(END).velocity, (rt::Point{0, 50}));
}

TEST_F(Gestures, ASecondPressContinuesTheDragAndRestartsTheTapWindow) {
    auto gestures = make();
    host.press(150, 150);
    host.advance(400);
    host.press(150, 150);
    host.advance(400);  // 800 ms after the first press, 400 after the second
    host.release(150, 150);
    // There is only one START, because the first press had not been released. Counted from that
    // press, 800 ms would be over the 500 ms limit and there would be no TAP.
    EXPECT_EQ(types(), (std::vector<std::string>{START, END, TAP}));
}

TEST_F(Gestures, CancelDragSilencesTheReleaseAndTheNextPressStartsAfresh) {
    auto gestures = make();
    host.press(150, 150);
    host.move(160, 160);
    gestures->cancelDrag();
    EXPECT_FALSE(gestures->dragging());
    // The pointer is still down here, but the cancelled press must not come back to life through a
    // move or a release.
    host.move(170, 170);
    host.release(170, 170);
    EXPECT_EQ(types(), (std::vector<std::string>{START, MOVE}));
    host.press(200, 200);
    host.release(200, 200);
    EXPECT_EQ(types(), (std::vector<std::string>{START, MOVE, START, END, TAP}));
}

TEST_F(Gestures, MovesAndReleasesAreHeardAllOverTheScreen) {
    auto gestures = make();
    host.press(150, 150);
    host.move(150, 450);  // below the surface
    EXPECT_EQ(last(MOVE).delta, (rt::Point{0, 300}));
    host.release(20, 600);
    // No TAP, as the last move was 300 px from the press, far outside the radius of 10.
    EXPECT_EQ(types(), (std::vector<std::string>{START, MOVE, END}));
    EXPECT_FALSE(gestures->dragging());
}

TEST_F(Gestures, ThePointerLeavingTheScreenEndsTheDrag) {
    auto gestures = make();
    host.press(150, 150);
    host.move(150, 120);
    // Leaving the screen stands in for a release that may not come. The 30 px upwards share the
    // press's time stamp and so count as one frame, which gives -30, and they are too far for a
    // tap.
    host.stage().pointerLeave();
    EXPECT_EQ(types(), (std::vector<std::string>{START, MOVE, END}));
    EXPECT_EQ(last(END).velocity, (rt::Point{0, -30}));
}

TEST_F(Gestures, OnlyPressesOnTheViewStartADrag) {
    auto gestures = make();
    host.move(150, 150);
    // This point is on the stage but outside the surface, so the moves and the release after it
    // must not count as a drag either.
    host.press(20, 20);
    host.move(30, 30);
    host.release(30, 30);
    EXPECT_TRUE(heard.empty());
}

TEST_F(Gestures, AViewOffTheScreenTakesPressesOnceItIsPlaced) {
    // The controller is made while its view is on no stage, so it cannot listen there yet.
    surface->removeFromParent();
    auto gestures = make();
    auto holder = rt::DisplayContainer::create("holder");
    holder->addChild(surface);
    host.press(150, 150);
    EXPECT_TRUE(heard.empty());
    host.release(150, 150);
    // The surface gets onto the stage through its parent, without being added anew itself, and the
    // controller has to notice that as well.
    host.stage().addChild(holder);
    host.press(150, 150);
    EXPECT_EQ(types(), (std::vector<std::string>{START}));
}

TEST_F(Gestures, ReleaseStopsEverythingWithoutAnEvent) {
    auto gestures = make();
    host.press(150, 150);
    gestures->release();
    EXPECT_EQ(gestures->view(), nullptr);
    // release() also drops the listeners that others had added, here those of the recorder, so no
    // END arrives for the drag it broke off.
    EXPECT_FALSE(gestures->hasEventListener(END));
    host.move(160, 160);
    host.release(160, 160);
    host.press(150, 150);
    EXPECT_EQ(types(), (std::vector<std::string>{START}));
}

TEST_F(Gestures, ListenersMayReleaseOrDropTheControllerWhileItSends) {
    struct Case {
        const std::string* during;
        std::vector<std::string> heard;
    };
    // The event being sent is still recorded, and nothing comes after it. In the END case this
    // includes the TAP, which a release 2 px from the press would otherwise bring.
    for (const Case& c :
         {Case{&START, {START}}, Case{&MOVE, {START, MOVE}}, Case{&END, {START, MOVE, END}}}) {
        heard.clear();
        auto gestures = make();
        // gestures is captured by reference, so the reset gives up the test's own handle in the
        // middle of the dispatch. The controller must get through the rest of its sending without
        // relying on that handle.
        gestures->addEventListener(*c.during, [&gestures](rt::Event&) {
            gestures->release();
            gestures.reset();
        });
        host.press(150, 150);
        host.move(152, 150);
        host.release(152, 150);
        EXPECT_EQ(types(), c.heard) << *c.during;
        EXPECT_EQ(gestures, nullptr);
    }
}

TEST_F(Gestures, CancellingAtTheEndSuppressesTheTap) {
    auto gestures = make();
    // The tap is decided after the END listeners have run, so a listener can still call it off
    // there with cancelDrag(). Sending TAP without another look at the drag would break this.
    gestures->addEventListener(END, [&](rt::Event&) { gestures->cancelDrag(); });
    host.press(150, 150);
    host.release(150, 150);
    EXPECT_EQ(types(), (std::vector<std::string>{START, END}));
}

}  // namespace
