/*
 * Checks that a tween takes over a clip's place in its parent and plays it to either end in a
 * fixed time. The fixture builds a fresh clip and tween per test, and time moves through
 * host.advance, so each run can be inspected halfway.
 */
#include <gtest/gtest.h>

#include "runtime/display/Clip.h"
#include "runtime/host/HeadlessHost.h"
#include "src/toolkit/ui/timeline/TimelineTween.h"

using namespace frettle;

namespace {

struct Switch : ::testing::Test {
    rt::HeadlessHost host;
    rt::ClipPtr clip = rt::Clip::create(20, "switch");
    std::shared_ptr<TimelineTween> tween;
    // The sibling "before" puts the clip at index 1 and frame 7 is not the first, so a tween
    // appended elsewhere or left on the old frame would show.
    void SetUp() override {
        auto parent = rt::DisplayContainer::create();
        host.stage().addChild(parent);
        parent->addChild(rt::DisplayContainer::create("before"));
        clip->setPosition(30, 40);
        parent->addChild(clip);
        clip->gotoAndStop(7);
        tween = TimelineTween::create(clip);
    }
};

TEST_F(Switch, WrapsInPlaceAndShowsTheFirstFrame) {
    EXPECT_EQ(clip->parent(), tween.get());
    EXPECT_EQ(tween->parent()->getChildIndex(tween.get()), 1);
    EXPECT_DOUBLE_EQ(tween->x(), 30);
    EXPECT_DOUBLE_EQ(clip->x(), 0);
    EXPECT_EQ(tween->frame(), 1);
    EXPECT_EQ(tween->totalFrames(), 20);
    EXPECT_THROW(TimelineTween::create(nullptr), std::invalid_argument);
}

TEST_F(Switch, AnimateInTakesTheFullDurationWhateverTheDistance) {
    tween->setFrame(5);
    int done = 0;
    tween->animateIn([&] { ++done; });
    // Starting from frame 5 the run is unfinished at 150 ms and complete at 200 ms; a speed per
    // frame would finish sooner.
    host.advance(150);
    EXPECT_LT(tween->frame(), 20);
    EXPECT_GT(tween->frame(), 5);
    EXPECT_EQ(done, 0);
    host.advance(50);
    EXPECT_EQ(tween->frame(), 20);
    EXPECT_EQ(done, 1);
}

TEST_F(Switch, ReversalMidRunCallsOnlyTheNewDirection) {
    int in = 0, out = 0;
    tween->animateIn([&] { ++in; });
    host.advance(100);
    int reached = tween->frame();
    EXPECT_GT(reached, 1);
    tween->animateOut([&] { ++out; });
    host.advance(100);
    EXPECT_GT(tween->frame(), 1) << "the way back takes the full out duration too";
    host.advance(150);
    EXPECT_EQ(tween->frame(), 1);
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, 1);
}

TEST_F(Switch, ReleasedMidRunNeverCallsBack) {
    int calls = 0;
    tween->animateIn([&] { ++calls; });
    host.advance(50);
    // Dropping the parent's hold and both handles mid-run must silence the callback.
    tween->removeFromParent();
    tween.reset();
    clip.reset();
    host.advance(500);
    EXPECT_EQ(calls, 0);
}

}  // namespace
