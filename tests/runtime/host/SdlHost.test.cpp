/*
 * Covers window size parsing, failures to open, and the real frame loop of the SDL host. The loop
 * tests run on SDL's dummy driver and again on a real display, if there is one. Each opens a host,
 * installs callbacks that act at given frame numbers, and then calls run, which blocks until a
 * quit, a frame limit or the back key ends it. Results are read afterwards from the host's
 * counters, the stage and the window's pixels.
 */
#include "runtime/host/SdlHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"

using namespace rt;

namespace {

TEST(WindowSizeParse, AcceptsWholeSidesInRange) {
    struct Case {
        const char* text;
        WindowSize size;
    };
    // Both limits are included, x may be in either case, and leading zeros are read as decimal:
    // 0400 gives 400, not the octal 256.
    const Case cases[] = {
        {"375x667", {375, 667}},
        {"750X1334", {750, 1334}},
        {"120x120", {WindowSize::MIN_SIDE, WindowSize::MIN_SIDE}},
        {"8192x8192", {WindowSize::MAX_SIDE, WindowSize::MAX_SIDE}},
        {"0400x0300", {400, 300}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto parsed = WindowSize::parse(c.text, &error);
        ASSERT_TRUE(parsed.has_value()) << c.text << ": " << error;
        EXPECT_EQ(*parsed, c.size) << c.text;
    }
}

TEST(WindowSizeParse, RejectsEverythingElseWithTheInputInTheMessage) {
    // 119 and 8193 lie one step outside the limits, and 99999999999 is too large for a 32-bit int.
    // Signs and spaces are refused as well, though the usual C number functions would skip or
    // accept them.
    for (const char* text :
         {"", "375", "x667", "375x", "375x667x1", "-375x667", "+375x667", " 375x667", "375 x667",
          "375x667 ", "3.5x667", "119x667", "375x8193", "0x0", "99999999999x1", "375*667", "axb"}) {
        std::string error;
        EXPECT_FALSE(WindowSize::parse(text, &error).has_value()) << "'" << text << "'";
        EXPECT_NE(error.find("'" + std::string(text) + "'"), std::string::npos) << error;
    }
}

// SDL reads its driver choice from a hint; the override beats SDL_VIDEODRIVER in the environment.
class VideoDriverScope {
public:
    // A null driver sets no hint and so leaves the choice to SDL.
    explicit VideoDriverScope(const char* driver) {
        if (driver) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver, SDL_HINT_OVERRIDE);
    }
    ~VideoDriverScope() { SDL_ResetHint(SDL_HINT_VIDEODRIVER); }
};

TEST(SdlHostNoDisplay, FailsWithAReasonAndLeavesSdlAsItWas) {
    // A driver name that SDL doesn't know makes video start-up fail on any machine, with or
    // without a display.
    VideoDriverScope scope("frettle-no-such-driver");
    std::string why;
    EXPECT_FALSE(SdlHost::displayAvailable(&why));
    EXPECT_NE(why.find("SDL"), std::string::npos) << why;
    why.clear();
    EXPECT_EQ(SdlHost::open({}, &why), nullptr);
    EXPECT_FALSE(why.empty());
    // A failed open must undo its own start-up, or later tests would begin with video already
    // running.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(SdlHostNoDisplay, RefusesASizeOutOfRange) {
    // Uses a driver that works, so that the size is the one thing left to fail.
    VideoDriverScope scope("dummy");
    SdlHostOptions options;
    // One below the limit, 119. Options can be filled in without going through parse, so open has
    // to check the range itself.
    options.size = {WindowSize::MIN_SIDE - 1, 600};
    std::string why;
    EXPECT_EQ(SdlHost::open(options, &why), nullptr);
    EXPECT_NE(why.find("out of range"), std::string::npos) << why;
}

// The same loop on SDL's dummy driver (always there, no pixels leave the process) and on the
// real display when there is one.
class SdlHostLoop : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        bool dummy = std::string(GetParam()) == "dummy";
        // Must come before any call that starts SDL's video, since the hint is read at that point.
        _scope = std::make_unique<VideoDriverScope>(dummy ? "dummy" : nullptr);
        if (!dummy) {
            const char* display = std::getenv("DISPLAY");
            const char* wayland = std::getenv("WAYLAND_DISPLAY");
            // A variable that is set but empty counts as missing. Without X11 or Wayland the test
            // is skipped before SDL is asked, and a skip in SetUp keeps the test body from
            // running.
            if (!(display && *display) && !(wayland && *wayland)) GTEST_SKIP() << "no display";
            std::string why;
            if (!SdlHost::displayAvailable(&why)) GTEST_SKIP() << why;
        }
    }
    void TearDown() override {
        // The host goes first, so the window closes while the driver hint it was opened with is
        // still in place.
        host.reset();
        _scope.reset();
    }

    // Returns a flag because gtest's ASSERT macros need a void function; callers wrap it in
    // ASSERT_TRUE so that they stop before touching a null host.
    [[nodiscard]] bool open(SdlHostOptions options = {}) {
        std::string why;
        host = SdlHost::open(options, &why);
        EXPECT_TRUE(host) << why;
        return host != nullptr;
    }
    // Runs frames, calling `atFrame` with each frame's number (from 1) before the frame draws.
    void onFrames(std::function<void(std::uint64_t)> atFrame) {
        host->runtime().addFrameHook([this, atFrame = std::move(atFrame)](double) {
            atFrame(host->runtime().frameCount());
            // Returning true keeps the hook installed and frames coming, even if nothing on the
            // stage changes. A test using it must therefore end the run itself.
            return true;
        });
    }
    static void push(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    // Takes window pixels, not stage units, so callers multiply by the content scale. The result
    // is 0xRRGGBB, comparable with stage and fill colours. The surface belongs to SDL and must not
    // be freed here.
    Uint32 windowPixel(int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(host->window());
        Uint8 r, g, b;
        // Rows are pitch bytes apart, which can be more than width times pixel size.
        auto* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
        // Zeroed first because a format with fewer than four bytes per pixel fills just part of
        // it.
        Uint32 pixel = 0;
        std::memcpy(&pixel, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
        SDL_GetRGB(pixel, s->format, &r, &g, &b);
        return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
    }

    std::unique_ptr<SdlHost> host;

private:
    std::unique_ptr<VideoDriverScope> _scope;
};

TEST_P(SdlHostLoop, RunsFramesUntilQuitAndClosesTheWindow) {
    ASSERT_TRUE(open());
    // Kept as a number, since the window pointer is useless once the host is gone; looking the id
    // up later shows that the window was destroyed.
    Uint32 windowId = SDL_GetWindowID(host->window());
    EXPECT_EQ(host->stage().stageWidth(), 375);
    EXPECT_EQ(host->stage().stageHeight(), 667);
    EXPECT_GT(host->stage().contentScale(), 0.0);
    onFrames([](std::uint64_t frame) {
        // The quit is queued from inside frame 3, which still completes, hence the count of 3.
        if (frame == 3) push(SDL_QUIT);
    });
    host->run();
    EXPECT_EQ(host->stats().frames, 3u);
    // The first frame drew everything, and the window shows the paper background.
    EXPECT_GE(host->stats().presents, 1u);
    // The target is measured in pixels: the stage width times the content scale, cut to a whole
    // number.
    EXPECT_EQ(host->target().width(), static_cast<int>(375 * host->stage().contentScale()));
    EXPECT_EQ(windowPixel(0, 0), host->stage().backgroundColor());
    EXPECT_EQ(windowPixel(host->target().width() - 1, host->target().height() - 1),
              host->stage().backgroundColor());
    host.reset();
    EXPECT_EQ(SDL_GetWindowFromID(windowId), nullptr);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST_P(SdlHostLoop, PresentsOnlyWhatChanged) {
    ASSERT_TRUE(open());
    auto box = Shape::create("box");
    box->graphics().beginFill(0x0072CE);
    box->graphics().drawRect(0, 0, 10, 10);
    box->setPosition(20, 30);
    host->stage().addChild(box);
    Rect afterMove;
    onFrames([&](std::uint64_t frame) {
        if (frame == 2) box->setPosition(100, 200);
        if (frame == 3) {
            // The hook runs before frame 3 draws, so this is still what frame 2 presented after
            // the move.
            afterMove = host->stats().lastPresent;
            push(SDL_QUIT);
        }
    });
    host->run();
    double s = host->stage().contentScale();
    EXPECT_FALSE(afterMove.isEmpty());
    // One rectangle around both places spans 90 by 180 stage units, about 6% of 375 by 667, so a
    // quarter leaves ample margin on any scale.
    EXPECT_LT(afterMove.width * afterMove.height,
              host->target().width() * host->target().height() / 4.0)
        << "a moved box does not repaint the window";
    // Both points are box centres: 100 + 5 and 200 + 5 for the new place, 20 + 5 and 30 + 5 for
    // the old one.
    EXPECT_TRUE(afterMove.contains(105 * s, 205 * s));
    EXPECT_TRUE(afterMove.contains(25 * s, 35 * s)) << "the old place is repainted too";
    EXPECT_EQ(windowPixel(static_cast<int>(105 * s), static_cast<int>(205 * s)), 0x0072CEu);
    EXPECT_EQ(windowPixel(static_cast<int>(25 * s), static_cast<int>(35 * s)),
              host->stage().backgroundColor());
}

TEST_P(SdlHostLoop, AnIdleAppRunsNoFramesAndWakesForTimers) {
    ASSERT_TRUE(open());
    int fired = 0;
    // No frame hook is installed here, as it would keep frames running; the timer has to wake the
    // sleeping loop and end it.
    host->runtime().timers().setTimeout(30, [&] {
        ++fired;
        host->quit();
    });
    host->run();
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(host->stats().frames, 1u) << "only the first frame had anything to draw";
    EXPECT_GE(host->stats().sleeps, 1u);
}

TEST_P(SdlHostLoop, WorkAfterTheFirstPresentRunsOnceBeforeTheNextFrame) {
    ASSERT_TRUE(open());
    std::vector<std::string> order;
    host->afterFirstPresent([&] {
        // The count becomes part of the entry, so "after present 1" proves that the callback ran
        // after one present and before a second.
        order.push_back("after present " + std::to_string(host->stats().presents));
        EXPECT_GE(host->stats().firstPresentMicros, 0);
        // Asked for once the window shows: it runs on the next pass, still before a frame.
        host->afterFirstPresent([&] { order.push_back("asked for later"); });
    });
    // Stays at -1 until the window has shown something for the first time.
    EXPECT_EQ(host->stats().firstPresentMicros, -1);
    onFrames([&](std::uint64_t frame) {
        order.push_back("frame " + std::to_string(frame));
        if (frame == 3) push(SDL_QUIT);
    });
    host->run();
    EXPECT_EQ(order, (std::vector<std::string>{"frame 1", "after present 1", "asked for later",
                                               "frame 2", "frame 3"}));
}

TEST_P(SdlHostLoop, FrameLimitEndsTheRunEvenWhenIdle) {
    SdlHostOptions options;
    // With no hook and nothing to redraw, the loop would otherwise go idle after the first frame;
    // the limit makes it run all 5.
    options.frameLimit = 5;
    ASSERT_TRUE(open(options));
    host->run();
    EXPECT_EQ(host->stats().frames, 5u);
}

TEST_P(SdlHostLoop, BackKeyLeavesUnlessTheAppTakesIt) {
    ASSERT_TRUE(open());
    bool prevent = true;
    auto onKey = host->stage().connect(KeyEvents::KEY_DOWN, [&](Event& e) {
        if (prevent) e.preventDefault();
    });
    auto pressBack = [] {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
        e.key.keysym.sym = SDLK_AC_BACK;
        SDL_PushEvent(&e);
    };
    onFrames([&](std::uint64_t frame) {
        if (frame == 2) pressBack();  // taken by the app: the run goes on
        if (frame == 4) {
            prevent = false;
            pressBack();  // the platform's default: leave
        }
        // A backstop: if the back key failed to end the run, this would stop it at frame 10 and
        // the count below would fail instead of the test hanging.
        if (frame == 10) push(SDL_QUIT);
    });
    host->run();
    // The press in frame 4 ends the run with that frame, while the one in frame 2 was held back by
    // preventDefault.
    EXPECT_EQ(host->stats().frames, 4u);
}

TEST_P(SdlHostLoop, ResizeFollowsTheWindowAndRedrawsAll) {
    ASSERT_TRUE(open());
    int resizes = 0;
    auto onResize = host->stage().connect(StageEvents::RESIZE, [&](Event&) { ++resizes; });
    Rect afterResize;
    onFrames([&](std::uint64_t frame) {
        // The change arrives as an event after frame 2, so frame 3 is the first to draw at the new
        // size and frame 4 can read what it presented.
        if (frame == 2) SDL_SetWindowSize(host->window(), 400, 700);
        // Frame 3 drew the resized stage; its hook ran before the drawing.
        if (frame == 4) {
            afterResize = host->stats().lastPresent;
            push(SDL_QUIT);
        }
    });
    host->run();
    double s = host->stage().contentScale();
    EXPECT_EQ(resizes, 1);
    EXPECT_EQ(host->stage().stageWidth(), 400);
    EXPECT_EQ(host->stage().stageHeight(), 700);
    EXPECT_EQ(host->target().width(), static_cast<int>(400 * s));
    EXPECT_EQ(host->target().height(), static_cast<int>(700 * s));
    // The whole target in pixels: after a resize nothing of the old picture may be kept.
    EXPECT_EQ(afterResize, (Rect{0, 0, 400 * s, 700 * s}));
    EXPECT_EQ(windowPixel(host->target().width() - 1, host->target().height() - 1),
              host->stage().backgroundColor());
}

TEST_P(SdlHostLoop, EventHandlersSeeEventsFirstAndMayBeRemovedMeanwhile) {
    ASSERT_TRUE(open());
    // Reserves a type number of its own, so no event from SDL itself can be mistaken for it.
    Uint32 custom = SDL_RegisterEvents(1);
    int firstCalls = 0, keyDowns = 0;
    std::vector<Uint32> secondSaw;
    // Declared early because the first handler captures it by reference before the second handler
    // has an id.
    std::uint64_t second = 0;
    auto onKey = host->stage().connect(KeyEvents::KEY_DOWN, [&](Event&) { ++keyDowns; });
    host->addEventHandler([&](const SDL_Event& e) {
        // False passes the event on to the next handler and then to the stage; true ends its
        // journey.
        if (e.type != custom) return false;
        ++firstCalls;
        host->removeEventHandler(second);  // not called for this event any more
        return false;
    });
    second = host->addEventHandler([&](const SDL_Event& e) {
        secondSaw.push_back(e.type);
        return e.type == SDL_KEYDOWN;  // consumed: the stage never hears it
    });
    onFrames([&](std::uint64_t frame) {
        if (frame == 2) {
            SDL_Event e{};
            e.type = SDL_KEYDOWN;
            e.key.keysym.scancode = SDL_SCANCODE_A;
            e.key.keysym.sym = SDLK_a;
            SDL_PushEvent(&e);
        }
        if (frame == 3) push(custom);
        if (frame == 4) push(SDL_QUIT);
    });
    host->run();
    EXPECT_EQ(host->stats().frames, 4u);
    // The stage listener stays silent because the second handler consumed the key press of frame
    // 2.
    EXPECT_EQ(keyDowns, 0);
    EXPECT_EQ(firstCalls, 1);
    EXPECT_NE(std::find(secondSaw.begin(), secondSaw.end(), Uint32(SDL_KEYDOWN)), secondSaw.end());
    EXPECT_EQ(std::find(secondSaw.begin(), secondSaw.end(), custom), secondSaw.end());
    // The quit comes a frame after the removal, so this shows that the handler stays removed for
    // later events too.
    EXPECT_EQ(std::find(secondSaw.begin(), secondSaw.end(), Uint32(SDL_QUIT)), secondSaw.end());
}

// "display" is a label, not a driver name: SetUp treats a value other than "dummy" as leaving the
// choice to SDL.
INSTANTIATE_TEST_SUITE_P(Drivers, SdlHostLoop, ::testing::Values("dummy", "display"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
