// Designer clips that play their own frames, with and without reduced motion: a decorative one
// shows its end pose at once (its first pose when it loops, costing no frames), an essential one
// plays on; the preference changing while they play.

#include <gtest/gtest.h>

#include <string>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/Clip.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/tween/MotionPreference.h"
#include "tests/support/AssetFixture.h"

using namespace rt;

namespace {

constexpr double ONE_FRAME_MS = 1000.0 / 60;

// A dot keyed from x 0 on frame 1 to x 110 on frame 12, so a pose reads as x = 10 * (frame - 1).
std::string clipSymbol(const std::string& name, const std::string& fields) {
    return "\"" + name + "\": { \"frames\": 12, " + fields +
           R"("children": [ { "name": "dot", "shape": { "rect": [0, 0, 10, 10], "fill": "#0072CE" },
             "keys": [ { "frame": 1, "x": 0, "ease": "linear" }, { "frame": 12, "x": 110 } ] } ] })";
}

struct ClipMotion : ::testing::Test {
    AssetDir dir;
    HeadlessHost host;
    std::unique_ptr<SymbolLibrary> library;

    void SetUp() override {
        dir.symbols(clipSymbol("Settles", R"("labels": { "rest": 8 }, "stops": ["rest", 12], )") +
                    "," + clipSymbol("Loops", "") + "," +
                    clipSymbol("Beacon", R"("motion": "essential", )"));
        library = std::make_unique<SymbolLibrary>(dir.path());
    }
    void TearDown() override { MotionPreference::reset(); }

    ClipPtr onStage(const std::string& symbol) {
        auto clip = library->createClip(symbol);
        host.stage().addChild(clip);
        return clip;
    }
    static double dotX(const Clip& clip) { return clip.part("dot")->x(); }
};

TEST_F(ClipMotion, EachClipReachesItsPoseInTheFrameItWouldFirstMove) {
    struct Case {
        const char* symbol;
        bool reduced;
        int playFrom;
        int frameAfterOne;  // the frame shown after one stage frame
        bool playing;       // still playing then
    };
    const Case cases[] = {
        {"Settles", false, 1, 2, true},
        {"Settles", true, 1, 8, false},   // on to the stop at "rest"
        {"Settles", true, 9, 12, false},  // past it, on to the next stop
        {"Loops", false, 3, 4, true},
        {"Loops", true, 3, 3, true},  // holds the pose it was played from
        {"Beacon", false, 1, 2, true},
        {"Beacon", true, 1, 2, true},  // essential: frame by frame
    };
    for (const auto& c : cases) {
        MotionPreference::setUserReduced(c.reduced);
        auto clip = onStage(c.symbol);
        clip->gotoAndPlay(c.playFrom);
        host.advance(ONE_FRAME_MS);
        const std::string what = std::string(c.symbol) + (c.reduced ? ", reduced" : "") +
                                 ", from " + std::to_string(c.playFrom);
        EXPECT_EQ(clip->currentFrame(), c.frameAfterOne) << what;
        EXPECT_DOUBLE_EQ(dotX(*clip), 10.0 * (c.frameAfterOne - 1)) << what;
        EXPECT_EQ(clip->isPlaying(), c.playing) << what;
        clip->removeFromParent();
    }
}

TEST_F(ClipMotion, TheJumpRunsTheFrameScriptsOnTheWayInOrder) {
    MotionPreference::setUserReduced(true);
    auto clip = onStage("Settles");
    std::vector<int> ran;
    for (int frame : {3, 5, 10})
        clip->addFrameScript(frame, [&ran, frame](Clip&) { ran.push_back(frame); });
    clip->gotoAndPlay(1);
    host.advance(ONE_FRAME_MS);
    EXPECT_EQ(ran, (std::vector<int>{3, 5}));
    EXPECT_EQ(clip->currentFrame(), 8);
}

TEST_F(ClipMotion, AHeldLoopCostsNoFramesAndPlaysOnWhenMotionComesBack) {
    auto clip = onStage("Loops");
    clip->gotoAndPlay(1);
    host.advance(4 * ONE_FRAME_MS);
    ASSERT_EQ(clip->currentFrame(), 5);
    // Reduced while it plays: back to the pose it began on, and still.
    MotionPreference::setUserReduced(true);
    host.advance(ONE_FRAME_MS);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_TRUE(clip->heldStill());
    const auto before = host.framesRun();
    host.advance(1000);
    EXPECT_EQ(host.framesRun(), before) << "an idle stage runs no frames for a held loop";
    EXPECT_EQ(clip->currentFrame(), 1);
    MotionPreference::setUserReduced(false);
    host.advance(2 * ONE_FRAME_MS);
    EXPECT_FALSE(clip->heldStill());
    EXPECT_EQ(clip->currentFrame(), 3);
    clip->stop();
    EXPECT_FALSE(clip->isPlaying());
}

}  // namespace
