// The history at 750 × 1334 with 1,000 archived worries: opening it (the screen and its rows
// built, and its first frame drawn) and one frame of a finger scrolling the list.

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
#include "src/model/WorryList.h"
#include "src/model/WorryStatus.h"
#include "src/view/history/HistoryView.h"

#include "bench/BenchApp.h"
#include "bench/DesignCanvas.h"

namespace {

using frettle::AppComponent;
using frettle::AppEvent;
using frettle::EventData;
using frettle::HistoryView;
using frettle_bench::FRAME_MS;
// Measures the history screen through the whole app, from the navigation request to the drawn
// frame. HistoryApp fills the store first and then starts, so the archive is there when the app
// comes up. The opening benchmark goes from home to the history and back in each iteration, while
// the scrolling one opens it once and keeps a finger down throughout. Both take their own clock
// readings for the counters, next to the library's average.
constexpr int HISTORY_W = frettle_bench::W, HISTORY_H = frettle_bench::H;

constexpr int ARCHIVED_WORRIES = 1000;

// The real app with a period set and 1,000 worries in the stored archive, showing home.
struct HistoryApp : frettle_bench::BenchApp {
    HistoryApp() : BenchApp(HISTORY_W, HISTORY_H) {
        host.clock().setLocal(
            rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = 8, .minute = 5});
        auto& store = storage->local(frettle::Settings::STORE_NAME);
        store.save(frettle::Settings::FRETTLE, std::string("21:30"));
        store.save(frettle::Settings::HISTORY,
                   storedWorriesJson(ARCHIVED_WORRIES, frettle::WorryStatus::SCRUNCHED));
        start();
        goHome();
    }
    void goHome() {
        send(AppEvent::NAV_HOME);
        // Lets the change of screen play out and then draws it, so that leftover work does not
        // fall into the next timed opening.
        host.advance(4000);
        host.render();
    }
    // Null when another kind of view is showing, which is how the benchmarks notice that the
    // screen did not open.
    HistoryView* history() { return currentViewAs<HistoryView>(); }
};

// Works on a copy and gives 0 for no samples. Of 10 samples it takes index 5, the upper of the two
// middle ones.
double historyMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_HistoryOpen1000(benchmark::State& state) {
    HistoryApp app;
    std::vector<double> openMs, requestMs;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        // The request builds the screen; the next frame places it, which builds its rows.
        app.send(AppEvent::NAV_HISTORY);
        auto built = std::chrono::steady_clock::now();
        app.host.advance(FRAME_MS);
        app.host.render();
        // Both figures start at begin, so the request is part of the opening: a request of 5 ms
        // and a frame of 12 ms are reported as 5 and 17.
        requestMs.push_back(std::chrono::duration<double, std::milli>(built - begin).count());
        openMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
        // Settling, checking and going home are kept out of the library's time; the counters
        // already have their samples.
        state.PauseTiming();
        app.host.advance(2000);
        HistoryView* history = app.history();
        // An opening with rows missing would look faster than it is, so the count is checked each
        // time.
        if (!history || history->worriesListView()->length() != ARCHIVED_WORRIES) {
            state.SkipWithError("the history did not open with every row");
            break;
        }
        app.goHome();
        state.ResumeTiming();
    }
    state.counters["median_open_ms"] = historyMedian(openMs);
    state.counters["median_request_ms"] = historyMedian(requestMs);
}
BENCHMARK(BM_HistoryOpen1000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_HistoryScrollFrame(benchmark::State& state) {
    HistoryApp app;
    app.send(AppEvent::NAV_HISTORY);
    // The screen has to finish opening before the finger goes down on the list.
    app.host.advance(2000);
    if (!app.history()) {
        state.SkipWithError("the history did not open");
        return;
    }
    app.host.render();
    double x = HISTORY_W * 0.5, y = HISTORY_H * 0.6;
    app.host.press(x, y);
    // The first move locks the drag to scrolling.
    app.host.advance(FRAME_MS);
    app.host.move(x, y - 10);
    std::vector<double> frameMicros;
    // Drives a 40-step sweep in moves of 20 pixels: steps 0 to 19 go from 0 to 380, step 20
    // reaches 400, and steps 21 to 39 come back down to 20, so step 40 starts at 0 without a jump.
    int step = 0;
    for (auto _ : state) {
        // Up and down over a few rows.
        double at = y - 10 - (step % 40 < 20 ? step % 20 : 20 - step % 20) * 20;
        ++step;
        // The move is inside the timed part, so the list's response to the finger counts along
        // with the frame and its drawing.
        auto begin = std::chrono::steady_clock::now();
        app.host.move(x, at);
        app.host.advance(FRAME_MS);
        app.host.render();
        frameMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    app.host.release(x, y);
    std::sort(frameMicros.begin(), frameMicros.end());
    if (!frameMicros.empty()) {
        state.counters["p50_frame_us"] = frameMicros[frameMicros.size() / 2];
        // The index is rounded down: 200 frames give 199 × 0.95 = 189.05, so index 189. A single
        // frame gives index 0.
        state.counters["p95_frame_us"] =
            frameMicros[std::size_t(double(frameMicros.size() - 1) * 0.95)];
    }
}
BENCHMARK(BM_HistoryScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
