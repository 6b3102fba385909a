#include "runtime/util/Connection.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

#include "runtime/event/EventDispatcher.h"
#include "runtime/signal/Signal.h"

namespace {

// One connection type for both kinds of source: a holder may be handed either, and taking a
// new one lets the old one go.
TEST(Connection, AHolderTakesEitherSourceAndDropsWhatItHeld) {
    rt::EventDispatcher events;
    rt::Signal<int> signal;
    int heardEvents = 0, heardSignal = 0;
    rt::Connection held = events.connect("x", [&](rt::Event&) { ++heardEvents; });
    events.dispatchEvent(rt::Event("x"));
    held = signal.connect([&](int) { ++heardSignal; });
    events.dispatchEvent(rt::Event("x"));
    signal.dispatch(1);
    EXPECT_EQ(heardEvents, 1) << "the event listener went when the signal's came";
    EXPECT_EQ(heardSignal, 1);
    EXPECT_FALSE(events.hasEventListener("x"));
    rt::Connection moved = std::move(held);
    // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is the point
    EXPECT_FALSE(held.connected());
    EXPECT_TRUE(moved.connected());
    moved = rt::Connection();
    EXPECT_TRUE(signal.empty());
}

TEST(Connection, OutlivesEitherSource) {
    rt::Connection fromEvents, fromSignal;
    {
        auto events = std::make_unique<rt::EventDispatcher>();
        auto signal = std::make_unique<rt::Signal<int>>();
        fromEvents = events->connect("x", [](rt::Event&) {});
        fromSignal = signal->connect([](int) {});
        EXPECT_TRUE(fromEvents.connected());
        EXPECT_TRUE(fromSignal.connected());
    }
    EXPECT_FALSE(fromEvents.connected());
    EXPECT_FALSE(fromSignal.connected());
    fromEvents.disconnect();  // nothing left to remove from; nothing happens
}

// A listener whose captures hold the last reference to an owner of another connection to the same
// source: dropping the first connection ends the owner, whose connection then goes too.
struct Owner {
    rt::Connection other;
};

TEST(Connection, DroppingAListenerMayDropOthersOfTheSameSource) {
    rt::EventDispatcher events;
    rt::Signal<int> signal;
    int heard = 0;
    rt::Connection first, firstOfSignal;
    {
        auto owner = std::make_shared<Owner>();
        owner->other = events.connect("x", [&](rt::Event&) { ++heard; });
        first = events.connect("x", [owner](rt::Event&) {});
        auto signalOwner = std::make_shared<Owner>();
        signalOwner->other = signal.connect([&](int) { ++heard; });
        firstOfSignal = signal.connect([signalOwner](int) {});
    }
    for (int i = 0; i < 8; ++i) {
        (void)events.connect("y", [](rt::Event&) {});  // gone at once: more to tidy away
    }
    first.disconnect();
    firstOfSignal.disconnect();
    events.dispatchEvent(rt::Event("x"));
    signal.dispatch(1);
    EXPECT_EQ(heard, 0);
    EXPECT_FALSE(events.hasEventListener("x"));
    EXPECT_TRUE(signal.empty());
}

static_assert(!std::is_copy_constructible_v<rt::Connection>);
static_assert(std::is_nothrow_move_constructible_v<rt::Connection>);
static_assert(std::is_nothrow_move_assignable_v<rt::Connection>);

}  // namespace
