// The home screen left open: one simulated hour of the idle, locked screen on the virtual clock
// (the period model reports every second, every report is followed by a present), counting the
// frames that actually drew something; and the cost of one frame of the unlock animation at
// 750 × 1334, drawn into memory and presented into a real window.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/host/HeadlessHost.h"
#include "runtime/host/SdlHost.h"
#include "runtime/store/Storage.h"
#include "src/Main.h"
#include "src/controller/NavigationController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/model/Frettle.h"
#include "src/view/home/FrettleStateReady.h"
#include "src/view/home/FrettleStateUnlocked.h"
#include "src/view/home/HomeView.h"

#include "bench/BenchApp.h"
#include "bench/DesignCanvas.h"
#include "tools/harness/VirtualDisplay.h"

using frettle_bench::H;
using frettle_bench::W;

using frettle_bench::FRAME_MS;

namespace {

using frettle::AppComponent;
using frettle::AppEvent;
using frettle::EventData;
using frettle::HomeView;

// The real app, booted on the headless host with a period set, showing the home screen.
struct HomeApp : frettle_bench::BenchApp {
    HomeApp(int startHour, int startMinute, int durationSeconds) : BenchApp(W, H) {
        // 08:00 local.
        host.clock().setLocal(rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = 8});
        start();
        send(AppEvent::SET_FRETTLE, EventData{{"frettle", frettle::Time(startHour, startMinute)},
                                              {"duration", durationSeconds}});
        send(AppEvent::NAV_HOME);
        host.advance(4000);
        host.render();
    }
    HomeView* home() { return currentViewAs<HomeView>(); }
};

void BM_HomeIdleHour(benchmark::State& state) {
    // The period is at 22:00: fourteen hours of a filling ring, far from its 98 % cap.
    HomeApp app(22, 0, 900);
    if (!app.home()) {
        state.SkipWithError("the home screen did not open");
        return;
    }
    std::uint64_t drawn = 0, framesRun = 0, hours = 0;
    for (auto _ : state) {
        const auto drawnBefore = app.host.renderer().stats().framesRendered;
        const auto runBefore = app.host.framesRun();
        for (int second = 0; second < 3600; ++second) {
            app.host.advance(1000);
            app.host.render();
        }
        drawn += app.host.renderer().stats().framesRendered - drawnBefore;
        framesRun += app.host.framesRun() - runBefore;
        ++hours;
    }
    state.counters["frames_drawn_per_hour"] = hours ? double(drawn) / double(hours) : 0;
    state.counters["frames_run_per_hour"] = hours ? double(framesRun) / double(hours) : 0;
    // What the ring's 100-second steps alone would need.
    state.counters["ring_steps_per_hour"] = 36;
}
BENCHMARK(BM_HomeIdleHour)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_HomeUnlockFrame(benchmark::State& state) {
    HomeApp app(8, 30, 1200);
    auto* home = app.home();
    if (!home) {
        state.SkipWithError("the home screen did not open");
        return;
    }
    // Inside the period, so the clock's reports keep the badge unlocked.
    auto& model = *AppComponent::modelAs<frettle::Frettle>(frettle::ModelList::FRETTLE);
    app.host.clock().setEpochMs(model.windowAt(app.host.clock().epochMs()).startMs + 1000);
    auto restart = [&] {
        home->setFrettleState(home->stateReady());
        home->setFrettleState(home->stateUnlocked());
    };
    restart();
    std::vector<double> frameMicros;
    for (auto _ : state) {
        const auto& timeline = home->stateUnlocked()->timeline();
        if (!timeline || timeline->progress() >= 1) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        auto begin = std::chrono::steady_clock::now();
        app.host.advance(FRAME_MS);
        app.host.render();
        frameMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    if (!frameMicros.empty()) {
        state.counters["p50_frame_us"] = frameMicros[frameMicros.size() / 2];
        state.counters["p95_frame_us"] =
            frameMicros[std::size_t(double(frameMicros.size() - 1) * 0.95)];
    }
}
BENCHMARK(BM_HomeUnlockFrame)->Unit(benchmark::kMicrosecond);

// The real app in a real window (the SDL host on a private X server), its clock virtual and
// stepped a frame at a time, so that the same animation plays whatever the machine's speed.
struct WindowHomeApp {
    std::unique_ptr<frettle::harness::VirtualDisplay> display;
    std::string folder;
    std::unique_ptr<rt::Storage> storage;
    rt::VirtualClock* clock = nullptr;
    std::unique_ptr<rt::SdlHost> host;
    std::shared_ptr<frettle::Main> main;
    std::optional<std::string> oldDisplay, oldWayland;

    explicit WindowHomeApp(std::string& why) {
        display = frettle::harness::VirtualDisplay::start(1280, 1440, &why);
        if (!display) return;
        if (const char* d = std::getenv("DISPLAY")) oldDisplay = d;
        if (const char* w = std::getenv("WAYLAND_DISPLAY")) oldWayland = w;
        setenv("DISPLAY", display->name().c_str(), 1);
        unsetenv("WAYLAND_DISPLAY");
        char pattern[] = "/tmp/frettle-bench-XXXXXX";
        if (mkdtemp(pattern)) folder = pattern;
        AppComponent::clearRegistries();
        storage = std::make_unique<rt::Storage>(folder);
        storage->makeCurrent();
        rt::SdlHostOptions options;
        options.size = {W, H};
        options.makeClock = [this] {
            auto c = std::make_unique<rt::VirtualClock>();
            clock = c.get();
            return c;
        };
        host = rt::SdlHost::open(options, &why);
    }
    WindowHomeApp(const WindowHomeApp&) = delete;
    WindowHomeApp& operator=(const WindowHomeApp&) = delete;
    ~WindowHomeApp() {
        if (main) main->removeFromParent();
        main.reset();
        frettle::Device::reset();
        AppComponent::clearRegistries();
        host.reset();
        storage.reset();
        std::error_code ec;
        if (!folder.empty()) std::filesystem::remove_all(folder, ec);
        if (oldDisplay)
            setenv("DISPLAY", oldDisplay->c_str(), 1);
        else
            unsetenv("DISPLAY");
        if (oldWayland) setenv("WAYLAND_DISPLAY", oldWayland->c_str(), 1);
    }

    // Frames at 60 Hz on the virtual clock, each drawn and presented in the window.
    void advance(double ms) {
        for (double t = 0; t < ms; t += FRAME_MS) {
            clock->advanceMicros(static_cast<std::int64_t>(FRAME_MS * 1000));
            host->frame();
        }
    }
    void send(const std::string& type, EventData data = {}) {
        AppEvent e(type, std::move(data));
        main->dispatcher()->dispatchEvent(e);
    }
    // As HomeApp: 08:00 local, the period set, the home screen shown and settled.
    HomeView* openHome(int startHour, int startMinute, int durationSeconds) {
        clock->setLocal(rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = 8});
        main = frettle::Main::create();
        host->stage().addChild(main);
        advance(4300);
        send(AppEvent::SET_FRETTLE, EventData{{"frettle", frettle::Time(startHour, startMinute)},
                                              {"duration", durationSeconds}});
        send(AppEvent::NAV_HOME);
        advance(4000);
        auto* nav = AppComponent::controllerAs<frettle::NavigationController>(
            frettle::ControllerList::ROOT_NAV);
        return nav ? dynamic_cast<HomeView*>(nav->currentView().get()) : nullptr;
    }
};

