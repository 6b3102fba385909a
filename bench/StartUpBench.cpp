// The real executables as a person meets them: the window's first frame after the process
// starts (on a private X server), against a floor program started in turn with it, and the peak
// memory of the whole screenshot tour.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tools/harness/ChildProcess.h"
#include "tools/harness/WindowSession.h"

namespace {

using frettle::harness::AppLog;
using frettle::harness::ChildProcess;
using frettle::harness::WindowSession;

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

double p50(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// From just before the process is created (so exec, loading the libraries and static set-up
// count) to the moment the window's first frame — the launch picture — has been handed to the
// X server; the floor program (SDL2 + Cairo + Pango, one line of text) is started in turn with
// it, in the same run, so the ratio holds however fast the machine is today.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    std::string why;
    auto session = WindowSession::start(&why);
    if (!session) {
        state.SkipWithError(why.c_str());
        return;
    }
    ChildProcess::Options app = session->options({"--exit-after-first-frame"}, AppLog::Off);
    ChildProcess::Options floor = app;
    floor.argv = {FRETTLE_STARTUP_FLOOR_PATH};
    // Milliseconds from before the start to the first frame; -1 (with the error set) on failure.
    auto timeStart = [&](const ChildProcess::Options& o, double* sinceMain) -> double {
        std::int64_t before = ChildProcess::monotonicMicros();
        auto child = ChildProcess::start(o, &why);
        if (!child) {
            state.SkipWithError(why.c_str());
            return -1;
        }
        auto exit = child->wait(RUN_TIMEOUT_MS);
        long long at = firstFrameMonotonic(child->out());
        if (!exit || !exit->cleanExit() || at < 0) {
            state.SkipWithError(
                (o.argv[0] + " did not report a first frame: " + child->err()).c_str());
            return -1;
        }
        if (sinceMain) *sinceMain = sinceMainMs(child->out());
        return static_cast<double>(at - before) / 1000.0;
    };
    // One untimed start of each first: the data folder is made and the font cache is warm after
    // it, as on every start but the very first.
    if (timeStart(app, nullptr) < 0 || timeStart(floor, nullptr) < 0) return;
    std::vector<double> ms, fromMain, floorMs, ratios;
    for (auto _ : state) {
        double main = 0;
        double a = timeStart(app, &main);
        double f = a < 0 ? -1 : timeStart(floor, nullptr);
        if (a < 0 || f < 0) return;
        ms.push_back(a);
        fromMain.push_back(main);
        floorMs.push_back(f);
        ratios.push_back(a / f);
        state.SetIterationTime(a / 1000.0);
    }
    if (ms.empty()) return;
    state.counters["p50_ms"] = p50(ms);
    state.counters["max_ms"] = *std::max_element(ms.begin(), ms.end());
    state.counters["from_main_p50_ms"] = p50(fromMain);
    state.counters["floor_p50_ms"] = p50(floorMs);
    // Aim: at most 1.3.
    state.counters["vs_floor_p50"] = p50(ratios);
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
        // The tour reports its own high-water mark: the child's ru_maxrss would include this
        // benchmark process, whose memory the spawn's exec was started from.
        double tourMb = 0;
        auto at = tour->out().find("peak resident memory: ");
        if (at == std::string::npos ||
            std::sscanf(tour->out().c_str() + at, "peak resident memory: %lf MB", &tourMb) != 1) {
            state.SkipWithError("the tour did not report its peak resident memory");
            return;
        }
        peakMb = std::max(peakMb, tourMb);
    }
    state.counters["peak_rss_MB"] = peakMb;
}
BENCHMARK(BM_TourPeakMemory1080)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
