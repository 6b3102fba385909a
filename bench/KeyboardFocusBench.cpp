#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/host/HeadlessHost.h"

namespace {

// A screen of `n` buttons in rows, as a long list lays them out (most of them below the screen).
std::shared_ptr<rt::DisplayContainer> keyboardFocusBenchScreen(rt::HeadlessHost& host, int n) {
    auto screen = rt::DisplayContainer::create("screen");
    screen->makeAccessible(rt::AccessibleRole::Frame, "History");
    for (int i = 0; i < n; ++i) {
        auto row = rt::Shape::create();
        row->graphics().beginFill(0xFFFFFF);
        row->graphics().drawRect(0, 0, 300, 40);
        row->setY(44.0 * (i % 14));  // every row on the screen: all of them take part
        row->makeAccessible(rt::AccessibleRole::ListItem, "Worry " + std::to_string(i))
            .addAction("Open", [] {});
        screen->addChild(row);
    }
    host.stage().addChild(screen);
    return screen;
}

// One Tab on an unchanged screen: finding the next control and moving the ring.
void BM_KeyboardFocusTab(benchmark::State& state) {
    rt::HeadlessHost host;
    auto screen = keyboardFocusBenchScreen(host, static_cast<int>(state.range(0)));
    host.key(rt::Keys::TAB);
    for (auto _ : state) benchmark::DoNotOptimize(host.key(rt::Keys::TAB));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyboardFocusTab)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// One Tab after the screen changed: the tree is read again first.
void BM_KeyboardFocusTabAfterAChange(benchmark::State& state) {
    rt::HeadlessHost host;
    auto screen = keyboardFocusBenchScreen(host, static_cast<int>(state.range(0)));
    host.key(rt::Keys::TAB);
    bool on = false;
    for (auto _ : state) {
        on = !on;
        screen->getChildAt(0)->accessible()->setName(on ? "changed" : "Worry 0");
        benchmark::DoNotOptimize(host.key(rt::Keys::TAB));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyboardFocusTabAfterAChange)->Arg(50)->Arg(1000)->Unit(benchmark::kMicrosecond);

// What the ring costs a frame while nothing moves.
void BM_KeyboardFocusIdleFrame(benchmark::State& state) {
    rt::HeadlessHost host;
    auto screen = keyboardFocusBenchScreen(host, 50);
    host.key(rt::Keys::TAB);
    auto& focus = host.runtime().keyboardFocus();
    for (auto _ : state) focus.afterFrame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyboardFocusIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
