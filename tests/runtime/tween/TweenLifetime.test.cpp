/*
 * Each test starts tweens on a headless host, runs its clock by hand, then lets go of the target,
 * kills the tween or ends the runtime, and checks what still moves and which callbacks still fire.
 * Tweens hold their targets weakly, so a test decides the moment of release by dropping its own
 * shared pointers. Durations and timeline offsets are in seconds while the clock is advanced in
 * milliseconds: advance(250) is halfway through a 0.5 tween.
 */
#include <gtest/gtest.h>

#include <memory>

#include "runtime/display/Clip.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/tween/Timeline.h"
#include "runtime/util/Log.h"

using namespace rt;

// What tweens do when the items they move go away, and what owners do when they release them.
namespace {

// The host is a member, so a runtime is already current when a test body creates its first tween,
// and it outlives the body's locals.
struct TweenLifetime : ::testing::Test {
    HeadlessHost host;
    void advance(double ms) { host.advance(ms); }
};

// The callbacks capture this, so the object must stay where it is for as long as a tween may call
// them; copying it after options() would leave the counts going to the original.
struct LifetimeCalls {
    int update = 0, complete = 0;
    TweenOptions options() {
        return {.ease = Ease::linear(),
                .onUpdate = [this] { ++update; },
                .onComplete = [this] { ++complete; }};
    }
};

TEST_F(TweenLifetime, ATweenDoesNotKeepItsTargetAlive) {
    auto item = DisplayContainer::create();
    std::weak_ptr<DisplayContainer> watch = item;
    auto t = Tween::to(item, 1.0, {Prop::x(100)});
    item.reset();
    EXPECT_TRUE(watch.expired());
    EXPECT_FALSE(t->targetAlive());
}

TEST_F(TweenLifetime, ATweenWhoseItemIsReleasedMidwayStopsWithoutCallingBack) {
    LifetimeCalls calls;
    auto stage = DisplayContainer::create();
    auto item = Clip::create(40);
    stage->addChild(item);
    auto t = Tween::to(item, 0.5, {Prop::x(100), Prop::frame(40), Prop::tint(0xFF0000, 1)},
                       calls.options());
    advance(250);
    // How many updates 250 ms gives depends on the host's frame step, so the count is compared
    // with itself later rather than with a fixed number.
    const int updates = calls.update;
    // The stage shares ownership of its child, so without this removal the reset below would not
    // free the item and the tween would run to its end.
    stage->removeChild(item.get());
    item.reset();  // the last owner lets go
    advance(500);
    EXPECT_TRUE(t->isKilled());
    EXPECT_EQ(calls.update, updates);
    EXPECT_EQ(calls.complete, 0);
}

TEST_F(TweenLifetime, ATimelineGoesOnWhenOneOfItsItemsIsReleased) {
    auto kept = DisplayContainer::create();
    auto dropped = DisplayContainer::create();
    int completed = 0;
    auto tl = Timeline::create({.onComplete = [&] { ++completed; }});
    // Both children start at 0.0 and last 0.5, so 200 + 300 ms brings the timeline exactly to its
    // end. The dropped child must neither hold up completion nor cause a second one.
    tl->to(kept, 0.5, {Prop::x(100)}, 0.0);
    auto lost = tl->to(dropped, 0.5, {Prop::x(100)}, 0.0);
    advance(200);
    dropped.reset();
    advance(300);
    EXPECT_EQ(kept->x(), 100);
    EXPECT_TRUE(lost->isKilled());
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenLifetime, AnItemReleasedFromItsOwnTweensCallback) {
    auto item = DisplayContainer::create();
    int updates = 0;
    auto t = Tween::to(item, 0.5, {Prop::x(100), Prop::alpha(0)}, {.onUpdate = [&] {
                           // The item's last reference goes while its tween is still inside the
                           // update. Running on to 500 ms would raise the count past 2 if the
                           // tween survived that.
                           if (++updates == 2) item.reset();
                       }});
    advance(500);
    EXPECT_EQ(updates, 2);
    EXPECT_TRUE(t->isKilled());
}

TEST_F(TweenLifetime, ASetterThatKillsItsOwnTween) {
    auto owner = DisplayContainer::create();
    // Declared ahead of the assignment because the setter captures it by reference; it is filled
    // in by the time the third write calls kill().
    TweenPtr t;
    int writes = 0;
    t = Tween::to(owner, 0.5,
                  {Prop::custom(
                       "level", [] { return 0.0; },
                       [&](double) {
                           if (++writes == 3) t->kill();
                       },
                       1),
                   Prop::x(5)});
    advance(500);
    EXPECT_EQ(writes, 3);
    EXPECT_TRUE(t->isKilled());
    // The kill comes from the property listed before x, in the middle of the tween's run, so x
    // must stop short of its end value.
    EXPECT_LT(owner->x(), 5);
}

TEST_F(TweenLifetime, KillTweensOfReachesEveryTweenOfTheItemAndDropsTheirCallbacks) {
    auto item = DisplayContainer::create();
    auto other = DisplayContainer::create();
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    LifetimeCalls calls;
    TweenOptions opts = calls.options();
    opts.onComplete = [captured, &calls] { ++calls.complete; };
    // From here the callback in opts holds the one strong reference to the int, so watch expires
    // exactly when that callback is destroyed.
    captured.reset();

    // Moved, since a copy left behind in opts would keep the int alive until the test ends.
    auto running = Tween::to(item, 0.5, {Prop::x(1)}, std::move(opts));
    auto paused = Tween::to(item, 0.5, {Prop::y(1)}, {.playback = Playback::Paused});
    auto tl = Timeline::create();
    // Starts at 0.2 s, so after 100 ms it has not begun; it is counted and killed all the same,
    // and alpha stays 1.
    auto inTimeline = tl->to(item, 0.5, {Prop::alpha(0)}, 0.2);
    auto untouched = tl->to(other, 0.5, {Prop::x(10)}, 0.0);
    EXPECT_EQ(Tween::countTweensOf(item.get()), 3);
    advance(100);

    EXPECT_EQ(Tween::killTweensOf(item), 3);
    EXPECT_TRUE(watch.expired()) << "what the callbacks held is freed at once";
    EXPECT_EQ(Tween::countTweensOf(item.get()), 0);
    // Playing a killed tween must not revive it: y is still 0 a second later.
    paused->play();
    advance(1000);
    EXPECT_EQ(calls.complete, 0);
    EXPECT_EQ(item->y(), 0);
    EXPECT_EQ(item->alpha(), 1);
    EXPECT_EQ(other->x(), 10) << "other items' tweens in the same timeline run on";
    // This tween has finished by now, and finishing does not count as being killed.
    EXPECT_FALSE(untouched->isKilled());
}

TEST_F(TweenLifetime, KillTweensOfASubtree) {
    auto root = DisplayContainer::create();
    auto child = DisplayContainer::create();
    auto grandchild = Clip::create(10);
    root->addChild(child);
    child->addChild(grandchild);
    auto outside = DisplayContainer::create();
    // The returned pointers are dropped at once, yet the kills below still find these tweens: the
    // caller need not hold one to keep it running.
    Tween::to(root, 1, {Prop::x(1)});
    Tween::to(child, 1, {Prop::x(1)});
    Tween::to(grandchild, 1, {Prop::frame(10)});
    auto kept = Tween::to(outside, 1, {Prop::x(1)});
    EXPECT_EQ(Tween::killTweensOf(child.get(), KillScope::Item), 1);
    // Two, not three: the child's tween went with the Item kill above, which left the grandchild's
    // alone, so the root's and the grandchild's remain.
    EXPECT_EQ(Tween::killTweensOf(root.get(), KillScope::Subtree), 2);
    EXPECT_FALSE(kept->isKilled());
}

TEST_F(TweenLifetime, KillTweensOfAPlainObject) {
    struct Meter {
        double v = 0;
        double value() const { return v; }
        void setValue(double x) { v = x; }
    };
    auto meter = std::make_shared<Meter>();
    // The target need not be a display item: a getter and setter pair makes the property, and the
    // object's address is enough to find the tween again.
    auto t = Tween::to(meter, 1, {Prop::of("value", &Meter::value, &Meter::setValue, 1)});
    EXPECT_EQ(Tween::killTweensOf(meter.get()), 1);
    EXPECT_TRUE(t->isKilled());
}

TEST(TweenRuntimes, TweensEndWithTheirRuntimeAndANewRuntimeStartsClean) {
    auto item = DisplayContainer::create();
    auto captured = std::make_shared<int>(0);
    std::weak_ptr<int> watch = captured;
    {
        // The inner scope ends this runtime a quarter of the way through the tween, while the item
        // lives on with the x it had reached.
        HeadlessHost first;
        Tween::to(item, 1.0, {Prop::x(100)}, {.onComplete = [captured] { ++*captured; }});
        captured.reset();
        first.advance(250);
        EXPECT_GT(item->x(), 0);
    }
    EXPECT_TRUE(watch.expired()) << "a runtime's tweens go with it";
    const double x = item->x();
    HeadlessHost second;
    // Long enough to finish the old tween, had it passed to the new runtime.
    second.advance(1000);
    EXPECT_EQ(item->x(), x);
    Tween::to(item, 0.5, {Prop::y(10)});
    second.advance(500);
    EXPECT_EQ(item->y(), 10);
}

TEST(TweenRuntimes, WithoutARuntimeATweenWaitsAndSaysSo) {
    // Uses no fixture, as a host would make a runtime current; hosts of earlier tests must be gone
    // by now.
    ASSERT_FALSE(Runtime::hasCurrent());
    // Capturing starts before the tween is created, because creation is what logs the message.
    log::Capture log;
    auto item = DisplayContainer::create();
    auto t = Tween::to(item, 1.0, {Prop::x(100)});
    EXPECT_TRUE(log.contains("no runtime is current"));
    EXPECT_EQ(item->x(), 0);
    t->seek(0.5);
    EXPECT_GT(item->x(), 0) << "seeking still shows the state";
}

}  // namespace
