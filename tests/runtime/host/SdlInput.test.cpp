/*
 * Feeds hand-built SDL events to an SdlInput and checks what reaches a 400 by 800 stage. Small
 * builder functions fill in just the event fields a test needs, and the fixture turns the pointer,
 * pinch, key and activation events it hears into text lines in one shared log, so tests compare
 * whole sequences with their order. Time is virtual: the timer that ends a wheel pinch runs only
 * when a test advances the clock. SDL's modifier state belongs to the whole process, so tests that
 * hold Ctrl set it through SDL and the fixture clears it again afterwards.
 */
#include "runtime/host/SdlInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "runtime/time/Clock.h"
#include "runtime/time/Timers.h"

using namespace rt;

namespace {

// The default device 0 stands for a real mouse. Passing SDL_TOUCH_MOUSEID instead builds the mouse
// copy that SDL makes out of a touch. The timestamp stays zero, which counts as unstamped.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.which = which;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.which = which;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 7) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event wheel(float notches, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    // The whole-number field drops any fraction of a notch; preciseY below keeps it.
    e.wheel.y = static_cast<Sint32>(notches);
    e.wheel.preciseY = notches;
    e.wheel.direction = direction;
    e.wheel.mouseX = x;
    e.wheel.mouseY = y;
    return e;
}

