// The heaviest moving frame of each screen that has no row elsewhere, at 750 × 1334, on the
// real app over a real store: the splash's animation from the first frame, the intro's pages
// turned by a finger, the period's wheel spun, the menu sliding open and shut, My Worries opened
// and scrolled with 1,000 worries written, a settings switch thrown, the information screens
// scrolled, the home and review helps, and the lock screen refusing wrong PINs.
// Each row reports every frame's p50, p95 and slowest, frames drawn included.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "runtime/display/DisplayObject.h"
#include "runtime/event/InputEvents.h"
#include "src/controller/AppLockController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/model/Settings.h"
#include "src/model/WorryStatus.h"
#include "src/view/LoginView.h"
#include "src/view/ScrollingListView.h"
#include "src/view/SetFrettleView.h"
#include "src/view/SetTimeView.h"
#include "src/view/help/HomeHelpView.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/home/HomeView.h"
#include "src/view/info/InfoView.h"
#include "src/view/intro/IntroHelpView.h"
#include "src/view/intro/IntroView.h"
#include "src/view/menu/MenuView.h"
#include "src/view/myworries/MyWorriesView.h"
#include "src/view/review/ReviewView.h"
#include "src/view/settings/PinKeypad.h"
#include "src/view/settings/SettingsView.h"

#include "bench/BenchApp.h"
#include "bench/DesignCanvas.h"
#include "bench/FrameTimes.h"

namespace {

using frettle::AppComponent;
using frettle::AppEvent;
using frettle::Settings;
using frettle_bench::FrameTimes;
constexpr int SCREENS_W = frettle_bench::W, SCREENS_H = frettle_bench::H;

constexpr int MY_WORRIES_COUNT = 1000;

// The real app past its first run (a period at 21:30 stored, the clock at 08:05, so the home
// screen is locked), with `worries` written; showing home.
struct ScreensApp : frettle_bench::BenchApp {
    explicit ScreensApp(int worries = 0) : BenchApp(SCREENS_W, SCREENS_H) {
        host.clock().setLocal(
            rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = 8, .minute = 5});
        auto& store = storage->local(Settings::STORE_NAME);
        store.save(Settings::FRETTLE, std::string("21:30"));
        store.save(Settings::MY_WORRIES_HELP_VIEWED, std::int64_t{1});
        if (worries > 0)
            store.save(Settings::WORRIES,
                       storedWorriesJson(worries, frettle::WorryStatus::UNRESOLVED));
        start();
        go(AppEvent::NAV_HOME);
    }
    void go(const std::string& request) {
        send(request);
        host.advance(3000);
        host.render();
    }
};

// A finger on `item` dragged by (dx, dy) over `steps` frames, each frame timed, then lifted and
// `settle` more frames timed while the screen comes to rest.
void timedDrag(frettle_bench::BenchApp& app, FrameTimes& times, const rt::DisplayObject& item,
               double dx, double dy, int steps, int settle) {
    rt::Point p = frettle_bench::BenchApp::centreOf(item);
    app.host.press(p.x, p.y);
    for (int i = 1; i <= steps; ++i) {
        app.host.move(p.x + dx * i / steps, p.y + dy * i / steps);
        times.frame(app);
    }
    app.host.release(p.x + dx, p.y + dy);
    times.frames(app, settle);
}

// From the first frame the app draws to the first screen after the splash, a fresh app and
// store each time: the frames that load the assets and fonts are in it.
void BM_SplashFrame(benchmark::State& state) {
    FrameTimes times;
    for (auto _ : state) {
        frettle_bench::BenchApp app(SCREENS_W, SCREENS_H);
        app.main = frettle::Main::create();
        app.host.stage().addChild(app.main);
        times.frames(app, 258);  // 4.3 s
    }
    times.report(state);
}
BENCHMARK(BM_SplashFrame)->Iterations(3)->Unit(benchmark::kMillisecond);

// The first run's pages, turned on and back by a finger: the drag and the page settling.
void BM_IntroPageTurnFrame(benchmark::State& state) {
    frettle_bench::BenchApp app(SCREENS_W, SCREENS_H);
    app.start();
    std::shared_ptr<frettle::IntroHelpView> help;
    for (int waited = 0; waited < 10000 && !help; waited += 100) {
        auto* intro = app.currentViewAs<frettle::IntroView>();
        if (intro && intro->helpView() && intro->helpView()->listView()) help = intro->helpView();
        app.host.advance(100);
    }
    if (!help) {
        state.SkipWithError("the intro did not open its pages");
        return;
    }
    app.host.advance(2000);
    FrameTimes times;
    int turn = 0;
    for (auto _ : state) {
        // Three pages on, three back.
        double dx = (turn++ % 6 < 3 ? -0.6 : 0.6) * SCREENS_W;
        timedDrag(app, times, *help->gestures()->view(), dx, 0, 10, 45);
    }
    times.report(state);
}
BENCHMARK(BM_IntroPageTurnFrame)->Iterations(12)->Unit(benchmark::kMillisecond);

