// The first read of a stored list of 10,000 worries in a fresh process, as at every start: no
// code, allocator or date parsing warmed by an earlier read. Each run is a new process (this
// benchmark executable started again in its cold-read mode).

#include "bench/ColdReadBench.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/model/WorryList.h"
#include "tools/harness/ChildProcess.h"

namespace frettle_bench {

// Both halves of one measurement are here. BM_FromJSONFreshProcess writes a generated list to a
// temporary file and starts this same executable once per iteration; in that child,
// coldReadWorries parses the file and prints one line, which the parent scans for the time. The
// printed text and the scan format must therefore change together. Only fromJSON is timed: the
// file is already in memory when the clock starts, and starting the process is not counted.
int coldReadWorries(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string stored = text.str();
    auto dispatcher = std::make_shared<rt::EventDispatcher>();
    frettle::WorryList list(dispatcher);
    auto begin = std::chrono::steady_clock::now();
    list.fromJSON(stored);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count();
    std::printf("cold read: %.3f ms, %zu worries\n", ms, list.size());
    list.release();
    return 0;
}

}  // namespace frettle_bench

namespace {

using frettle::DateUtil;
using frettle::harness::ChildProcess;

constexpr int COLD_READ_WORRIES = 10000;

// A stored list as the app writes it: each worry's own stored form, two actions each.
std::string coldReadStoredList() {
    std::string out = R"({"worries":[)";
    for (int i = 0; i < COLD_READ_WORRIES; ++i) {
        auto w = frettle::Worry::create();
        w->setText("Will the train be cancelled again tomorrow morning? #" + std::to_string(i));
        w->setWorryCount(i % 5);
        // Stays within 1 to 28, which every month has: worry 27 gets day 28 and worry 28 starts
        // again at day 1.
        const int day = 1 + i % 28;
        w->setCreatedDateString(DateUtil::formatTimeStamp({2026, 3, day, 8, i % 60, 0, 0, 0, 600}));
        for (int a = 0; a < 2; ++a) {
            frettle::WorryAction action;
            action.setText("Check the timetable the night before, " + std::to_string(a));
            action.setDateString(DateUtil::formatTimeStamp({2026, 4, day, 19, a, 0, 0, 0, 600}));
            w->addAction(std::move(action));
        }
        out += (i ? "," : "") + w->storedJson();
    }
    return out + "]}";
}

void BM_FromJSONFreshProcess(benchmark::State& state) {
    char pattern[] = "/tmp/frettle-cold-read-XXXXXX";
    // mkstemp is used for its unique name; the descriptor is closed and the file opened again as a
    // stream.
    const int fd = mkstemp(pattern);
    if (fd < 0) {
        state.SkipWithError("no temporary file");
        return;
    }
    close(fd);
    const std::string file = pattern;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any child reads it.
    std::ofstream(file, std::ios::binary) << coldReadStoredList();
    ChildProcess::Options o;
    // The link leads to the executable now running, whatever directory or name it was started
    // with.
    o.argv = {std::filesystem::read_symlink("/proc/self/exe").string(), "--cold-read-worries",
              file};
    std::vector<double> ms;
    for (auto _ : state) {
        std::string why;
        auto child = ChildProcess::start(o, &why);
        auto exit = child ? child->wait(60000) : std::nullopt;
        double took = -1;
        std::size_t read = 0;
        // A run counts only if it exited cleanly, both numbers were scanned and the whole list was
        // read. A list cut short would otherwise pass for a fast read.
        if (!exit || !exit->cleanExit() ||
            std::sscanf(child->out().c_str(), "cold read: %lf ms, %zu worries", &took, &read) !=
                2 ||
            read != COLD_READ_WORRIES) {
            state.SkipWithError(
                ("the cold read failed: " + why + (child ? child->err() : "")).c_str());
            // Leaves the loop rather than the function, so that the temporary file is still
            // removed.
            break;
        }
        ms.push_back(took);
        state.SetIterationTime(took / 1000.0);
    }
    std::filesystem::remove(file);
    // Empty when the first run failed; the index and back() below need at least one sample.
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.SetLabel("fresh process each run");
}
BENCHMARK(BM_FromJSONFreshProcess)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
