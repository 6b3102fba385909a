// Saving as a user feels it. A tap that adds a worry with 1,000 / 10,000 / 100,000 stored: the
// app's frame (the add, its announcement, the list's stored text handed to the store) apart from
// the time until the commit is synced by the store's writer. Every add runs on a fresh store
// connection and a freshly restored list, as the first add after a start does (the operating
// system's file cache is left warm: the machine is shared). A setting's write and a growing 2 MB
// value, each until synced. And the longest step of a start-up that restores 1,000 / 10,000 /
// 100,000 worries on the headless host, the lists read beside the frames as in a window.
//
// Aims: the add's frame under 16.7 ms (p90) at 10,000 and 100,000; durable within 50 ms (p90) at
// 10,000; no start-up step over 50 ms (the longest), with the restore under 0.3 s.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/event/EventDispatcher.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/store/LocalStore.h"
#include "runtime/store/Storage.h"
#include "src/Main.h"
#include "src/controller/AppController.h"
#include "src/core/AppComponent.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/model/Settings.h"
#include "src/model/WorryList.h"
#include "tests/support/TempDir.h"

#include "bench/DesignCanvas.h"

using namespace frettle;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0, Clock::time_point t1) {
    return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The p-th percentile (0..100) of the samples, nearest rank.
double savingPercentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    std::size_t rank = static_cast<std::size_t>(std::ceil(p / 100.0 * double(v.size())));
    return v[std::min(v.size() - 1, rank == 0 ? 0 : rank - 1)];
}

void reportSpread(benchmark::State& state, const std::string& name, const std::vector<double>& ms) {
    state.counters[name + "_p50_ms"] = savingPercentile(ms, 50);
    state.counters[name + "_p90_ms"] = savingPercentile(ms, 90);
    state.counters[name + "_max_ms"] = savingPercentile(ms, 100);
}

WorryPtr benchWorry(std::uint32_t n) {
    auto w = Worry::create();
    w->setText("What if the train is late again and I miss the start of the meeting? #" +
               std::to_string(n));
    w->setWorryCount(int(n % 5));
    w->setCreatedDateString("Mon Sep 7 09:00:00 GMT+1000 2015");
    return w;
}

// A data folder holding `n` worries as the app stores them, made once per size.
struct StoredFolder {
    frettle_test::TempDir dir;
    explicit StoredFolder(int n) {
        // The list's stored form, joined as toJSON() joins it (adding one by one checks every
        // id against all before it).
        std::string text = R"({"worries":[)";
        for (int i = 0; i < n; ++i) {
            if (i > 0) text += ',';
            text += benchWorry(std::uint32_t(i))->storedJson();
        }
        text += "]}";
        rt::LocalStore store(Settings::STORE_NAME, dir / "local/Frettle.sqlite");
        store.save(Settings::WORRIES, text);
        store.save(Settings::USER_ID, std::string("bnch"));
        store.drain();
    }
};

StoredFolder& storedFolder(int n) {
    static std::map<int, std::unique_ptr<StoredFolder>> made;
    auto& slot = made[n];
    if (!slot) slot = std::make_unique<StoredFolder>(n);
    return *slot;
}

// The app's own save path: the list announces the change (nobody here reads its worries, so
// none are copied), and the app controller hands the list's stored text (its worries' kept JSON,
// shared) to the settings, which queue it for the store's writer; the writer joins and commits it.
void BM_TapToDurable(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    StoredFolder& folder = storedFolder(n);
    std::vector<double> frame, durable;
    std::uint32_t next = std::uint32_t(n);
    for (auto _ : state) {
        AppComponent::clearRegistries();
        auto storage = std::make_unique<rt::Storage>(folder.dir.path());
        storage->makeCurrent();
        auto dispatcher = std::make_shared<rt::EventDispatcher>();
        auto settings = std::make_unique<Settings>(dispatcher);
        WorryList list(dispatcher);
        list.setDefaultSort(WorryList::SORT_BY_WORRY_COUNT_DESCENDING);
        list.registerModel(ModelList::WORRY_LIST);
        list.fromJSON(settings->worriesText()->head);
        auto controller = std::make_unique<AppController>(dispatcher);
        rt::LocalStore& listStore = storage->local(Settings::STORE_NAME, Settings::LOCAL_PATH);
        WorryPtr w = benchWorry(next++);

        auto t0 = Clock::now();
        list.add(w);
        auto t1 = Clock::now();
        listStore.waitForCommits();
        auto t2 = Clock::now();
        storage->drain();  // and the log written back
        state.SetIterationTime(msSince(t0, t2) / 1000.0);
        frame.push_back(msSince(t0, t1));
        durable.push_back(msSince(t0, t2));
        if (storage->local(Settings::STORE_NAME).load(Settings::WORRIES) !=
            rt::StoreValue(list.toJSON()))
            state.SkipWithError("the stored list is not the list");

        controller->release();
        controller.reset();
        list.release();
        settings->release();
        settings.reset();
        storage.reset();
    }
    AppComponent::clearRegistries();
    reportSpread(state, "frame", frame);
    reportSpread(state, "durable", durable);
}
BENCHMARK(BM_TapToDurable)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One setting changed, until synced: the save itself (what the frame pays) and the commit.
void BM_SettingWrite(benchmark::State& state) {
    frettle_test::TempDir dir;
    rt::LocalStore store(Settings::STORE_NAME, dir / "local/Frettle.sqlite");
    store.save(Settings::WORRIES, std::string(200000, 'w'));
    store.drain();
    std::vector<double> call, durable;
    std::int64_t value = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        store.save(Settings::MUTED, ++value % 2);
        auto t1 = Clock::now();
        store.waitForCommits();
        auto t2 = Clock::now();
        state.SetIterationTime(msSince(t0, t2) / 1000.0);
        call.push_back(msSince(t0, t1));
        durable.push_back(msSince(t0, t2));
    }
    reportSpread(state, "frame", call);
    reportSpread(state, "durable", durable);
}
BENCHMARK(BM_SettingWrite)->Iterations(200)->UseManualTime()->Unit(benchmark::kMillisecond);

