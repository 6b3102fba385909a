// A worry written down with less motion: the sheet's unfolding and its folding up jump to their
// end poses within one frame, and everything the app does along the road happens as with motion.

#include <string>
#include <vector>

#include "runtime/tween/MotionPreference.h"
#include "src/view/home/HomeView.h"
#include "tests/app/view/addworry/AddWorryScenario.h"

namespace frettle::addworrytest {
namespace {

struct AddWorryReducedMotion : AddWorryScenario {
    struct Road {
        std::vector<std::string> heard;  // type and what, in order
        std::vector<std::string> stored;
        int unfoldFrames = 0;
        int foldFrames = 0;
    };

    void SetUp() override {
        AddWorryScenario::SetUp();
        standInHome = false;
    }
    void TearDown() override {
        AddWorryScenario::TearDown();
        rt::MotionPreference::reset();
    }
    HomeView& home() {
        auto* view = dynamic_cast<HomeView*>(nav().currentView().get());
        if (!view) throw std::logic_error("the home screen is not showing");
        return *view;
    }

    // From a fresh data folder through the real home screen to the worry stored and home again.
    Road writeDown(bool reduced) {
        Road road;
        startOverEmpty();
        setLocalTime(14, 37);
        rt::MotionPreference::setDesktopReduced(reduced);

        boot();
        hearRequests({AppEvent::NAV_ADD_WORRY});
        send(AppEvent::NAV_HOME);
        host.advance(3000);
        EXPECT_EQ(current(), "HomeView");
        auto& p = paper();

        tapOn(*home().addButton());
        road.unfoldFrames = framesUntil([&] {
            return p.anim()->currentFrame() == PaperAnimationController::EXPANDED_FRAME &&
                   count(AppEvent::NAV_ADD_WORRY) == 1;
        });
        host.advance(3000);
        EXPECT_EQ(current(), "AddWorryView");
        type("The roof tiles after the storm");
        pressOk();
        road.foldFrames = framesUntil([&] {
            return p.anim()->currentFrame() == PaperAnimationController::CLOSED_FRAME &&
                   p.icon() == PaperAnimationController::ICON_TICK && p.sticker()->alpha() == 1 &&
                   p.contentHolder()->numChildren() == 0;
        });
        host.advance(2000);
        EXPECT_TRUE(screen().addWorryCompleteShowing());
        tapOn(*screen().completeButton());
        host.advance(3000);
        EXPECT_EQ(current(), "HomeView");

        for (const auto& h : heard) road.heard.push_back(h.type + " " + h.what);
        for (const auto& w : storedWorries()) road.stored.push_back(w->text());
        return road;
    }
};

TEST_F(AddWorryReducedMotion, TheSheetJumpsToItsPosesAndTheRoadIsTheSame) {
    const Road moving = writeDown(false);
    const Road calm = writeDown(true);
    EXPECT_GT(moving.unfoldFrames, 10);
    EXPECT_GT(moving.foldFrames, 10);
    EXPECT_EQ(calm.unfoldFrames, 1) << "unfolded within one frame";
    EXPECT_EQ(calm.foldFrames, 1) << "folded up with its tick within one frame";
    EXPECT_EQ(calm.heard, moving.heard) << "the same sounds, tracking and requests, in order";
    EXPECT_EQ(calm.stored, moving.stored);
    EXPECT_EQ(calm.stored, std::vector<std::string>{"The roof tiles after the storm"});
}

}  // namespace
}  // namespace frettle::addworrytest
