// `frettle add` as a person runs it, from creating the process to its exit once the worry is on
// disk, at 10,000 stored worries: with no app running (the verb stores it itself) and with the
// app running in its window on the same folder (the verb hands it over).

#include <benchmark/benchmark.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/platform/HandOverSocket.h"
#include "runtime/store/Storage.h"
#include "src/model/Settings.h"
#include "src/model/Worry.h"
#include "tools/harness/ChildProcess.h"
#include "tools/harness/VirtualDisplay.h"

namespace {

using frettle::harness::ChildProcess;
using frettle::harness::VirtualDisplay;

// Starts the real executable again and again and reports how long each process lived. Every
// benchmark makes a CliBenchHome, a throwaway home with a filled store, and points its children
// there through their environment and, where the store is used, --data-dir. cliBenchRuns holds the
// timing loop for the start and add benchmarks; the comparison with SDL has its own, because it
// alternates two programs. All are registered with UseManualTime, so the time shown is what the
// loops pass to SetIterationTime, and failed or warm-up runs do not count.
constexpr int CLI_BENCH_WORRIES = 10000;
constexpr int CLI_BENCH_TIMEOUT_MS = 60000;

// Owns the temporary folder: the constructor fills it and the destructor deletes it, so it must
// outlive the children that use it.
struct CliBenchHome {
    std::string path;
    CliBenchHome() {
        char pattern[] = "/tmp/frettle-bench-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
        // XDG_RUNTIME_DIR is meant to be open to its owner alone, hence the mode.
        // BM_CliAddToRunningApp points the app here.
        mkdir((path + "/runtime").c_str(), 0700);
        std::string list = R"({"worries":[)";
        for (int i = 0; i < CLI_BENCH_WORRIES; ++i) {
            frettle::Worry w;
            w.setText("A stored worry, number " + std::to_string(i));
            w.setCreatedDateString("Tue Sep 8 21:05:09 GMT+1000 2015");
            list += (i ? "," : "") + w.storedJson();
        }
        // Local to the constructor, so this process has let go of the storage before a child opens
        // the same folder.
        rt::Storage storage(data());
        auto& store = storage.local(frettle::Settings::STORE_NAME);
        store.save(frettle::Settings::WORRIES, list + "]}");
        store.save(frettle::Settings::FRETTLE, std::string("21:30"));
    }
    ~CliBenchHome() {
        std::error_code ec;
        // The error_code form reports a failure without throwing, which a destructor must not do.
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string data() const { return path + "/data"; }
};

// Times runs of the executable with the arguments `args` gives for the n-th run; the first one
// is untimed (the page cache is warm after it).
void cliBenchRuns(benchmark::State& state, const CliBenchHome& home,
                  const std::function<std::vector<std::string>(int)>& args) {
    ChildProcess::Options o;
    o.env = {{"HOME", home.path}, {"XDG_DATA_HOME", home.path + "/default"}};
    std::vector<double> ms;
    int n = 0;
    bool warm = false;
    for (auto _ : state) {
        // Goes round twice in the first iteration, once to warm up and once timed, and once in
        // each later one. As n counts both, 20 iterations make 21 runs, numbered 0 to 20, and each
        // add gets a text of its own.
        for (;;) {
            o.argv = args(n++);
            o.argv.insert(o.argv.begin(), FRETTLE_APP_PATH);
            std::string why;
            // Read before the process is created and again once it has been waited for, so
            // creation and exit are both in the figure.
            std::int64_t before = ChildProcess::monotonicMicros();
            auto add = ChildProcess::start(o, &why);
            if (!add) {
                state.SkipWithError(why.c_str());
                return;
            }
            auto exit = add->wait(CLI_BENCH_TIMEOUT_MS);
            double elapsed = static_cast<double>(ChildProcess::monotonicMicros() - before) / 1000.0;
            if (!exit || !exit->cleanExit()) {
                state.SkipWithError(("frettle failed: " + add->err()).c_str());
                return;
            }
            if (!warm) {
                warm = true;
                continue;
            }
            ms.push_back(elapsed);
            // SetIterationTime takes seconds, while elapsed is in milliseconds.
            state.SetIterationTime(elapsed / 1000.0);
            break;
        }
    }
    std::sort(ms.begin(), ms.end());
    // With 20 samples p50 is index 10, the upper of the two middle ones, and p90 is index 18, the
    // second slowest.
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    state.counters["max_ms"] = ms.back();
}

// `frettle add` to durable.
void cliBenchAdds(benchmark::State& state, const CliBenchHome& home) {
    cliBenchRuns(state, home, [&home](int n) {
        return std::vector<std::string>{"add", "--data-dir", home.data(),
                                        "Benchmark worry " + std::to_string(n)};
    });
}

// What every verb pays before it does anything: the process with the app's libraries loaded,
// its options parsed, its help printed.
void BM_CliStart(benchmark::State& state) {
    CliBenchHome home;
    cliBenchRuns(state, home, [](int) { return std::vector<std::string>{"--help"}; });
}
BENCHMARK(BM_CliStart)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// `frettle --help` against a program linked to SDL alone, started in turn, pair by pair after
// one warm-up of each. Aim: at most 1.5 times the floor at the median.
void BM_CliHelpVsSdlFloor(benchmark::State& state) {
    CliBenchHome home;
    ChildProcess::Options o;
    o.env = {{"HOME", home.path}, {"XDG_DATA_HOME", home.path + "/default"}};
    // Runs one command and returns an empty string on success or the reason for the failure. ms is
    // set only if the process started.
    auto timed = [&](std::vector<std::string> argv, double& ms) {
        o.argv = std::move(argv);
        std::string why;
        std::int64_t before = ChildProcess::monotonicMicros();
        auto child = ChildProcess::start(o, &why);
        if (!child) return why;
        auto exit = child->wait(CLI_BENCH_TIMEOUT_MS);
        ms = static_cast<double>(ChildProcess::monotonicMicros() - before) / 1000.0;
        return exit && exit->cleanExit() ? std::string() : o.argv[0] + " failed: " + child->err();
    };
    std::vector<double> help, floor, ratios;
    bool warm = false;
    for (auto _ : state) {
        double helpMs = 0, floorMs = 0;
        // The first iteration makes two passes, and the second overwrites the times of the first,
        // which is how the warm-up is dropped. Later iterations start at 1 and make one pass.
        for (int run = warm ? 1 : 0; run < 2; ++run) {
            std::string why = timed({FRETTLE_APP_PATH, "--help"}, helpMs);
            if (why.empty()) why = timed({FRETTLE_SDL_FLOOR_PATH}, floorMs);
            if (!why.empty()) {
                state.SkipWithError(why.c_str());
                return;
            }
        }
        warm = true;
        state.SetIterationTime(helpMs / 1000.0);
        help.push_back(helpMs);
        floor.push_back(floorMs);
        // The ratio is taken pair by pair, so a slow spell of the machine weighs on both sides.
        // Its median can differ from the ratio of the medians: pairs of 30/20, 40/20 and 33/30 ms
        // give 1.5, while the medians 33 and 20 give 1.65.
        ratios.push_back(floorMs > 0 ? helpMs / floorMs : 0);
    }
    // Takes a copy, so sorting leaves the caller's samples in the order they were measured.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["help_p50_ms"] = median(help);
    state.counters["floor_p50_ms"] = median(floor);
    state.counters["vs_floor_p50"] = median(ratios);
}
BENCHMARK(BM_CliHelpVsSdlFloor)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CliAddWithoutApp(benchmark::State& state) {
    CliBenchHome home;
    cliBenchAdds(state, home);
}
BENCHMARK(BM_CliAddWithoutApp)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CliAddToRunningApp(benchmark::State& state) {
    std::string why;
    auto display = VirtualDisplay::start(1280, 1440, &why);
    if (!display) {
        state.SkipWithError(why.c_str());
        return;
    }
    CliBenchHome home;
    ChildProcess::Options o;
    o.argv = {FRETTLE_APP_PATH, "--data-dir", home.data()};
    // Keeps the app off the desktop of whoever runs this: its display is the virtual one, its bus
    // address lies inside the temporary home and its sound goes to SDL's dummy driver.
    o.env = {{"DISPLAY", display->name()},
             {"WAYLAND_DISPLAY", std::nullopt},
             {"HOME", home.path},
             {"XDG_RUNTIME_DIR", home.path + "/runtime"},
             {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.path + "/no-bus"},
             {"SDL_AUDIODRIVER", "dummy"},
             {"FRETTLE_LOG", std::nullopt}};
    auto app = ChildProcess::start(o, &why);
    // The appearance of this file is the sign that the app is ready, so the adds wait for it.
    const std::string socket = home.data() + "/" + rt::HandOverSocket::FILE_NAME;
    if (!app ||
        !app->waitUntil([&] { return std::filesystem::exists(socket); }, CLI_BENCH_TIMEOUT_MS)) {
        state.SkipWithError(("the app did not open its socket: " + why).c_str());
        return;
    }
    cliBenchAdds(state, home);
    // The app is asked to end and waited for here, because home deletes its data folder on leaving
    // the function.
    app->signal(SIGTERM);
    app->wait(CLI_BENCH_TIMEOUT_MS);
}
BENCHMARK(BM_CliAddToRunningApp)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