// A 2 MB list that grows by one worry's worth of text with every save, until synced.
void BM_GrowingValue2MB(benchmark::State& state) {
    frettle_test::TempDir dir;
    rt::LocalStore store(Settings::STORE_NAME, dir / "local/Frettle.sqlite");
    std::string value(2'000'000, 'a');
    for (std::size_t i = 0; i < value.size(); ++i) value[i] = char('a' + (i * 13) % 26);
    store.save(Settings::WORRIES, value);
    store.drain();
    std::vector<double> durable;
    for (auto _ : state) {
        value += std::string(180, char('a' + durable.size() % 26));
        auto t0 = Clock::now();
        store.save(Settings::WORRIES, value);
        store.waitForCommits();
        auto t1 = Clock::now();
        state.SetIterationTime(msSince(t0, t1) / 1000.0);
        durable.push_back(msSince(t0, t1));
    }
    reportSpread(state, "durable", durable);
}
BENCHMARK(BM_GrowingValue2MB)->Iterations(100)->UseManualTime()->Unit(benchmark::kMillisecond);

// The real app starting on a folder with 1,000 / 10,000 / 100,000 worries on the headless host,
// which here does not settle the stores' work at its steps: as in a window, the lists are read
// beside the frames and the splash hands over when they are ready. Each step is one frame's
// worth of virtual time (its timers and its frame), timed on the wall clock; the aim is that no
// step takes longer than 50 ms (the longest step, max over the runs). The restore's own time is
// BM_RestoreStoredWorries100k's.
void BM_StartUpWithStored(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    StoredFolder& folder = storedFolder(n);
    std::vector<double> longest;
    std::vector<double> steps;
    for (auto _ : state) {
        AppComponent::clearRegistries();
        rt::HeadlessHost host(frettle_bench::W, frettle_bench::H);
        host.setSettleWrites(false);
        auto storage = std::make_unique<rt::Storage>(folder.dir.path());
        storage->makeCurrent();
        auto main = Main::create();
        host.stage().addChild(main);
        double worst = 0;
        bool restored = false;
        // Six seconds of virtual time, and on for as long as the read still runs: steps here
        // take less wall time than a window's frames, which leaves the read less time.
        const auto began = Clock::now();
        for (int step = 0; step < 6 * 60 || (!restored && msSince(began, Clock::now()) < 20000);
             ++step) {
            auto s0 = Clock::now();
            host.advance(frettle_bench::FRAME_MS);
            auto s1 = Clock::now();
            worst = std::max(worst, msSince(s0, s1));
            steps.push_back(msSince(s0, s1));
            auto* list = AppComponent::modelAs<WorryList>(ModelList::WORRY_LIST);
            // The taps above may have stored one more each.
            restored = restored || (list && list->size() >= std::size_t(n));
        }
        if (!restored) state.SkipWithError("the stored worries were not restored");
        state.SetIterationTime(worst / 1000.0);
        longest.push_back(worst);
        main->removeFromParent();
        main.reset();
        Device::reset();
        AppComponent::clearRegistries();
        storage.reset();
    }
    reportSpread(state, "longest_step", longest);
    state.counters["step_p99_ms"] = savingPercentile(steps, 99);
}
BENCHMARK(BM_StartUpWithStored)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
