/*
 * Pins down how a signal treats its observers: the order they are called in, what counts as the
 * same observer, and what happens when the list changes or the signal dies while a dispatch is
 * running. The fixture's three listeners append to one shared log, so comparing that log with a
 * list checks both who was called and in which order. Tests outside the fixture make their own
 * signal, some of them to end its life before a connection or a running dispatch ends.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/signal/Signal.h"

using rt::Connection;
using rt::Signal;
using rt::SignalSlotId;

namespace {

struct Report {
    // Only secondsLeft reaches the log, where it tells the entries of one dispatch from those of
    // another.
    bool running;
    int secondsLeft;
};

// An observer that records what it hears under its own name.
struct Listener {
    std::string name;
    // Borrowed, not owned: the vector must outlive every call to the listener.
    std::vector<std::string>* log;
    void onReport(const Report& r) { log->push_back(name + ":" + std::to_string(r.secondsLeft)); }
    void onOther(const Report&) { log->push_back(name + ":other"); }
    void onConst(const Report&) const { log->push_back(name + ":const"); }
};

struct SignalTest : ::testing::Test {
    Signal<const Report&> signal;
    std::vector<std::string> heard;
    Listener a{"a", &heard}, b{"b", &heard}, c{"c", &heard};
    void dispatch(int secondsLeft = 1) { signal.dispatch(Report{true, secondsLeft}); }
};

TEST_F(SignalTest, ObserversHearEachDispatchInTheOrderAdded) {
    signal.add(&b, &Listener::onReport);
    signal.add([this](const Report& r) { heard.push_back("fn:" + std::to_string(r.secondsLeft)); });
    signal.add(&a, &Listener::onReport);
    signal.add(&c, &Listener::onConst);
    dispatch(7);
    EXPECT_EQ(heard, (std::vector<std::string>{"b:7", "fn:7", "a:7", "c:const"}));
    EXPECT_EQ(signal.size(), 4u);
}

TEST_F(SignalTest, TheSameObjectAndMethodCountOnce) {
    const SignalSlotId first = signal.add(&a, &Listener::onReport);
    // Identity is the pair of object and method: a repeat returns the id already given, while
    // another method on a, or the same method on b, gets its own slot.
    EXPECT_EQ(signal.add(&a, &Listener::onReport), first);
    signal.add(&a, &Listener::onOther);
    signal.add(&b, &Listener::onReport);
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1", "a:other", "b:1"}));
}

TEST_F(SignalTest, RemoveByHandleByObserverAndAll) {
    const SignalSlotId ida = signal.add(&a, &Listener::onReport);
    signal.add(&b, &Listener::onReport);
    signal.add(&c, &Listener::onReport);
    EXPECT_TRUE(signal.remove(ida));
    EXPECT_FALSE(signal.remove(ida)) << "already gone";
    EXPECT_TRUE(signal.remove(&b, &Listener::onReport));
    EXPECT_FALSE(signal.remove(&b, &Listener::onOther)) << "never added";
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"c:1"}));
    signal.removeAll();
    dispatch();
    // The log was not cleared, so a size still at 1 means the last dispatch reached nobody.
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_TRUE(signal.empty());
    EXPECT_NE(signal.add(&a, &Listener::onReport), ida) << "a removed observer comes back anew";
}

TEST_F(SignalTest, RemovalDuringDispatchIsRespectedAtOnce) {
    struct Case {
        const char* name;
        // self is the id of the remover and later that of b, which is added after it; first and
        // second are the logs of two dispatches in a row.
        std::function<void(SignalTest&, SignalSlotId self, SignalSlotId later)> remove;
        std::vector<std::string> first, second;
    };
    const std::vector<Case> cases = {
        {"a later observer",
         [](SignalTest& t, SignalSlotId, SignalSlotId later) { t.signal.remove(later); },
         {"a:1", "remover"},
         {"a:2", "remover"}},
        {"itself",
         [](SignalTest& t, SignalSlotId self, SignalSlotId) { t.signal.remove(self); },
         {"a:1", "remover", "b:1"},
         {"a:2", "b:2"}},
        {"an earlier observer",
         [](SignalTest& t, SignalSlotId, SignalSlotId) {
             // a has already been called in the first dispatch, so its absence shows only in the
             // second.
             t.signal.remove(&t.a, &Listener::onReport);
         },
         {"a:1", "remover", "b:1"},
         {"remover", "b:2"}},
        {"everything",
         [](SignalTest& t, SignalSlotId, SignalSlotId) { t.signal.removeAll(); },
         {"a:1", "remover"},
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A remover left from the previous case refers to that round's self and later, which no
        // longer exist, so it has to go before the next dispatch.
        signal.removeAll();
        heard.clear();
        signal.add(&a, &Listener::onReport);
        // Captured by reference because the ids are known only once add has returned; both are set
        // before the first dispatch reads them.
        SignalSlotId self = 0;
        SignalSlotId later = 0;
        auto remove = c.remove;
        self = signal.add([&, remove](const Report&) {
            heard.push_back("remover");
            remove(*this, self, later);
        });
        later = signal.add(&b, &Listener::onReport);
        dispatch(1);
        EXPECT_EQ(heard, c.first);
        heard.clear();
        dispatch(2);
        EXPECT_EQ(heard, c.second);
    }
}

TEST_F(SignalTest, AnObserverAddedDuringDispatchHearsTheNextOne) {
    signal.add([this](const Report&) {
        heard.push_back("adder");
        // Runs in both dispatches. In the first, b is new and has to wait; in the second the pair
        // is already there, so b:2 is logged once.
        signal.add(&b, &Listener::onReport);
    });
    dispatch(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"adder"}));
    heard.clear();
    dispatch(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"adder", "b:2"})) << "and is still added only once";
}

TEST_F(SignalTest, NestedDispatchReachesEveryObserver) {
    int depth = 0;
    signal.add([&](const Report& r) {
        heard.push_back("outer:" + std::to_string(r.secondsLeft));
        // The counter lets only the first call dispatch again; without it the recursion would not
        // end. The inner dispatch finishes before the outer one goes on, so a hears 9 before 1.
        if (depth++ == 0) dispatch(9);
    });
    signal.add(&a, &Listener::onReport);
    dispatch(1);
    EXPECT_EQ(heard, (std::vector<std::string>{"outer:1", "outer:9", "a:9", "a:1"}));
}

TEST_F(SignalTest, AConnectionDisconnectsWhenItGoes) {
    {
        Connection conn = signal.connect(&a, &Listener::onReport);
        EXPECT_TRUE(conn.connected());
        dispatch(1);
        // The connection changes hands without a gap or a second slot: a hears 2 once, and leaving
        // the block then disconnects it.
        Connection moved = std::move(conn);
        EXPECT_FALSE(conn.connected());  // NOLINT(bugprone-use-after-move): what a move leaves
        EXPECT_TRUE(moved.connected());
        dispatch(2);
    }
    dispatch(3);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:1", "a:2"}));
    EXPECT_TRUE(signal.empty());
}

TEST_F(SignalTest, AConnectionDroppedDuringDispatch) {
    std::unique_ptr<Connection> conn;
    signal.add([&](const Report&) {
        heard.push_back("dropper");
        conn.reset();
    });
    // Connected after the dropper, so b is still waiting its turn when the connection goes.
    conn = std::make_unique<Connection>(signal.connect(&b, &Listener::onReport));
    dispatch();
    EXPECT_EQ(heard, (std::vector<std::string>{"dropper"}));
    EXPECT_EQ(signal.size(), 1u);
}

TEST(Signal, AConnectionMayOutliveItsSignal) {
    Connection conn;
    {
        Signal<int> s;
        conn = s.connect([](int) {});
        EXPECT_TRUE(conn.connected());
    }
    EXPECT_FALSE(conn.connected());
    // Has to be harmless with the signal gone; the test only needs the call to return.
    conn.disconnect();
}

TEST(Signal, AWeaklyHeldObserverIsDroppedOnceItIsGone) {
    std::vector<std::string> heard;
    Signal<const Report&> s;
    auto l = std::make_shared<Listener>(Listener{"w", &heard});
    std::weak_ptr<Listener> watch = l;
    s.add(l, &Listener::onReport);
    s.dispatch(Report{true, 1});
    // Drops the last owner, since watch does not count as one.
    l.reset();
    EXPECT_TRUE(watch.expired()) << "the signal does not keep it alive";
    s.dispatch(Report{true, 2});
    EXPECT_EQ(heard, (std::vector<std::string>{"w:1"}));
    EXPECT_TRUE(s.empty());
}

TEST(Signal, DestroyingTheSignalDuringDispatchStopsIt) {
    auto s = std::make_unique<Signal<int>>();
    std::vector<int> heard;
    s->add([&](int v) {
        heard.push_back(v);
        // Destroys the signal from inside its own callback, so this stays the last statement. Had
        // the dispatch gone on, the second observer would have added 40.
        s.reset();
    });
    s->add([&](int v) { heard.push_back(v * 10); });
    s->dispatch(4);
    EXPECT_EQ(heard, (std::vector<int>{4}));
    EXPECT_EQ(s, nullptr);
}

TEST(Signal, NullObserversAreIgnored) {
    Signal<> s;
    // An id of 0 means that nothing was added.
    EXPECT_EQ(s.add(std::function<void()>()), 0u);
    struct Tick {
        void onTick() {}
    };
    Tick* noTick = nullptr;
    EXPECT_EQ(s.add(noTick, &Tick::onTick), 0u);
    s.dispatch();
    EXPECT_TRUE(s.empty());
}

}  // namespace
