// Letting go of a worry in the review, at 750 × 1334 and 1080 × 1920: one frame of a pinch (the
// sheet crumpling by the fingers' step, the frame drawn) and one frame of a flicked ball's flight
// (the ball moved by its tween, the frame drawn).

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/store/Storage.h"
#include "src/Main.h"
#include "src/controller/NavigationController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/model/Settings.h"
#include "src/model/Worry.h"
#include "src/view/review/IReviewState.h"
#include "src/view/review/ReviewStateItemFlickDrag.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewView.h"

#include "bench/BenchApp.h"
#include "bench/DesignCanvas.h"

using frettle_bench::FRAME_MS;

namespace {

using frettle::AppComponent;
using frettle::AppEvent;
using frettle::EventData;
using frettle::ReviewView;

constexpr int SCRUNCH_BENCH_WORRIES = 80;

// The real app inside its period with the review open on the first of many worries.
struct ScrunchApp : frettle_bench::BenchApp {
    ScrunchApp(int width, int height) : BenchApp(width, height) {
        storage->local(frettle::Settings::STORE_NAME)
            .save(frettle::Settings::FRETTLE_HELP_VIEWED, std::int64_t{1});
        host.clock().setLocal(
            rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = 8, .minute = 5});
        start();
        send(AppEvent::SET_FRETTLE,
             EventData{{"frettle", frettle::Time(8, 0)}, {"duration", 1200}});
        for (int i = 0; i < SCRUNCH_BENCH_WORRIES; ++i) {
            auto worry = frettle::Worry::create();
            worry->setText(std::to_string(i) + " what if the meeting goes wrong and everyone "
                                               "notices that I was not ready for it");
            worry->setWorryCount(1);
            send(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
        }
        send(AppEvent::NAV_REVIEW);
        host.advance(3000);
        host.render();
    }
    ReviewView* review() { return currentViewAs<ReviewView>(); }
    std::string stateName() {
        ReviewView* view = review();
        return view && view->reviewState() ? view->reviewState()->name() : "";
    }
    double cx() { return host.stage().stageWidth() / 2.0; }
    double cy() { return host.stage().stageHeight() * 0.4; }
    // Pinched shut and let go: the centred worry is a ball.
    bool scrunch() {
        host.press(cx(), cy());
        host.pinchBegin(cx(), cy());
        host.pinchUpdate(0.5);
        host.pinchEnd();
        host.release(cx(), cy());
        host.advance(600);
        return stateName() == frettle::ReviewStateItemScrunched::NAME;
    }
    // Thrown upwards a little above the threshold: slow enough that the flight runs its whole
    // second on the screen, the longest a flight lasts.
    void throwBall() {
        double speed = 1.3 * 15 * host.stage().stageHeight() / 640;
        host.press(cx(), cy());
        for (int i = 1; i <= 6; ++i) {
            host.advance(FRAME_MS);
            host.move(cx(), cy() - speed * i);
        }
        host.release(cx(), cy() - speed * 6);
    }
};

void report(benchmark::State& state, std::vector<double>& frameMicros) {
    std::sort(frameMicros.begin(), frameMicros.end());
    if (frameMicros.empty()) return;
    state.counters["p50_frame_us"] = frameMicros[frameMicros.size() / 2];
    state.counters["p95_frame_us"] =
        frameMicros[std::size_t(double(frameMicros.size() - 1) * 0.95)];
}

void BM_ReviewPinchFrame(benchmark::State& state) {
    ScrunchApp app(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!app.review()) {
        state.SkipWithError("the review did not open");
        return;
    }
    app.host.press(app.cx(), app.cy());
    app.host.pinchBegin(app.cx(), app.cy());
    std::vector<double> frameMicros;
    // In and out again between nearly smooth and nearly a ball, never reaching either end.
    const double step = 0.97;
    int n = 0;
    for (auto _ : state) {
        double scale = (n / 10) % 2 == 0 ? step : 1 / step;
        ++n;
        auto begin = std::chrono::steady_clock::now();
        app.host.pinchUpdate(scale);
        app.host.advance(FRAME_MS);
        app.host.render();
        frameMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    app.host.pinchEnd();
    app.host.release(app.cx(), app.cy());
    report(state, frameMicros);
}
BENCHMARK(BM_ReviewPinchFrame)
    ->Args({750, 1334})
    ->Args({1080, 1920})
    ->Unit(benchmark::kMicrosecond);

void BM_ReviewFlightFrame(benchmark::State& state) {
    ScrunchApp app(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    if (!app.review()) {
        state.SkipWithError("the review did not open");
        return;
    }
    std::vector<double> frameMicros;
    bool flying = false;
    for (auto _ : state) {
        if (!flying) {
            // The next worry pinched into a ball and thrown; its flight is what is timed.
            state.PauseTiming();
            app.host.advance(3500);
            if (!app.scrunch()) {
                state.SkipWithError("the worry did not become a ball");
                break;
            }
            app.throwBall();
            app.host.render();
            flying = app.stateName() == frettle::ReviewStateItemFlickDrag::NAME;
            state.ResumeTiming();
            if (!flying) {
                state.SkipWithError("the ball did not fly");
                break;
            }
        }
        auto begin = std::chrono::steady_clock::now();
        app.host.advance(FRAME_MS);
        app.host.render();
        frameMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                .count());
        flying = app.stateName() == frettle::ReviewStateItemFlickDrag::NAME;
    }
    report(state, frameMicros);
}
BENCHMARK(BM_ReviewFlightFrame)
    ->Args({750, 1334})
    ->Args({1080, 1920})
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
