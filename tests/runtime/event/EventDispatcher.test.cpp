/*
 * Pins down what a dispatcher promises when its listeners change while an event is being
 * delivered: order, removal, late additions, and even deletion of the dispatcher. Listeners record
 * their calls in local variables, which are compared after one or more dispatches. They can be
 * taken off by id, by object and method, by owner, or through a connection that ends with its
 * scope. Two tests also cover cancelling an event and casting it to its payload type.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/event/EventDispatcher.h"

using rt::Event;
using rt::EventDispatcher;

namespace {

struct Recorder {
    std::vector<std::string> calls;
    void onPing(Event&) { calls.push_back("ping"); }
    void onPong(Event&) { calls.push_back("pong"); }
};

TEST(EventDispatcher, CallsListenersInOrderAdded) {
    EventDispatcher d;
    std::vector<int> order;
    d.addEventListener("x", [&](Event&) { order.push_back(1); });
    d.addEventListener("x", [&](Event&) { order.push_back(2); });
    // Listens to another type, so 99 must not appear in the order.
    d.addEventListener("y", [&](Event&) { order.push_back(99); });
    d.addEventListener("x", [&](Event&) { order.push_back(3); });
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(EventDispatcher, SameMemberHandlerAddedTwiceIsCalledOnce) {
    EventDispatcher d;
    Recorder r;
    // Object and method together identify the listener, so adding the pair again returns the
    // existing id, and the same pair is enough to remove it.
    auto first = d.addEventListener("x", &r, &Recorder::onPing);
    auto second = d.addEventListener("x", &r, &Recorder::onPing);
    EXPECT_EQ(first, second);
    d.addEventListener("x", &r, &Recorder::onPong);  // another method is another listener
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"ping", "pong"}));
    EXPECT_TRUE(d.removeEventListener("x", &r, &Recorder::onPing));
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(r.calls.back(), "pong");
    // One ping and one pong from the first dispatch, then one pong after the removal.
    EXPECT_EQ(r.calls.size(), 3u);
}

TEST(EventDispatcher, ListenerRemovedDuringDispatchIsNotCalled) {
    EventDispatcher d;
    std::vector<int> order;
    // Declared ahead because the first listener captures it by reference; it gets its real id
    // before anything is dispatched.
    rt::ListenerId second = 0;
    d.addEventListener("x", [&](Event&) {
        order.push_back(1);
        d.removeEventListener(second);
    });
    second = d.addEventListener("x", [&](Event&) { order.push_back(2); });
    d.dispatchEvent(Event("x"));
    // The first listener now removes an id that is already gone, which must change nothing.
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(order, (std::vector<int>{1, 1}));
}

TEST(EventDispatcher, ListenerAddedDuringDispatchHearsOnlyLaterEvents) {
    EventDispatcher d;
    int late = 0;
    bool added = false;
    d.addEventListener("x", [&](Event&) {
        // Keeps the second dispatch from adding another listener, so one late listener exists
        // throughout.
        if (!added) {
            added = true;
            d.addEventListener("x", [&](Event&) { ++late; });
        }
    });
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(late, 0);
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(late, 1);
}

TEST(EventDispatcher, ListenerMayRemoveItselfAndOthersByOwner) {
    EventDispatcher d;
    // Its address serves as the owner tag; the value is not used.
    int owner = 0;
    int calls = 0;
    d.addEventListener(
        "x",
        [&](Event&) {
            ++calls;
            d.removeListenersOf(&owner);
        },
        &owner);
    d.addEventListener(
        "x", [&](Event&) { ++calls; }, &owner);
    d.addEventListener("x", [&](Event&) { calls += 10; });
    d.dispatchEvent(Event("x"));
    // The first listener adds 1 and removes both listeners of the owner, the second never gets its
    // turn, and the third adds 10.
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(d.listenerCount("x"), 1u);
}

TEST(EventDispatcher, StopImmediatePropagationAndPreventDefault) {
    EventDispatcher d;
    int later = 0;
    d.addEventListener("key", [](Event& e) {
        e.preventDefault();
        e.stopImmediatePropagation();
    });
    d.addEventListener("key", [&](Event&) { ++later; });
    // The last argument makes the event cancelable. Dispatching returns false once the default was
    // prevented, which is how the sender learns of it.
    Event cancelable("key", false, true);
    EXPECT_FALSE(d.dispatchEvent(cancelable));
    EXPECT_EQ(later, 0);
    // preventDefault on an event that cannot be cancelled does nothing.
    Event plain("key");
    EXPECT_TRUE(d.dispatchEvent(plain));
}

TEST(EventDispatcher, ConnectionDisconnectsOnDestructionAndOutlivesDispatcher) {
    int calls = 0;
    // Lives outside the block so that it is still there after the dispatcher has been destroyed.
    rt::Connection outlives;
    {
        EventDispatcher d;
        {
            rt::Connection c = d.connect("x", [&](Event&) { ++calls; });
            d.dispatchEvent(Event("x"));
            EXPECT_TRUE(c.connected());
        }
        // The connection went out of scope just before, so the count must stay at 1.
        d.dispatchEvent(Event("x"));
        EXPECT_EQ(calls, 1);
        outlives = d.connect("x", [&](Event&) { ++calls; });
    }
    EXPECT_FALSE(outlives.connected());
    outlives.disconnect();  // the dispatcher is gone; nothing happens
}

TEST(EventDispatcher, ConnectionDroppedDuringDispatchSilencesItsListener) {
    EventDispatcher d;
    std::vector<std::string> heard;
    // Held by pointer so that the first listener can destroy the connection in the middle of a
    // dispatch.
    auto later = std::make_unique<rt::Connection>();
    rt::Connection self;
    self = d.connect("x", [&](Event&) {
        heard.push_back("self");
        self.disconnect();  // its own, from inside its call
        later.reset();      // and one still to be called
    });
    *later = d.connect("x", [&](Event&) { heard.push_back("later"); });
    d.dispatchEvent(Event("x"));
    // A second round shows that the first listener is gone for good too, not merely past its turn.
    d.dispatchEvent(Event("x"));
    EXPECT_EQ(heard, (std::vector<std::string>{"self"}));
    EXPECT_EQ(d.listenerCount("x"), 0u);
}

TEST(EventDispatcher, DispatcherDestroyedByItsOwnListenerIsSafe) {
    auto* d = new EventDispatcher;
    int after = 0;
    d->addEventListener("x", [&](Event&) {
        // The dispatcher goes away while its own dispatch is still running. The callable has to
        // outlive it, because the next statement still uses the captured reference.
        delete d;
        d = nullptr;
    });
    d->addEventListener("x", [&](Event&) { ++after; });
    // A named event on this stack frame, so it does not depend on the dispatcher's lifetime.
    Event e("x");
    d->dispatchEvent(e);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(after, 0);
}

TEST(Event, AsReportsWrongPayloadType) {
    struct Other : Event {
        Other() : Event("other") {}
    };
    Event e("plain");
    // The event's real type is checked at run time: a plain event is no Other, so the cast throws
    // instead of returning a wrong reference.
    EXPECT_THROW(e.as<Other>(), std::logic_error);
    Other o;
    EXPECT_NO_THROW(o.as<Other>());
}

}  // namespace
