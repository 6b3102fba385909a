// The review screen at 750 × 1334 with 100 (and for the opening also 1,000) worries of 300
// characters each: opening it (the screen, its list of pages built, and its first frame drawn)
// and one frame of a swipe between two pages (the finger moved, both pages refolded, the frame
// drawn).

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
#include "src/controller/PaperAnimationController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/model/Settings.h"
#include "src/model/Worry.h"
#include "src/model/WorryAction.h"
#include "src/view/actionlist/ActionListView.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

#include "bench/BenchApp.h"
#include "bench/DesignCanvas.h"
#include "bench/FrameTimes.h"

using frettle_bench::FRAME_MS;

namespace {

using frettle::AppComponent;
using frettle::AppEvent;
using frettle::EventData;
using frettle::ReviewView;

constexpr int W = 750, H = 1334;
constexpr int REVIEW_WORRIES = 100;
constexpr std::size_t WORRY_LENGTH = 300;

// The real app inside its period (08:00 to 08:20, the clock at 08:05), with the worries written
// and the review's help seen, showing the home screen.
struct ReviewApp : frettle_bench::BenchApp {
    explicit ReviewApp(int worries = REVIEW_WORRIES, int actionsEach = 0) : BenchApp(W, H) {
        storage->local(frettle::Settings::STORE_NAME)
            .save(frettle::Settings::FRETTLE_HELP_VIEWED, std::int64_t{1});
        host.clock().setLocal(
            rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = 8, .minute = 5});
        start();
        send(AppEvent::SET_FRETTLE,
             EventData{{"frettle", frettle::Time(8, 0)}, {"duration", 1200}});
        std::string words = "what if the meeting goes wrong and everyone notices ";
        for (int i = 0; i < worries; ++i) {
            auto worry = frettle::Worry::create();
            std::string text = std::to_string(i) + " ";
            while (text.size() < WORRY_LENGTH) text += words;
            worry->setText(text.substr(0, WORRY_LENGTH));
            worry->setWorryCount(1 + i % 7);
            for (int a = 0; a < actionsEach; ++a) {
                frettle::WorryAction action;
                action.setText("Step " + std::to_string(a) + " I could take about it");
                action.timeStamp();
                worry->addAction(action);
            }
            send(AppEvent::ADD_WORRY, EventData{{"worry", worry}});
        }
        goHome();
    }
    void goHome() {
        send(AppEvent::NAV_HOME);
        host.advance(4000);
        host.render();
    }
    ReviewView* review() { return currentViewAs<ReviewView>(); }
};

void BM_ReviewOpen(benchmark::State& state) {
    ReviewApp app(static_cast<int>(state.range(0)));
    std::vector<double> openMs, buildMs, frameRunMs;
    for (auto _ : state) {
        auto begin = std::chrono::steady_clock::now();
        // The request builds the screen and its pages; the next frame draws it.
        app.send(AppEvent::NAV_REVIEW);
        auto built = std::chrono::steady_clock::now();
        app.host.advance(FRAME_MS);
        auto ran = std::chrono::steady_clock::now();
        app.host.render();
        buildMs.push_back(std::chrono::duration<double, std::milli>(built - begin).count());
        frameRunMs.push_back(std::chrono::duration<double, std::milli>(ran - built).count());
        openMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin)
                .count());
        state.PauseTiming();
        app.host.advance(3000);
        if (!app.review()) {
            state.SkipWithError("the review did not open");
            break;
        }
        app.goHome();
        state.ResumeTiming();
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["median_open_ms"] = median(openMs);
    state.counters["median_request_ms"] = median(buildMs);
    state.counters["median_frame_run_ms"] = median(frameRunMs);
}
BENCHMARK(BM_ReviewOpen)->Arg(100)->Arg(1000)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_ReviewSwipeFrame(benchmark::State& state) {
    ReviewApp app;
    app.send(AppEvent::NAV_REVIEW);
    app.host.advance(3000);
    ReviewView* review = app.review();
    if (!review) {
        state.SkipWithError("the review did not open");
        return;
    }
    app.host.render();
    double x = W * 0.8, y = H * 0.35;
    app.host.press(x, y);
    std::vector<double> frameMicros;
    int step = 0;
    for (auto _ : state) {
        // Back and forth across the first half page towards the second.
        double at = x - (step % 40 < 20 ? step % 20 : 20 - step % 20) * (W * 0.45 / 20);
        ++step;
        auto begin = std::chrono::steady_clock::now();
        app.host.move(at, y);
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
        state.counters["p95_frame_us"] =
            frameMicros[std::size_t(double(frameMicros.size() - 1) * 0.95)];
    }
}
BENCHMARK(BM_ReviewSwipeFrame)->Unit(benchmark::kMicrosecond);

constexpr int MANY_ACTIONS = 1000;

// A worry with 1,000 actions, centred in the open review.
struct ReviewActionsApp : ReviewApp {
    ReviewActionsApp() : ReviewApp(1, MANY_ACTIONS) {
        send(AppEvent::NAV_REVIEW);
        host.advance(3000);
        host.render();
    }
    // The centred worry tapped: it grows, and its action list takes the sheet's place.
    // Empty when it grew; otherwise what went wrong.
    std::string expand(frettle_bench::FrameTimes& times) {
        auto page = review() ? review()->currentItem() : nullptr;
        if (!page || !page->paperController()) return "no worry is centred";
        tapOn(*page->paperController()->asset());
        times.frames(*this, 60);
        if (!review()->itemIsExpanded())
            return "the tapped worry did not grow (" + review()->reviewState()->name() + ")";
        if (!actionList()) return "the grown worry shows no action list";
        int rows = actionList()->list()->length();
        if (rows != MANY_ACTIONS + 1)
            return "the action list has " + std::to_string(rows) + " rows, not 1 + 1,000";
        return {};
    }
    frettle::ActionListView* actionList() {
        auto* expanded = dynamic_cast<frettle::ReviewStateItemExpanded*>(review()->reviewState());
        return expanded ? dynamic_cast<frettle::ActionListView*>(expanded->actionListView().get())
                        : nullptr;
    }
};

// The worry with 1,000 actions grown to its action list and back, every frame of both.
void BM_ReviewExpand1000Actions(benchmark::State& state) {
    ReviewActionsApp app;
    frettle_bench::FrameTimes times;
    for (auto _ : state) {
        if (auto why = app.expand(times); !why.empty()) {
            state.SkipWithError(why.c_str());
            return;
        }
        // The footer's Back (its clip spans the whole footer, "Let it go" included).
        app.review()->backButton()->accessible()->performDefault();
        times.frames(app, 60);
    }
    times.report(state);
}
BENCHMARK(BM_ReviewExpand1000Actions)->Iterations(10)->Unit(benchmark::kMillisecond);

// The 1,000 actions scrolled up and down by a finger.
void BM_ReviewActionsScrollFrame(benchmark::State& state) {
    ReviewActionsApp app;
    frettle_bench::FrameTimes unused;
    if (auto why = app.expand(unused); !why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    frettle_bench::FrameTimes times;
    times.fingerScrolling(state, app, W * 0.5, H * 0.7);
    if (app.actionList()->list()->scroll() == 0)
        state.SkipWithError("the drag did not scroll the actions");
    times.report(state);
}
BENCHMARK(BM_ReviewActionsScrollFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