// BM_HomeUnlockFrame with each frame presented into the window as a person sees it: the
// frame's own work, its drawing and the copy of what changed to the X server.
void BM_HomeUnlockFrameInWindow(benchmark::State& state) {
    std::string why;
    WindowHomeApp app(why);
    if (!app.host) {
        state.SkipWithError(why.c_str());
        return;
    }
    auto* home = app.openHome(8, 30, 1200);
    if (!home) {
        state.SkipWithError("the home screen did not open");
        return;
    }
    auto& model = *AppComponent::modelAs<frettle::Frettle>(frettle::ModelList::FRETTLE);
    app.clock->setEpochMs(model.windowAt(app.clock->epochMs()).startMs + 1000);
    auto restart = [&] {
        home->setFrettleState(home->stateReady());
        home->setFrettleState(home->stateUnlocked());
    };
    restart();
    std::vector<double> frameMicros;
    const auto presentsBefore = app.host->stats().presents;
    const auto presentMicrosBefore = app.host->stats().presentWallMicros;
    for (auto _ : state) {
        const auto& timeline = home->stateUnlocked()->timeline();
        if (!timeline || timeline->progress() >= 1) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        app.clock->advanceMicros(static_cast<std::int64_t>(FRAME_MS * 1000));
        auto begin = std::chrono::steady_clock::now();
        app.host->frame();
        frameMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin)
                .count());
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    if (frameMicros.empty()) return;
    const double presents = static_cast<double>(app.host->stats().presents - presentsBefore);
    state.counters["p50_frame_us"] = frameMicros[frameMicros.size() / 2];
    // Aim: under 2 ms.
    state.counters["p95_frame_us"] =
        frameMicros[std::size_t(double(frameMicros.size() - 1) * 0.95)];
    state.counters["presented_share"] = presents / static_cast<double>(frameMicros.size());
    state.counters["present_mean_us"] =
        presents > 0
            ? static_cast<double>(app.host->stats().presentWallMicros - presentMicrosBefore) /
                  presents
            : 0;
}
BENCHMARK(BM_HomeUnlockFrameInWindow)->Unit(benchmark::kMicrosecond);

}  // namespace