// The modifier field is left at zero here. A test that needs Shift, Ctrl or Alt sets it on the
// returned event.
SDL_Event keyEvent(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event windowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event plain(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    return e;
}

// Six significant digits without trailing zeros: 10.0 becomes "10" and 1 / 1.1 becomes "0.909091".
// This also hides the small float errors in scales such as 1.21.
std::string fmt(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// Writes what reaches the stage as short lines ("down 10,20 touch", "pinch update 2 @50,60").
class SdlInputTest : public ::testing::Test {
protected:
    SdlInputTest() {
        for (const auto* type : {&PointerEvents::DOWN, &PointerEvents::MOVE, &PointerEvents::UP,
                                 &PointerEvents::OUT}) {
            // The loop pointer is captured by value, since the listener runs long after the loop
            // variable is gone.
            _connections.push_back(stage->connect(*type, [this, type](Event& e) {
                auto& p = e.as<PointerEvent>();
                std::string name = *type == PointerEvents::DOWN   ? "down"
                                   : *type == PointerEvents::MOVE ? "move"
                                   : *type == PointerEvents::UP   ? "up"
                                                                  : "out";
                // An out is logged without a position, so tests do not depend on where the pointer
                // was last seen.
                if (name == "out") {
                    log.push_back(name);
                    return;
                }
                log.push_back(name + " " + fmt(p.stageX) + "," + fmt(p.stageY) +
                              (p.isTouch ? " touch" : ""));
            }));
        }
        _connections.push_back(stage->connect(GestureEvents::ZOOM, [this](Event& e) {
            auto& p = e.as<PinchEvent>();
            const char* phase = p.phase == GesturePhase::Begin    ? "begin"
                                : p.phase == GesturePhase::Update ? "update"
                                                                  : "end";
            log.push_back(std::string("pinch ") + phase + " " + fmt(p.scaleX) + " @" +
                          fmt(p.stageX) + "," + fmt(p.stageY));
        }));
        _connections.push_back(stage->connect(KeyEvents::KEY_DOWN, [this](Event& e) {
            log.push_back("keyDown " + std::to_string(e.as<KeyEvent>().keyCode));
            // Stands in for an app that handles the key itself. The Back test switches it on to
            // keep Escape from quitting.
            if (preventKeys) e.preventDefault();
        }));
        _connections.push_back(stage->connect(KeyEvents::KEY_UP, [this](Event& e) {
            log.push_back("keyUp " + std::to_string(e.as<KeyEvent>().keyCode));
        }));
        _connections.push_back(
            stage->connect(StageEvents::ACTIVATE, [this](Event&) { log.push_back("activate"); }));
        _connections.push_back(stage->connect(StageEvents::DEACTIVATE,
                                              [this](Event&) { log.push_back("deactivate"); }));
    }
    // Without this a test that left Ctrl held would turn plain wheel events into pinches in the
    // tests after it.
    ~SdlInputTest() override { SDL_SetModState(KMOD_NONE); }

    SdlInput::Action feed(const SDL_Event& e) { return input->handle(e); }
    // Drops the action each event returns; tests that care about Quit go through feed instead.
    void feedAll(std::initializer_list<SDL_Event> events) {
        for (const auto& e : events) input->handle(e);
    }
    // Moves the clock first and then runs what has become due, so a timer set for exactly this
    // moment fires within the call.
    void advanceMs(std::int64_t ms) {
        clock.advanceMicros(ms * 1000);
        timers.runDue(clock.monotonicMicros());
    }

    // The order of these members matters: timers is built on clock, and input on both stage and
    // timers, so each is created after what it uses and destroyed before it.
    VirtualClock clock;
    Timers timers{clock};
    StagePtr stage = Stage::create(400, 800);
    std::unique_ptr<SdlInput> input = std::make_unique<SdlInput>(*stage, timers);
    std::vector<std::string> log;
    bool preventKeys = false;

private:
    // Declared last, so the connections are destroyed first, while the log their listeners write
    // to still exists.
    std::vector<Connection> _connections;
};

using Lines = std::vector<std::string>;

TEST_F(SdlInputTest, MouseIsThePointerInStageCoordinates) {
    // No window size has been set yet, so window units count as stage units one to one.
    feedAll({mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), mouseMotion(30, 40),
             mouseButton(SDL_MOUSEBUTTONUP, 50, 60)});
    // A window twice the stage's size (in window units) maps onto the stage by halves.
    input->setWindowSize(800, 1600);
    feedAll({mouseButton(SDL_MOUSEBUTTONDOWN, 100, 200), mouseButton(SDL_MOUSEBUTTONUP, 100, 200)});
    EXPECT_EQ(log, (Lines{"down 10,20", "move 30,40", "up 50,60", "down 50,100", "up 50,100"}));
}

// Events read in one batch keep the spacing SDL stamped them with, on the runtime's clock;
// unstamped (hand-made) or stale events count as happening now.
TEST_F(SdlInputTest, PointerEventsCarryTheTimeSdlStampedThem) {
    std::vector<std::int64_t> stamps;
    std::vector<Connection> heard;
    for (const auto* type : {&PointerEvents::DOWN, &PointerEvents::MOVE, &PointerEvents::UP})
        heard.push_back(stage->connect(
            *type, [&](Event& e) { stamps.push_back(e.as<PointerEvent>().timeMicros); }));
    // Captured by reference below and never changed, so the whole batch is read at one and the
    // same tick.
    Uint32 ticks = 50'000;
    input->setTicks([&] { return ticks; });
    // The tick counter and the runtime's clock start from different origins, so only an event's
    // age carries over. A stamp of 49 900 read at tick 50 000 is 100 ms old, which gives 5 000 000
    // - 100 000 = 4 900 000 microseconds.
    clock.advanceMicros(5'000'000);
    // Takes the event by value, so the builder's result can be stamped and passed on in one
    // expression.
    auto stamped = [](SDL_Event e, Uint32 at) {
        e.common.timestamp = at;
        return e;
    };
    // Read at tick 50 000, all in one batch.
    feedAll({stamped(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20), 49'900),
             stamped(mouseMotion(11, 20), 49'904), stamped(mouseMotion(12, 20), 49'908),
             mouseMotion(13, 20),                   // hand-made: now
             stamped(mouseMotion(14, 20), 40'000),  // read ten seconds late: now
             stamped(mouseMotion(15, 20), 50'010),  // from the future: now
             stamped(mouseButton(SDL_MOUSEBUTTONUP, 15, 20), 49'990),
             stamped(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), 49'995),
             stamped(finger(SDL_FINGERMOTION, 1, 0.5f, 0.6f), 49'999),
             stamped(finger(SDL_FINGERUP, 1, 0.5f, 0.6f), 50'000)});
    // Ten events give ten stamps, in the order fed. The three odd ones in the middle all fall back
    // to t, and the fingers follow the same rule as the mouse.
    const std::int64_t t = 5'000'000;
    EXPECT_EQ(stamps, (std::vector<std::int64_t>{t - 100'000, t - 96'000, t - 92'000, t, t, t,
                                                 t - 10'000, t - 5'000, t - 1'000, t}));
}

TEST_F(SdlInputTest, IgnoresTouchCopiesOtherButtonsAndBadWindowSizes) {
    input->setWindowSize(0, 600);  // ignored: the mapping stays 1:1
    feedAll({mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
             mouseMotion(6, 6, SDL_TOUCH_MOUSEID),
             mouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
             mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_BUTTON_RIGHT),
             mouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_BUTTON_MIDDLE),
             // a release whose press happened outside the window
             mouseButton(SDL_MOUSEBUTTONUP, 5, 5),
             finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f, SDL_MOUSE_TOUCHID), wheel(1, 5, 5)});
    EXPECT_EQ(log, Lines{});
    // A plain move still arrives, so the ignored presses left no drag behind. It also shows that
    // the bad size was dropped whole: had the height of 600 been taken, 9 would have come out as
    // 12.
    feed(mouseMotion(8, 9));
    EXPECT_EQ(log, Lines{"move 8,9"});
}

TEST_F(SdlInputTest, LeavingTheWindowEndsTheHoverButNotDuringADrag) {
    feedAll({mouseMotion(10, 10), windowEvent(SDL_WINDOWEVENT_LEAVE)});
    EXPECT_EQ(log, (Lines{"move 10,10", "out"}));
    log.clear();
    // While the button is down, leaving the window sends no out, and moves beyond the edge still
    // arrive, even with negative coordinates. A drag can therefore go on outside the window.
    feedAll({windowEvent(SDL_WINDOWEVENT_ENTER), mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10),
             windowEvent(SDL_WINDOWEVENT_LEAVE), mouseMotion(-20, 10)});
    EXPECT_EQ(log, (Lines{"down 10,10", "move -20,10"}));
    // The out held back during the drag follows the release, because the pointer is still outside
    // the window at that moment.
    feed(mouseButton(SDL_MOUSEBUTTONUP, -20, 10));
    EXPECT_EQ(log, (Lines{"down 10,10", "move -20,10", "up -20,10", "out"}));
}

// Each update carries the finger distance divided by the distance at the previous event, placed at
// the midpoint. Going from 100 to 200 apart gives 2 at 200,400, and going back gives 0.5 at
// 150,400. Once the second finger lifts, the first goes on as a plain touch pointer, and the third
// stays unheard to the end.
TEST_F(SdlInputTest, FirstFingerIsATouchPointerAndTwoFingersPinch) {
    feedAll({finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f),   // 100,200
             finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f),  // 100,400
             finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f),     // 200,400: 100 apart
             finger(SDL_FINGERMOTION, 2, 0.75f, 0.5f),  // 300,400: 200 apart
             finger(SDL_FINGERMOTION, 2, 0.5f, 0.5f),   // back to 100 apart
             finger(SDL_FINGERDOWN, 3, 0.9f, 0.9f),     // a third finger changes nothing
             finger(SDL_FINGERMOTION, 3, 0.8f, 0.8f), finger(SDL_FINGERUP, 2, 0.5f, 0.5f),
             finger(SDL_FINGERMOTION, 1, 0.5f, 0.5f), finger(SDL_FINGERUP, 1, 0.5f, 0.5f),
             finger(SDL_FINGERUP, 3, 0.8f, 0.8f)});
    EXPECT_EQ(log,
              (Lines{"down 100,200 touch", "move 100,400 touch", "pinch begin 1 @150,400",
                     "pinch update 2 @200,400", "pinch update 0.5 @150,400", "pinch end 1 @150,400",
                     "move 200,400 touch", "up 200,400 touch", "out"}));
    EXPECT_FALSE(input->pinching());
}

TEST_F(SdlInputTest, PinchScaleIsRelativeToThePreviousEventAndSurvivesTouchingFingers) {
    // Finger 2 moves to 300,400 first: the earlier distance was 0, so the scale stays 1. Finger 1
    // then moves to 100,400, which makes 200 against 100 and so a scale of 2. Finger 1 is also the
    // pointer, so its motion gives a move line before the update, and lifting it ends the pinch
    // before the up.
    feedAll({finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f),
             // the fingers start on one spot: no scale can be taken from zero distance
             finger(SDL_FINGERMOTION, 2, 0.75f, 0.5f), finger(SDL_FINGERMOTION, 1, 0.25f, 0.5f),
             finger(SDL_FINGERUP, 1, 0.25f, 0.5f)});
    EXPECT_EQ(log, (Lines{"down 200,400 touch", "pinch begin 1 @200,400", "pinch update 1 @250,400",
                          "move 100,400 touch", "pinch update 2 @200,400", "pinch end 1 @200,400",
                          "up 100,400 touch", "out"}))
        << "a lifted finger hovers nothing";
}

TEST_F(SdlInputTest, CtrlWheelPinchesAndEndsAfterAPause) {
    // Ctrl is not held yet. The same notch starts a pinch once the modifier state is set below.
    feed(wheel(1, 40, 50));
    EXPECT_EQ(log, Lines{}) << "a wheel without Ctrl does not zoom";
    SDL_SetModState(KMOD_LCTRL);
    // One notch scales by 1.1 and two by 1.1 * 1.1 = 1.21. The second event comes from 45,55, yet
    // the pinch stays at 40,50, where it began.
    feedAll({wheel(1, 40, 50), wheel(2, 45, 55)});
    advanceMs(SdlInput::WHEEL_PINCH_END_MS - 1);
    feed(wheel(-1, 60, 70, SDL_MOUSEWHEEL_FLIPPED));  // flipped: still towards zooming in
    // Nearly two full pauses have now passed since the first notches. The pinch is still open only
    // because the flipped notch in between started the wait afresh.
    advanceMs(SdlInput::WHEEL_PINCH_END_MS - 1);
    EXPECT_TRUE(input->pinching()) << "each notch restarts the pause";
    advanceMs(1);
    EXPECT_FALSE(input->pinching());
    // Nothing was pressed: the pinch comes as a touch held at the pointer, as two fingers would.
    EXPECT_EQ(log, (Lines{"down 40,50 touch", "pinch begin 1 @40,50", "pinch update 1.1 @40,50",
                          "pinch update 1.21 @40,50", "pinch update 1.1 @40,50",
                          "pinch end 1 @40,50", "up 40,50 touch", "out"}));
    log.clear();
    // Ctrl is still held, so this opens a new pinch at its own position. A notch the other way
    // divides by 1.1 rather than subtracting, so one notch in and one out cancel each other.
    feed(wheel(-1, 10, 10));
    EXPECT_EQ(log, (Lines{"down 10,10 touch", "pinch begin 1 @10,10",
                          "pinch update " + fmt(1 / 1.1) + " @10,10"}));
}

TEST_F(SdlInputTest, AWheelPinchHoldsNoTouchOfItsOwnWhileTheButtonIsDownAndEndsAtAPress) {
    SDL_SetModState(KMOD_LCTRL);
    // The pressed mouse button already holds a pointer on the stage, so the pinch adds no touch
    // down or up of its own. The button's own up comes later, after the pinch has ended.
    feedAll({mouseButton(SDL_MOUSEBUTTONDOWN, 20, 30), wheel(-1, 20, 30)});
    advanceMs(SdlInput::WHEEL_PINCH_END_MS);
    feed(mouseButton(SDL_MOUSEBUTTONUP, 20, 30));
    EXPECT_EQ(
        log, (Lines{"down 20,30", "pinch begin 1 @20,30",
                    "pinch update " + fmt(1 / 1.1) + " @20,30", "pinch end 1 @20,30", "up 20,30"}));
    log.clear();
    // A press during a wheel pinch lets the pinch's touch go first.
    feedAll({wheel(1, 40, 50), mouseButton(SDL_MOUSEBUTTONDOWN, 60, 70)});
    EXPECT_FALSE(input->pinching());
    EXPECT_EQ(log, (Lines{"down 40,50 touch", "pinch begin 1 @40,50", "pinch update 1.1 @40,50",
                          "pinch end 1 @40,50", "up 40,50 touch", "out", "down 60,70"}));
}

TEST_F(SdlInputTest, ReleasingCtrlOrTouchingEndsAWheelPinchAtOnce) {
    SDL_SetModState(KMOD_RCTRL);
    feed(wheel(1, 40, 50));
    // Only the modifier state changes here. The pinch ends when the next wheel event finds Ctrl
    // up, and that notch itself scales nothing.
    SDL_SetModState(KMOD_NONE);
    feed(wheel(1, 40, 50));
    EXPECT_EQ(log, (Lines{"down 40,50 touch", "pinch begin 1 @40,50", "pinch update 1.1 @40,50",
                          "pinch end 1 @40,50", "up 40,50 touch", "out"}));
    // Ending the pinch early must also drop its timer, or the timer would come due later with no
    // pinch to end.
    EXPECT_EQ(timers.pendingCount(), 0u);

    log.clear();
    SDL_SetModState(KMOD_LCTRL);
    // The fingers land at 100,200 and 200,200, so their pinch begins at the midpoint 150,200. The
    // last wheel event is ignored although Ctrl is held.
    feedAll({wheel(1, 40, 50), finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f),
             finger(SDL_FINGERDOWN, 2, 0.5f, 0.25f), wheel(1, 40, 50)});
    EXPECT_EQ(log, (Lines{"down 40,50 touch", "pinch begin 1 @40,50", "pinch update 1.1 @40,50",
                          "pinch end 1 @40,50", "up 40,50 touch", "out", "down 100,200 touch",
                          "pinch begin 1 @150,200"}))
        << "the fingers take over; the wheel waits until they lift";
}

TEST_F(SdlInputTest, ReleasedInputCancelsItsWheelTimer) {
    SDL_SetModState(KMOD_LCTRL);
    feed(wheel(1, 40, 50));
    ASSERT_EQ(timers.pendingCount(), 1u);
    // Destroys the input in the middle of a pinch. Its timer has to go with it, since timers
    // outlives it and would still run the callback. No pinch end is sent on the way out.
    input.reset();
    EXPECT_EQ(timers.pendingCount(), 0u);
    advanceMs(SdlInput::WHEEL_PINCH_END_MS);
    EXPECT_EQ(log.size(), 3u) << "the touch, the begin and one update; nothing after";
}

// Letters and arrows pass SDL's own key code through, while Escape and the Android back key share
// one code, as do the two Enter keys.
TEST_F(SdlInputTest, KeysPassTheirCodeAndBackIsThePlatformBackKey) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        int code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, Keys::BACK},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, Keys::BACK},
        {SDL_SCANCODE_A, SDLK_a, 'a'},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, Keys::ENTER},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, Keys::ENTER},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, Keys::BACKSPACE},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, SDLK_LEFT},
    };
    for (const auto& c : cases) {
        log.clear();
        feedAll({keyEvent(SDL_KEYDOWN, c.scancode, c.sym), keyEvent(SDL_KEYUP, c.scancode, c.sym)});
        EXPECT_EQ(log,
                  (Lines{"keyDown " + std::to_string(c.code), "keyUp " + std::to_string(c.code)}))
            << "scancode " << c.scancode;
    }
}

