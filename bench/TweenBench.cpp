/*
 * Times a single step of the tween engine with many tweens under way, first as separate tweens and
 * then as steps of one timeline. Each benchmark creates a HeadlessHost before anything else,
 * because the engine is looked up for the current runtime. Time is a local number raised by FRAME
 * per iteration and passed straight to step(), so neither a host frame nor drawing is measured.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/tween/Timeline.h"
#include "runtime/tween/TweenEngine.h"

#include "bench/DesignCanvas.h"

using frettle_bench::FRAME;

namespace {

// One frame of the tween engine with `n` tweens running, each moving x and alpha of its own item.
void BM_StepRunningTweens(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    rt::HeadlessHost host;
    std::vector<rt::DisplayContainerPtr> items;
    items.reserve(n);
    for (int i = 0; i < n; ++i) {
        items.push_back(rt::DisplayContainer::create());
        // Long enough never to end while measured.
        rt::Tween::to(items.back(), 1e6, {rt::Prop::x(100), rt::Prop::alpha(0)});
    }
    auto engine = rt::TweenEngine::forCurrentRuntime();
    double now = 0;
    for (auto _ : state) {
        now += FRAME;
        benchmark::DoNotOptimize(engine->step(now));
    }
    state.counters["tweens"] = static_cast<double>(engine->runningCount());
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StepRunningTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same tweens as steps of one timeline.
void BM_StepTimelineOfTweens(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    rt::HeadlessHost host;
    std::vector<rt::DisplayContainerPtr> items;
    auto tl = rt::Timeline::create();
    for (int i = 0; i < n; ++i) {
        items.push_back(rt::DisplayContainer::create());
        // The last argument staggers the steps: with n = 1000 they are placed from 0 to 0.999, and
        // the time below starts at 1, past the last of them.
        tl->to(items.back(), 1e6, {rt::Prop::x(100), rt::Prop::alpha(0)}, i * 1e-3);
    }
    auto engine = rt::TweenEngine::forCurrentRuntime();
    double now = 1;
    for (auto _ : state) {
        now += FRAME;
        benchmark::DoNotOptimize(engine->step(now));
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StepTimelineOfTweens)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