// The period's minutes wheel spun a few rows down and back, coasting to rest each time.
void BM_SetPeriodWheelFrame(benchmark::State& state) {
    ScreensApp app;
    app.go(AppEvent::NAV_SET_TIME);
    auto* screen = app.currentViewAs<frettle::SetFrettleView>();
    auto panel = screen ? screen->setTimeView() : nullptr;
    if (!panel || !panel->list(frettle::SetTimeView::MINS)) {
        state.SkipWithError("the time picker did not open");
        return;
    }
    double row = panel->list(frettle::SetTimeView::MINS)->spacing() * panel->picker()->scaleY();
    FrameTimes times;
    int spin = 0;
    for (auto _ : state) {
        double dy = (spin++ % 2 ? 4 : -4) * row;
        timedDrag(app, times, *panel->gestures(frettle::SetTimeView::MINS)->view(), 0, dy, 12, 50);
    }
    times.report(state);
}
BENCHMARK(BM_SetPeriodWheelFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

// The menu opened from the header and closed again, every frame of both slides.
void BM_MenuOpenFrame(benchmark::State& state) {
    ScreensApp app;
    auto* menu = AppComponent::viewAs<frettle::MenuView>(frettle::ViewList::MENU);
    if (!menu || !menu->view()->visible()) {
        state.SkipWithError("the menu button is not showing");
        return;
    }
    FrameTimes times;
    for (auto _ : state) {
        app.tapOn(*menu->menuButton());
        times.frames(app, 40);
        if (!menu->menuOpen()) {
            state.SkipWithError("the menu did not open");
            return;
        }
        app.tapOn(*menu->menuButton());
        times.frames(app, 40);
    }
    times.report(state);
}
BENCHMARK(BM_MenuOpenFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

// My Worries with 1,000 worries written: the panel opened from the header (its rows built as
// they come near the window) and closed, every frame of both.
void BM_MyWorriesOpen1000(benchmark::State& state) {
    ScreensApp app(MY_WORRIES_COUNT);
    auto* panel = AppComponent::viewAs<frettle::MyWorriesView>(frettle::ViewList::MY_WORRIES);
    if (!panel || !panel->view()->visible()) {
        state.SkipWithError("the My Worries toggle is not showing");
        return;
    }
    FrameTimes times;
    for (auto _ : state) {
        app.tapOn(*panel->toggleButton());
        times.frames(app, 40);
        if (!panel->menuOpen() || !panel->worriesListView() ||
            panel->worriesListView()->length() != MY_WORRIES_COUNT) {
            state.SkipWithError("My Worries did not open with every worry");
            return;
        }
        app.tapOn(*panel->toggleButton());
        times.frames(app, 40);
    }
    times.report(state);
}
BENCHMARK(BM_MyWorriesOpen1000)->Iterations(10)->Unit(benchmark::kMillisecond);

// The open My Worries list with 1,000 rows, a finger scrolling it up and down.
void BM_MyWorriesScrollFrame(benchmark::State& state) {
    ScreensApp app(MY_WORRIES_COUNT);
    auto* panel = AppComponent::viewAs<frettle::MyWorriesView>(frettle::ViewList::MY_WORRIES);
    if (!panel) {
        state.SkipWithError("no My Worries panel");
        return;
    }
    app.tapOn(*panel->toggleButton());
    app.host.advance(2000);
    if (!panel->menuOpen()) {
        state.SkipWithError("My Worries did not open");
        return;
    }
    app.host.render();
    FrameTimes times;
    times.fingerScrolling(state, app, SCREENS_W * 0.5, SCREENS_H * 0.6);
    times.report(state);
}
BENCHMARK(BM_MyWorriesScrollFrame)->Unit(benchmark::kMicrosecond);

// The sound switch thrown off and on again, every frame of its slide.
void BM_SettingsSwitchFrame(benchmark::State& state) {
    ScreensApp app;
    app.go(AppEvent::NAV_SETTINGS);
    auto* screen = app.currentViewAs<frettle::SettingsView>();
    if (!screen || !screen->row(frettle::SettingsView::Switch::Sounds)) {
        state.SkipWithError("the settings screen did not open");
        return;
    }
    FrameTimes times;
    for (auto _ : state) {
        app.tapOn(*screen->row(frettle::SettingsView::Switch::Sounds));
        times.frames(app, 30);
    }
    times.report(state);
}
BENCHMARK(BM_SettingsSwitchFrame)->Iterations(20)->Unit(benchmark::kMillisecond);

// An information screen's text dragged down to its end and back, coasting between drags: the
// emergency helplines (0) and About (1).
void BM_InfoScrollFrame(benchmark::State& state) {
    ScreensApp app;
    app.go(state.range(0) == 0 ? AppEvent::NAV_HELP : AppEvent::NAV_ABOUT);
    auto* info = app.currentViewAs<frettle::InfoView>();
    if (!info || !info->list()) {
        state.SkipWithError("the screen did not open");
        return;
    }
    FrameTimes times;
    int drag = 0;
    for (auto _ : state) {
        double dy = (drag++ % 2 ? 0.45 : -0.45) * SCREENS_H;
        timedDrag(app, times, *info->root()->part("bg"), 0, dy, 16, 40);
    }
    if (info->list()->scroll() == 0 && drag > 0 && info->list()->scrollingRequired())
        state.SkipWithError("the drags did not scroll the text");
    times.report(state);
}
BENCHMARK(BM_InfoScrollFrame)->Arg(0)->Arg(1)->Iterations(10)->Unit(benchmark::kMillisecond);

// The home screen's help opened from its button and closed by the back key, every frame.
void BM_HomeHelpFrame(benchmark::State& state) {
    ScreensApp app;
    auto* home = app.currentViewAs<frettle::HomeView>();
    if (!home || !home->homeHelpView()) {
        state.SkipWithError("the home screen has no help");
        return;
    }
    FrameTimes times;
    for (auto _ : state) {
        app.tapOn(*home->homeHelpView()->toggleButton());
        times.frames(app, 45);
        if (!home->homeHelpView()->showing()) {
            state.SkipWithError("the home help did not open");
            return;
        }
        app.host.key(rt::Keys::BACK);
        times.frames(app, 45);
    }
    times.report(state);
}
BENCHMARK(BM_HomeHelpFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

// The review's first-time help, its two pages swiped on and back.
void BM_ReviewHelpPageFrame(benchmark::State& state) {
    ScreensApp app(3);
    app.host.clock().setLocal(
        rt::LocalDateTime{.year = 2026, .month = 3, .day = 10, .hour = 21, .minute = 31});
    app.host.advance(2000);
    app.go(AppEvent::NAV_REVIEW);
    auto* review = app.currentViewAs<frettle::ReviewView>();
    auto* help =
        review ? dynamic_cast<frettle::ReviewHelpView*>(review->helpView().get()) : nullptr;
    if (!help || !help->showing() || !help->listView()) {
        state.SkipWithError("the review's help is not showing");
        return;
    }
    FrameTimes times;
    int turn = 0;
    for (auto _ : state) {
        double dx = (turn++ % 2 ? 0.6 : -0.6) * SCREENS_W;
        timedDrag(app, times, *help->listView(), dx, 0, 10, 45);
    }
    times.report(state);
}
BENCHMARK(BM_ReviewHelpPageFrame)->Iterations(10)->Unit(benchmark::kMillisecond);

// The lock screen after a return to the app: four wrong PINs typed, every frame of the keys
// and of each refusal.
void BM_LockWrongPinFrame(benchmark::State& state) {
    ScreensApp app;
    auto* settings = AppComponent::modelAs<Settings>(frettle::ModelList::SETTINGS);
    if (!settings || !settings->setPin("2580")) {
        state.SkipWithError("the PIN could not be set");
        return;
    }
    app.host.deactivate();
    app.host.advance(1000);
    app.host.activate();
    app.host.advance(1500);
    auto* lock =
        AppComponent::controllerAs<frettle::AppLockController>(frettle::ControllerList::APP_LOCK);
    auto login = lock ? lock->loginView() : nullptr;
    if (!login) {
        state.SkipWithError("the lock screen is not up");
        return;
    }
    FrameTimes times;
    for (auto _ : state) {
        for (int digit : {1, 2, 3, 4}) {
            app.tapOn(*login->keypad().numberKey(digit));
            times.frames(app, 8);
        }
        times.frames(app, 60);
        if (!login->error()) {
            state.SkipWithError("the wrong PIN was not refused");
            return;
        }
    }
    times.report(state);
}
BENCHMARK(BM_LockWrongPinFrame)
    ->Iterations(frettle::Settings::PIN_FAILURES_BEFORE_WAIT - 1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
