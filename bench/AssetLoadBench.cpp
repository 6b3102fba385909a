// What the symbol library costs at start-up (reading and checking every file) and per screen
// (building a fresh tree from a class name).

#include <benchmark/benchmark.h>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/Clip.h"

namespace {

// The first benchmark builds a library inside the timed loop, so its figure is the whole load. The
// other two build one before the loop and time only what is created from it. The symbol count goes
// out as a counter in the first two, so that a time can be read against the amount of work.
void BM_LoadSymbolLibrary(benchmark::State& state) {
    std::size_t symbols = 0;
    for (auto _ : state) {
        rt::SymbolLibrary library;
        symbols = library.classNames().size();
        benchmark::DoNotOptimize(symbols);
    }
    state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_LoadSymbolLibrary)->Unit(benchmark::kMillisecond);

void BM_CreateEverySymbol(benchmark::State& state) {
    rt::SymbolLibrary library;
    auto names = library.classNames();
    for (auto _ : state) {
        for (const auto& name : names) benchmark::DoNotOptimize(library.create(name));
    }
    state.counters["symbols"] = static_cast<double>(names.size());
}
BENCHMARK(BM_CreateEverySymbol)->Unit(benchmark::kMicrosecond);

void BM_CreateButtonAndVisitEveryState(benchmark::State& state) {
    rt::SymbolLibrary library;
    for (auto _ : state) {
        auto button = library.createClip("StandardButtonAsset");
        // A fresh button is built in each iteration, so the figure holds its creation as well as
        // the visits.
        for (const auto& label : button->frameLabels()) button->gotoAndStop(label.name);
        benchmark::DoNotOptimize(button);
    }
}
BENCHMARK(BM_CreateButtonAndVisitEveryState)->Unit(benchmark::kMicrosecond);

}  // namespace
