#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <dirent.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "runtime/sound/SdlMixerBackend.h"
#include "runtime/sound/SoundManager.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Set by the mixer's thread the first time it mixes after being armed.
std::atomic<bool> g_armed{false};
std::atomic<SteadyClock::rep> g_mixedAt{0};

void onMixed(void*, Uint8*, int) {
    if (g_armed.exchange(false)) g_mixedAt = SteadyClock::now().time_since_epoch().count();
}

// The real audio driver when there is one, else SDL's dummy driver (which plays nowhere but
// runs the same thread and mixing).
std::unique_ptr<rt::SdlMixerBackend> openMixer(std::string& why) {
    auto mixer = rt::SdlMixerBackend::open({}, &why);
    if (!mixer) mixer = rt::SdlMixerBackend::open({.driver = "dummy"}, &why);
    return mixer;
}

double msSince(SteadyClock::time_point start, SteadyClock::rep end) {
    return std::chrono::duration<double, std::milli>(SteadyClock::duration(end) -
                                                     start.time_since_epoch())
        .count();
}

double percentileOf(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// The first sound after the device was let go of for silence: from the request until SDL_mixer
// reports the channel playing (the device opened again on the way), and until the device's
// thread has mixed its first buffer with it. Aim: both within a frame or two (33 ms).
void BM_FirstSoundAfterDeviceClosed(benchmark::State& state) {
    std::string why, error;
    auto mixer = openMixer(why);
    if (!mixer) {
        state.SkipWithError(("no audio device: " + why).c_str());
        return;
    }
    const std::string file = rt::SoundManager::defaultFolder() + "/ButtonTapSound.ogg";
    if (!mixer->load(file, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> playingMs, mixedMs;
    for (auto _ : state) {
        mixer->closeDevice();
        const auto start = SteadyClock::now();
        mixer->play({.id = "TAP", .file = file});
        const bool playing = mixer->playingChannels() > 0;
        const double untilPlaying = msSince(start, SteadyClock::now().time_since_epoch().count());
        g_mixedAt = 0;
        Mix_SetPostMix(onMixed, nullptr);
        g_armed = true;
        // Bounded: a driver that never calls back fails the row instead of hanging it.
        const auto deadline = start + std::chrono::seconds(2);
        while (g_mixedAt == 0 && SteadyClock::now() < deadline) std::this_thread::yield();
        if (!playing || g_mixedAt == 0) {
            state.SkipWithError("the sound did not start");
            break;
        }
        playingMs.push_back(untilPlaying);
        mixedMs.push_back(msSince(start, g_mixedAt));
        state.SetIterationTime(mixedMs.back() / 1000);
    }
    g_armed = false;
    state.counters["p50_until_playing_ms"] = percentileOf(playingMs, 0.5);
    state.counters["p90_until_playing_ms"] = percentileOf(playingMs, 0.9);
    state.counters["p50_until_mixed_ms"] = percentileOf(mixedMs, 0.5);
    state.counters["p90_until_mixed_ms"] = percentileOf(mixedMs, 0.9);
    state.SetLabel(mixer->driver() + " driver");
}
BENCHMARK(BM_FirstSoundAfterDeviceClosed)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

// Voluntary context switches of every thread of this process.
long long processWakeUps() {
    long long total = 0;
    DIR* dir = opendir("/proc/self/task");
    if (!dir) return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        std::ifstream status(std::string("/proc/self/task/") + entry->d_name + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
                total += std::stoll(line.substr(line.find(':') + 1));
    }
    closedir(dir);
    return total;
}

// Wake-ups per second of the process while nothing plays, with the device held open and once it
// was let go of. Aim: none with the device closed (the app's own clock is not running here).
void BM_IdleWakeUpsWithDeviceOpenAndClosed(benchmark::State& state) {
    std::string why;
    auto mixer = openMixer(why);
    if (!mixer) {
        state.SkipWithError(("no audio device: " + why).c_str());
        return;
    }
    auto wakeUpsOver = [](std::chrono::milliseconds span) {
        const long long before = processWakeUps();
        std::this_thread::sleep_for(span);
        // The measuring thread's own sleep is one of them.
        return static_cast<double>(processWakeUps() - before - 1) * 1000.0 /
               static_cast<double>(span.count());
    };
    double open = 0, closed = 0;
    for (auto _ : state) {
        mixer->openDevice();
        open = wakeUpsOver(std::chrono::milliseconds(2000));
        mixer->closeDevice();
        closed = wakeUpsOver(std::chrono::milliseconds(2000));
    }
    state.counters["open_wakeups_per_s"] = open;
    state.counters["closed_wakeups_per_s"] = closed;
    state.SetLabel(mixer->driver() + " driver");
}
BENCHMARK(BM_IdleWakeUpsWithDeviceOpenAndClosed)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
