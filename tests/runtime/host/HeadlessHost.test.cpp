/*
 * Drives the runtime without a window, on a clock that moves when a test calls advance, so the
 * times can be compared exactly. Listeners on the stage and timers record what happened and when.
 * Frames fall on a 60 Hz grid counted from the clock's start, and run only while something wants
 * them, such as an enter-frame listener.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/host/HeadlessHost.h"

using namespace rt;

namespace {

TEST(HeadlessHost, FramesRunAtSixtyHertzWhileWanted) {
    HeadlessHost host;
    std::vector<std::int64_t> frames;
    auto c = host.stage().connect(StageEvents::ENTER_FRAME, [&](Event&) {
        frames.push_back(host.clock().monotonicMicros());
    });
    host.advance(500);
    // 500 ms at 60 frames a second is 30 frames. The first is due at 1000000 / 60 = 16666.67,
    // rounded to 16667 microseconds; the last falls exactly on the end, which is included.
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(frames.front(), 16667);
    EXPECT_EQ(frames.back(), 500000);
}

TEST(HeadlessHost, IdleTimeRunsNoFrames) {
    HeadlessHost host;
    int fired = 0;
    host.runtime().timers().setTimeout(3'600'000, [&] { ++fired; });
    host.advance(3'600'000);
    EXPECT_EQ(fired, 1);
    // An hour passes and the timer fires, yet a waiting timer alone asks for no frame.
    EXPECT_EQ(host.framesRun(), 0u);
}

TEST(HeadlessHost, FrameAtTheSameMomentAsATimerRunsAfterIt) {
    HeadlessHost host;
    std::vector<std::string> log;
    auto c = host.stage().connect(StageEvents::ENTER_FRAME, [&](Event&) {
        // The third frame is due at 3 / 60 s = 50 ms, the same moment as the timer. Other frames
        // are ignored.
        if (host.clock().monotonicMicros() == 50000) log.push_back("frame");
    });
    host.runtime().timers().setTimeout(50, [&] { log.push_back("timer"); });
    host.advance(60);
    EXPECT_EQ(log, (std::vector<std::string>{"timer", "frame"}));
}

TEST(HeadlessHost, FramesResumeOnTheGridAfterIdleTime) {
    HeadlessHost host;
    host.advance(1000);
    std::vector<std::int64_t> frames;
    // Declared outside the timer's callback, or the connection would end as soon as the callback
    // returned.
    rt::Connection c;
    host.runtime().timers().setTimeout(10, [&] {
        c = host.stage().connect(StageEvents::ENTER_FRAME,
                                 [&](Event&) { frames.push_back(host.clock().monotonicMicros()); });
    });
    host.advance(40);
    ASSERT_FALSE(frames.empty());
    // 1010 ms is between frames 60 (1000 ms) and 61 (1016.667 ms).
    EXPECT_EQ(frames.front(), 1016667);
}

TEST(HeadlessHost, ActivateAndDeactivateNotices) {
    HeadlessHost host;
    std::vector<std::string> log;
    host.stage().addEventListener(StageEvents::DEACTIVATE, [&](Event&) { log.push_back("off"); });
    host.stage().addEventListener(StageEvents::ACTIVATE, [&](Event&) { log.push_back("on"); });
    host.deactivate();
    // Repeated while already inactive, so it must not send a second notice.
    host.deactivate();
    host.activate();
    EXPECT_EQ(log, (std::vector<std::string>{"off", "on"}));
}

TEST(HeadlessHost, PinchEventsCarryPhaseAndRelativeScale) {
    HeadlessHost host;
    std::vector<std::pair<GesturePhase, double>> log;
    host.stage().addEventListener(GestureEvents::ZOOM, [&](Event& e) {
        auto& p = e.as<PinchEvent>();
        log.push_back({p.phase, p.scaleX});
    });
    host.pinchBegin(100, 100);
    host.pinchUpdate(0.9);
    host.pinchEnd();
    // Begin, update and end give one event each, so the indexes below match the calls.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, GesturePhase::Begin);
    EXPECT_EQ(log[1].first, GesturePhase::Update);
    EXPECT_DOUBLE_EQ(log[1].second, 0.9);
    EXPECT_EQ(log[2].first, GesturePhase::End);
}

TEST(HeadlessHost, ResizeNotifiesTheStage) {
    HeadlessHost host(375, 667);
    int resized = 0;
    host.stage().addEventListener(StageEvents::RESIZE, [&](Event&) { ++resized; });
    host.resize(414, 896);
    EXPECT_EQ(resized, 1);
    EXPECT_EQ(host.stage().stageWidth(), 414);
}

}  // namespace
