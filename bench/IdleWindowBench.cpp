// The real executable left alone in its window on a private X server: how often its process
// wakes while nothing moves. Aim: about once a second, for the period clock, and no more.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchApp.h"
#include "src/model/Settings.h"
#include "src/model/Time.h"
#include "tools/harness/ChildProcess.h"
#include "tools/harness/WindowSession.h"

namespace {

using frettle::harness::AppLog;
using frettle::harness::ChildProcess;
using frettle::harness::WindowSession;

constexpr int IDLE_SECONDS = 60;

// A local hour twelve hours from now: the period is far off and the home screen stays locked.
int idleWindowHoursAway() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return (local.tm_hour + 12) % 24;
}

// Context switches (voluntary and not) of each thread of the process, by thread name: each
// wake of a sleeping thread is one.
std::map<std::string, long long> idleWindowSwitches(int pid) {
    std::map<std::string, long long> byThread;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return byThread;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(tasks + "/" + entry->d_name + "/status");
        std::string line, name;
        long long n = 0;
        while (std::getline(status, line)) {
            if (line.rfind("Name:", 0) == 0) name = line.substr(6);
            if (line.find("ctxt_switches:") != std::string::npos)
                n += std::stoll(line.substr(line.find(':') + 1));
        }
        byThread[name + "/" + entry->d_name] += n;
    }
    closedir(dir);
    return byThread;
}

long long idleWindowTotal(const std::map<std::string, long long>& m) {
    long long t = 0;
    for (const auto& [name, n] : m) t += n;
    return t;
}

// The main thread's context switches alone (its thread id is the process's).
long long idleWindowUiSwitches(int pid, const std::map<std::string, long long>& m) {
    const std::string suffix = "/" + std::to_string(pid);
    for (const auto& [name, n] : m)
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return n;
    return 0;
}

// The window started with `args`, left alone until what moves after the start has stopped,
// then for IDLE_SECONDS with nothing touched. With FRETTLE_IDLE_SHOT set, the window's picture
// at the end goes to that file prefix followed by `shotName`.png.
void idleWindowRun(benchmark::State& state, std::vector<std::string> args, const char* shotName) {
    std::string why;
    auto session = WindowSession::start(&why);
    if (!session) {
        state.SkipWithError(why.c_str());
        return;
    }
    const ChildProcess::Options o = session->options(std::move(args), AppLog::Off);
    double perMinute = -1, uiPerMinute = -1, settledAfter = -1;
    for (auto _ : state) {
        auto app = ChildProcess::start(o, &why);
        if (!app) {
            state.SkipWithError(why.c_str());
            break;
        }
        const auto started = std::chrono::steady_clock::now();
        unsigned long window = session->waitForWindow(*app, 30000);
        // The splash, the first screen's entrance and the sounds' tails take seconds; idle is
        // from when the main thread has slept through two seconds but for its clock.
        long long last = -1;
        int quietSeconds = 0;
        for (int second = 0; window && app->running() && second < 60 && quietSeconds < 2;
             ++second) {
            app->waitUntil([] { return false; }, 1000);
            long long now = idleWindowUiSwitches(app->pid(), idleWindowSwitches(app->pid()));
            quietSeconds = last >= 0 && now - last <= 2 ? quietSeconds + 1 : 0;
            last = now;
        }
        if (!window || !app->running() || quietSeconds < 2) {
            state.SkipWithError(("the window did not open and settle: " + app->err()).c_str());
            break;
        }
        settledAfter =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        auto before = idleWindowSwitches(app->pid());
        app->waitUntil([] { return false; }, IDLE_SECONDS * 1000, 1000);
        auto after = idleWindowSwitches(app->pid());
        perMinute = static_cast<double>(idleWindowTotal(after) - idleWindowTotal(before)) * 60.0 /
                    IDLE_SECONDS;
        uiPerMinute = static_cast<double>(idleWindowUiSwitches(app->pid(), after) -
                                          idleWindowUiSwitches(app->pid(), before)) *
                      60.0 / IDLE_SECONDS;
        if (const char* shot = std::getenv("FRETTLE_IDLE_SHOT")) {
            if (auto image = session->x().capture(window))
                image->savePng(std::string(shot) + shotName + ".png");
        }
        app->signal(SIGTERM);
        app->wait(15000);
    }
    state.counters["wakeups_per_min"] = perMinute;
    state.counters["ui_thread_per_min"] = uiPerMinute;
    state.counters["settled_after_s"] = settledAfter;
    state.SetLabel("aim about 60/min; real executable");
}

// The intro page after a first start: the app's own process with nothing touched.
void BM_IdleWakeUpsIntroWindow(benchmark::State& state) { idleWindowRun(state, {}, "intro"); }
BENCHMARK(BM_IdleWakeUpsIntroWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

// The locked home screen of a returning user (the intro turned off, the period hours away):
// the data folder is made by the app itself on the headless host, then the executable starts
// on it.
void BM_IdleWakeUpsHomeWindow(benchmark::State& state) {
    std::string dataDir;
    {
        frettle_bench::BenchApp app(375, 667);
        app.start();
        if (auto* settings =
                frettle::AppComponent::modelAs<frettle::Settings>(frettle::ModelList::SETTINGS))
            settings->setDontShowIntro(true);
        app.send(frettle::AppEvent::SET_FRETTLE,
                 frettle::EventData{{"frettle", frettle::Time(idleWindowHoursAway(), 0)},
                                    {"duration", 900}});
        app.send(frettle::AppEvent::NAV_HOME);
        app.host.advance(4000);
        // Moved out, so that the app's teardown leaves the folder the executable starts on.
        dataDir = std::move(app.folder);
        app.folder.clear();
    }
    idleWindowRun(state, {"--data-dir", dataDir}, "home");
    std::error_code ec;
    std::filesystem::remove_all(dataDir, ec);
}
BENCHMARK(BM_IdleWakeUpsHomeWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