TEST_F(SdlInputTest, KeysCarryTheModifiersHeldWithThem) {
    std::vector<std::string> held;
    auto c = stage->connect(KeyEvents::KEY_DOWN, [&](Event& e) {
        auto& k = e.as<KeyEvent>();
        held.push_back(std::string(k.shift ? "S" : "") + (k.ctrl ? "C" : "") + (k.alt ? "A" : ""));
    });
    // The casts give all three entries the type int, as the combined flags have; a braced list in
    // a range-for needs one common type.
    for (int mod : {int(KMOD_NONE), int(KMOD_LSHIFT), KMOD_RCTRL | KMOD_LALT}) {
        SDL_Event e = keyEvent(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB);
        // The modifiers come from the event itself. SDL's global state, which the wheel pinch
        // reads, stays at none throughout this test.
        e.key.keysym.mod = static_cast<Uint16>(mod);
        feed(e);
    }
    EXPECT_EQ(held, (std::vector<std::string>{"", "S", "CA"}));
}

TEST_F(SdlInputTest, BackLeavesTheAppUnlessPrevented) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode sym;
        bool repeat;
        bool prevent;
        SdlInput::Action expected;
        size_t keyDowns;
    };
    // A first press of either back key is passed on and then quits, unless a listener prevents it.
    // A repeat of Escape is neither passed on nor allowed to quit, so holding the key down cannot
    // close the app a moment after a listener has handled the press.
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, false, SdlInput::Action::Quit, 1},
        {SDL_SCANCODE_AC_BACK, SDLK_AC_BACK, false, false, SdlInput::Action::Quit, 1},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, true, SdlInput::Action::None, 1},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, true, false, SdlInput::Action::None, 0},
        {SDL_SCANCODE_A, SDLK_a, false, false, SdlInput::Action::None, 1},
    };
    for (const auto& c : cases) {
        log.clear();
        preventKeys = c.prevent;
        EXPECT_EQ(feed(keyEvent(SDL_KEYDOWN, c.scancode, c.sym, c.repeat)), c.expected)
            << "scancode " << c.scancode << " repeat " << c.repeat << " prevent " << c.prevent;
        EXPECT_EQ(log.size(), c.keyDowns);
    }
    // These two quit by themselves, with no key event and so no listener that could prevent it.
    EXPECT_EQ(feed(plain(SDL_QUIT)), SdlInput::Action::Quit);
    EXPECT_EQ(feed(plain(SDL_APP_TERMINATING)), SdlInput::Action::Quit);
}

