#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <vector>

#include "bench/BenchApp.h"
#include "bench/DesignCanvas.h"

namespace frettle_bench {

// Wall time of whole frames as the app's loop runs them: the clock moved one frame on (timers,
// tweens, gestures) and the stage drawn.
struct FrameTimes {
    std::vector<double> micros;

    void frame(BenchApp& app) {
        auto begin = std::chrono::steady_clock::now();
        app.host.advance(FRAME_MS);
        app.host.render();
        micros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    void frames(BenchApp& app, int count) {
        for (int i = 0; i < count; ++i) frame(app);
    }
    // A finger held on (x, y) of a list, moved up and back over twenty rows' worth, one move a
    // timed frame, for as long as the benchmark runs; then lifted.
    void fingerScrolling(benchmark::State& state, BenchApp& app, double x, double y) {
        app.host.press(x, y);
        // The first move locks the drag to scrolling.
        app.host.advance(FRAME_MS);
        app.host.move(x, y - 10);
        int step = 0;
        for (auto _ : state) {
            app.host.move(x, y - 10 - (step % 40 < 20 ? step % 20 : 20 - step % 20) * 20);
            ++step;
            frame(app);
        }
        app.host.release(x, y);
    }
    // p50 and p95 of every frame timed, and the slowest.
    void report(benchmark::State& state) const {
        if (micros.empty()) return;
        std::vector<double> sorted = micros;
        std::sort(sorted.begin(), sorted.end());
        state.counters["p50_frame_us"] = sorted[sorted.size() / 2];
        state.counters["p95_frame_us"] = sorted[std::size_t(double(sorted.size() - 1) * 0.95)];
        state.counters["max_frame_us"] = sorted.back();
        state.counters["frames"] = double(sorted.size());
    }
};

}  // namespace frettle_bench
