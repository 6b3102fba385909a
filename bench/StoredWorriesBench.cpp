// The active list at 100,000 stored worries, as the app meets it: restoring it from the store
// at start-up, and one add until it is durable (the list's JSON written and synced).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include "runtime/event/EventDispatcher.h"
#include "runtime/store/LocalStore.h"
#include "src/event/AppEvent.h"
#include "src/model/WorryList.h"
#include "tests/support/TempDir.h"

using namespace frettle;

namespace {

constexpr int STORED = 100000;

WorryPtr storedWorry(std::uint32_t n) {
    auto w = Worry::create();
    w->setText("What if the train is late again and I miss the start of the meeting? #" +
               std::to_string(n));
    w->setWorryCount(int(n % 5));
    w->setCreatedDateString("Mon Sep 7 09:00:00 GMT+1000 2015");
    return w;
}

// One data folder with the list stored, made once for every row.
struct Stored {
    frettle_test::TempDir dir;
    std::string path = dir / "local/Frettle.sqlite";
    std::string text;
    Stored() {
        WorryList list(nullptr);
        for (int i = 0; i < STORED; ++i) list.add(storedWorry(std::uint32_t(i)));
        text = list.toJSON();
        rt::LocalStore store("Frettle", path);
        store.save("worries", text);
        store.drain();
    }
};

Stored& stored() {
    static Stored s;
    return s;
}

// What start-up does with the stored list: read it from the store, then read and check the
// list (beside the splash, in the app) and hand it over whole. Aim: under 0.3 s.
void BM_RestoreStoredWorries100k(benchmark::State& state) {
    auto& s = stored();
    for (auto _ : state) {
        rt::LocalStore store("Frettle", s.path);
        auto value = store.load("worries");
        auto read = WorryList::read(std::get<std::string>(*value));
        WorryList list(nullptr);
        list.adopt(std::move(*read));
        benchmark::DoNotOptimize(list.size());
    }
}
BENCHMARK(BM_RestoreStoredWorries100k)->Unit(benchmark::kMillisecond)->Iterations(5);

// One add with 100,000 stored, until the new list is committed and synced: the add, its
// announcement (the saving listens; the worries are copied only for a listener that reads them),
// the list's stored text
// handed over as its worries' shared pieces, and the commit (the writer joins them).
void BM_AddOneDurablyWith100kStored(benchmark::State& state) {
    auto& s = stored();
    rt::LocalStore store("Frettle", s.path);
    auto dispatcher = std::make_shared<rt::EventDispatcher>();
    WorryList list(dispatcher);
    list.fromJSON(s.text);
    rt::Connection saves = dispatcher->connect(AppEvent::WORRY_LIST_UPDATED, [&](rt::Event&) {
        store.saveJoined("worries", list.storedText());
    });
    std::uint32_t n = STORED;
    for (auto _ : state) {
        WorryPtr w = storedWorry(n++);
        list.add(w);
        store.waitForCommits();
        state.PauseTiming();
        list.remove(*w);
        store.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddOneDurablyWith100kStored)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
