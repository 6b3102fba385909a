// The real executable left alone in its window on a private X server: how often its process
// wakes while nothing moves. Aim: about once a second, for the period clock, and no more.

#include <benchmark/benchmark.h>

#include <dirent.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "tools/harness/ChildProcess.h"
#include "tools/harness/WindowSession.h"

namespace {

using frettle::harness::AppLog;
using frettle::harness::ChildProcess;
using frettle::harness::WindowSession;

constexpr int IDLE_SECONDS = 60;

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

// The intro page after a first start: the app's own process, 60 s with nothing touched.
void BM_IdleWakeUpsIntroWindow(benchmark::State& state) {
    std::string why;
    auto session = WindowSession::start(&why);
    if (!session) {
        state.SkipWithError(why.c_str());
        return;
    }
    const ChildProcess::Options o = session->options({}, AppLog::Off);
    double perMinute = -1;
    std::string busiest;
    for (auto _ : state) {
        auto app = ChildProcess::start(o, &why);
        if (!app) {
            state.SkipWithError(why.c_str());
            break;
        }
        // Splash, intro and its entrance are over well within this.
        bool mapped = session->waitForWindow(*app, 30000) != 0;
        app->waitUntil([] { return false; }, 6000);
        if (!mapped || !app->running()) {
            state.SkipWithError(("the window did not stay open: " + app->err()).c_str());
            break;
        }
        auto before = idleWindowSwitches(app->pid());
        app->waitUntil([] { return false; }, IDLE_SECONDS * 1000, 1000);
        auto after = idleWindowSwitches(app->pid());
        perMinute = static_cast<double>(idleWindowTotal(after) - idleWindowTotal(before)) * 60.0 /
                    IDLE_SECONDS;
        long long most = -1;
        for (const auto& [thread, n] : after) {
            long long woke = n - (before.count(thread) ? before[thread] : 0);
            if (woke > most) {
                most = woke;
                busiest = thread + " " + std::to_string(woke);
            }
        }
        app->signal(SIGTERM);
        app->wait(15000);
    }
    state.counters["wakeups_per_min"] = perMinute;
    state.SetLabel("aim about 60/min; real executable; busiest thread " + busiest);
}
BENCHMARK(BM_IdleWakeUpsIntroWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
