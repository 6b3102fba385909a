// The real executables as a person meets them: the window's first frame after the process
// starts (on a private X server), and the peak memory of the whole screenshot tour.

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/harness/ChildProcess.h"
#include "tools/harness/VirtualDisplay.h"

namespace {

using frettle::harness::ChildProcess;
using frettle::harness::VirtualDisplay;

constexpr int RUN_TIMEOUT_MS = 60000;

class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/frettle-bench-XXXXXX";
        if (mkdtemp(pattern)) _path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!_path.empty()) std::filesystem::remove_all(_path, ec);
    }
    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// "monotonic N us" from the app's first-frame line; -1 when it is not there.
long long firstFrameMonotonic(const std::string& out) {
    auto at = out.find("monotonic ");
    return at == std::string::npos ? -1 : std::atoll(out.c_str() + at + 10);
}

double sinceMainMs(const std::string& out) {
    auto at = out.find("first frame presented: ");
    return at == std::string::npos ? -1 : std::atof(out.c_str() + at + 23);
}

// From just before the process is created (so exec, loading the libraries and static set-up
// count) to the moment the window's first frame has been handed to the X server.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    std::string why;
    auto display = VirtualDisplay::start(1280, 1440, &why);
    if (!display) {
        state.SkipWithError(why.c_str());
        return;
    }
    TempFolder home;
    mkdir((home.path() + "/runtime").c_str(), 0700);
    ChildProcess::Options o;
    o.argv = {FRETTLE_APP_PATH, "--exit-after-first-frame"};
    o.env = {{"DISPLAY", display->name()},
             {"WAYLAND_DISPLAY", std::nullopt},
             {"HOME", home.path()},
             {"XDG_DATA_HOME", home.path() + "/data"},
             {"XDG_RUNTIME_DIR", home.path() + "/runtime"},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path() + "/no-bus"},
             {"SDL_AUDIODRIVER", "dummy"},
             {"FRETTLE_LOG", std::nullopt}};
    // One untimed start first: the data folder is made and the font cache is warm after it, as
    // on every start but the very first.
    bool warm = false;
    std::vector<double> ms, fromMain;
    for (auto _ : state) {
        for (;;) {
            std::int64_t before = ChildProcess::monotonicMicros();
            auto app = ChildProcess::start(o, &why);
            if (!app) {
                state.SkipWithError(why.c_str());
                return;
            }
            auto exit = app->wait(RUN_TIMEOUT_MS);
            long long at = firstFrameMonotonic(app->out());
            if (!exit || !exit->cleanExit() || at < 0) {
                state.SkipWithError(
                    ("the app did not report a first frame: " + app->err()).c_str());
                return;
            }
            if (!warm) {
                warm = true;
                continue;
            }
            double elapsed = static_cast<double>(at - before) / 1000.0;
            ms.push_back(elapsed);
            fromMain.push_back(sinceMainMs(app->out()));
            state.SetIterationTime(elapsed / 1000.0);
            break;
        }
    }
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    std::sort(fromMain.begin(), fromMain.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["from_main_p50_ms"] = fromMain[fromMain.size() / 2];
}
BENCHMARK(BM_StartUpToFirstFrame)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The whole tour at 1080 × 1920 in one process: its peak resident memory as the kernel counts it.
void BM_TourPeakMemory1080(benchmark::State& state) {
    TempFolder out;
    double peakMb = 0;
    for (auto _ : state) {
        std::int64_t before = ChildProcess::monotonicMicros();
        std::string why;
        auto tour = ChildProcess::start(
            {.argv = {FRETTLE_SHOTS_PATH, "--size", "1080x1920", "-o", out.path()}}, &why);
        if (!tour) {
            state.SkipWithError(why.c_str());
            return;
        }
        auto exit = tour->wait(RUN_TIMEOUT_MS);
        if (!exit || !exit->cleanExit()) {
            state.SkipWithError(("the tour failed: " + tour->err()).c_str());
            return;
        }
        state.SetIterationTime(static_cast<double>(ChildProcess::monotonicMicros() - before) / 1e6);
        peakMb = std::max(peakMb, static_cast<double>(exit->usage.ru_maxrss) / 1024.0);
    }
    state.counters["peak_rss_MB"] = peakMb;
}
BENCHMARK(BM_TourPeakMemory1080)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