TEST_F(SdlInputTest, FocusMinimiseAndBackgroundDeactivate) {
    // Unlike the case tables above, the steps build on one another: each starts in the state the
    // one before it left.
    struct Step {
        SDL_Event event;
        Lines expected;
    };
    // Lost focus, a minimised or hidden window and the background each make the stage inactive,
    // and each needs its own opposite event. Regaining focus does not undo minimising, and a
    // restored window does not undo the background. The stage hears about changes only, so the
    // first step logs nothing.
    const Step steps[] = {
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {}},  // already active
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {"deactivate"}},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {"activate"}},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), {"deactivate"}},
        {windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), {}},  // still minimised
        {windowEvent(SDL_WINDOWEVENT_RESTORED), {"activate"}},
        {plain(SDL_APP_WILLENTERBACKGROUND), {"deactivate"}},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), {}},
        {plain(SDL_APP_DIDENTERFOREGROUND), {"activate"}},
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), {"deactivate"}},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), {"activate"}},
    };
    // Only names the failing row in the message, since several rows feed the same event.
    int i = 0;
    for (const auto& s : steps) {
        log.clear();
        EXPECT_EQ(feed(s.event), SdlInput::Action::None);
        EXPECT_EQ(log, s.expected) << "step " << i;
        ++i;
    }
    EXPECT_TRUE(stage->active());
}

}  // namespace
