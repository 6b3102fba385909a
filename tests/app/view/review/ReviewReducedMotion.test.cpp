// Letting a worry go with less motion: the crumple's finish and the flick's flight jump to their
// end poses within one frame, the message stays long enough to read, and the store and tracking
// end up as with motion; the period's clock keeps its seconds.

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runtime/tween/MotionPreference.h"
#include "src/view/review/ReviewStateItemFlickDone.h"
#include "src/view/review/ReviewStateItemFlickDrag.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "tests/app/view/review/ReviewScenario.h"

namespace frettle::reviewtest {
namespace {

struct ReviewReducedMotion : ReviewScenario {
    ReviewReducedMotion() : ReviewScenario(750, 1334) {}

    struct LettingGo {
        std::vector<std::string> heard;  // type and what, in order
        std::vector<std::string> history, open;
        int scrunchFrames = 0, flightFrames = 0, nextInFrames = 0;
    };

    void TearDown() override {
        ReviewScenario::TearDown();
        rt::MotionPreference::reset();
    }
    // A new app on an empty data folder, with the desktop asking for less motion or not.
    void freshStart(bool reduced) {
        startOverEmpty();
        setLocalTime(14, 37);
        rt::MotionPreference::setDesktopReduced(reduced);
    }
    std::vector<std::string> storedTexts(const std::string& key) {
        std::vector<std::string> out;
        auto value = stored(key);
        if (!value || !std::holds_alternative<std::string>(*value)) return out;
        auto list = nlohmann::json::parse(std::get<std::string>(*value));
        for (const auto& w : list.value("worries", nlohmann::json::array()))
            out.push_back(w.value("text", "") + " " + w.value("status", ""));
        return out;
    }

    // Three worries; the first pinched half way and let go (the crumple finishes by itself),
    // then thrown hard upwards.
    LettingGo letGo(bool reduced) {
        LettingGo run;
        freshStart(reduced);
        boot();
        addWorry("First", 3);
        addWorry("Second", 2);
        addWorry("Third", 1);
        openReview();

        rt::Point at = onPage();
        pinchAt(at, 0.8);
        liftPinch(at);
        run.scrunchFrames =
            framesUntil([&] { return stateName() == ReviewStateItemScrunched::NAME; });
        host.advance(600);

        const double top = review().stateItemFlickDrag()->screenLims().top();
        drag(onPage(), 0, -60 * 8, 8, 0);
        run.flightFrames =
            framesUntil([&] { return stateName() == ReviewStateItemFlickDone::NAME; });
        EXPECT_LT(page(0)->y(), top) << "the ball is off the screen";
        EXPECT_TRUE(part("flickedFeedback")->visible());
        // The message is there to be read for its time, motion or not.
        host.advance(1500);
        EXPECT_EQ(stateName(), ReviewStateItemFlickDone::NAME);
        run.nextInFrames = framesUntil([&] { return stateName() == ReviewStateItemOpen::NAME; });

        host.advance(1000);
        for (const auto& h : heard) run.heard.push_back(h.type + " " + h.what);
        run.history = storedTexts(Settings::HISTORY);
        run.open = storedTexts(Settings::WORRIES);
        return run;
    }
};

TEST_F(ReviewReducedMotion, TheCrumpleAndTheFlightJumpAndTheStoreIsTheSame) {
    const LettingGo moving = letGo(false);
    const LettingGo calm = letGo(true);
    EXPECT_GT(moving.scrunchFrames, 3);
    EXPECT_GT(moving.flightFrames, 3);
    EXPECT_EQ(calm.scrunchFrames, 1) << "the crumple finished within one frame";
    EXPECT_EQ(calm.flightFrames, 1) << "the ball flew off within one frame";
    EXPECT_LE(calm.nextInFrames, moving.nextInFrames);
    EXPECT_EQ(calm.heard, moving.heard) << "the same sounds, tracking and requests, in order";
    EXPECT_EQ(calm.history, moving.history);
    EXPECT_EQ(calm.history, std::vector<std::string>{"First Scrunched"});
    EXPECT_EQ(calm.open, moving.open);
    EXPECT_EQ(calm.open.size(), 2u);
}

TEST_F(ReviewReducedMotion, ThePeriodsClockKeepsItsSeconds) {
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced" : "full motion");
        freshStart(reduced);
        boot();
        addWorry("Only this one");
        openReview();
        int before = frettle().frettleSignalData().frettleRemaining;
        ASSERT_GT(before, 10);
        for (int s = 1; s <= 5; ++s) {
            host.advance(1000);
            EXPECT_EQ(frettle().frettleSignalData().frettleRemaining, before - s)
                << "one second a second";
        }
    }
}

}  // namespace
}  // namespace frettle::reviewtest
