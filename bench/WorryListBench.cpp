// The worry lists at 10,000 worries with two actions each: handing out, writing, reading, and
// one add with its announcement (also with the save that the app controller does inside it).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>
// Only for the baselines: the app reaches RapidJSON through src/model/WorryCodec.cpp.
#include <rapidjson/document.h>

#include "src/event/AppEvent.h"
#include "src/model/WorryList.h"

using namespace frettle;

namespace {

constexpr int WORRIES = 10000;

std::string stamp(std::uint32_t n) {
    return DateUtil::formatTimeStamp({2015 + int(n % 3), 1 + int(n % 12), 1 + int(n % 28),
                                      int(n % 24), int(n % 60), int((n / 7) % 60), 0, 0, 600});
}

WorryPtr sampleWorry(std::uint32_t n) {
    auto w = Worry::create();
    w->setText("What if I can't finish the report before Friday and they notice? #" +
               std::to_string(n));
    w->setWorryCount(int(n % 7));
    w->setCreatedDateString(stamp(n * 2654435761u));
    for (std::uint32_t a = 0; a < 2; ++a) {
        WorryAction action;
        action.setText("Talk to my manager about the deadline, step " + std::to_string(a));
        action.setDateString(stamp(n * 40503u + a));
        w->addAction(std::move(action));
    }
    return w;
}

struct Fixture {
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    WorryList list{dispatcher};
    std::string stored;

    Fixture() {
        list.setDefaultSort(WorryList::SORT_BY_WORRY_COUNT_DESCENDING);
        // Written out directly: 10,000 adds would only cost set-up time.
        stored = R"({"worries":[)";
        for (int i = 0; i < WORRIES; ++i) {
            if (i > 0) stored += ',';
            stored += sampleWorry(std::uint32_t(i))->storedJson();
        }
        stored += "]}";
        list.fromJSON(stored);
    }
    ~Fixture() { list.release(); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_GetWorriesDefaultOrder(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto worries = f.list.getWorries();
        benchmark::DoNotOptimize(worries.data());
    }
}
BENCHMARK(BM_GetWorriesDefaultOrder)->Unit(benchmark::kMillisecond);

void BM_ToJSON(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        std::string text = f.list.toJSON();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = double(f.stored.size());
}
BENCHMARK(BM_ToJSON)->Unit(benchmark::kMillisecond);

// The first save after start-up: only what fromJSON already wrote for each worry is kept.
void BM_ToJSONFirstSave(benchmark::State& state) {
    auto& f = fixture();
    WorryList list(f.dispatcher);
    for (auto _ : state) {
        state.PauseTiming();
        list.fromJSON(f.stored);
        state.ResumeTiming();
        std::string text = list.toJSON();
        benchmark::DoNotOptimize(text.data());
    }
    list.release();
}
BENCHMARK(BM_ToJSONFirstSave)->Unit(benchmark::kMillisecond);

void BM_FromJSON(benchmark::State& state) {
    auto& f = fixture();
    WorryList list(f.dispatcher);
    for (auto _ : state) list.fromJSON(f.stored);
    if (list.size() != WORRIES) state.SkipWithError("read back the wrong number of worries");
    list.release();
}
BENCHMARK(BM_FromJSON)->Unit(benchmark::kMillisecond);

// One add with its WORRY_LIST_UPDATED; the listener reads the announced worries, as a screen
// showing them does.
// Times adding one more worry to the full list; taking it out again is not timed.
template <class List>
void timeAdds(benchmark::State& state, List& list) {
    std::uint32_t n = WORRIES;
    for (auto _ : state) {
        state.PauseTiming();
        WorryPtr w = sampleWorry(n++);
        state.ResumeTiming();
        list.add(w);
        state.PauseTiming();
        list.remove(*w);
        state.ResumeTiming();
    }
}

void BM_AddWithAnnouncement(benchmark::State& state) {
    auto& f = fixture();
    std::size_t announced = 0;
    auto heard = f.dispatcher->connect(AppEvent::WORRY_LIST_UPDATED, [&](rt::Event& e) {
        announced =
            e.as<AppEvent>().requireData().get<WorryList::SnapshotPtr>("worries")->worries().size();
    });
    timeAdds(state, f.list);
    benchmark::DoNotOptimize(announced);
}
BENCHMARK(BM_AddWithAnnouncement)->Unit(benchmark::kMillisecond);

// The whole path of ADD_WORRY on the app's thread: add, announce, and the stored text that the
// announcement hands to the store (the writer joins it, not timed here).
void BM_AddAndSave(benchmark::State& state) {
    auto& f = fixture();
    std::size_t saved = 0;
    auto save = f.dispatcher->connect(AppEvent::WORRY_LIST_UPDATED, [&](rt::Event& e) {
        auto* list = dynamic_cast<WorryList*>(e.as<AppEvent>().appComponent());
        saved = list->storedText()->pieces.size();
    });
    timeAdds(state, f.list);
    benchmark::DoNotOptimize(saved);
}
BENCHMARK(BM_AddAndSave)->Unit(benchmark::kMillisecond);

// Baselines for the choice of JSON library, on the same text.
void BM_Baseline_RapidJsonParseOnly(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(f.stored.data(), f.stored.size());
        benchmark::DoNotOptimize(d.IsObject());
    }
}
BENCHMARK(BM_Baseline_RapidJsonParseOnly)->Unit(benchmark::kMillisecond);

void BM_Baseline_RapidJsonParseInsituOnly(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        std::string buffer = f.stored;
        buffer.append(16, '\0');  // as fromJSON pads it for the SIMD scanner
        rapidjson::Document d;
        d.ParseInsitu<rapidjson::kParseIterativeFlag>(buffer.data());
        benchmark::DoNotOptimize(d.IsObject());
    }
}
BENCHMARK(BM_Baseline_RapidJsonParseInsituOnly)->Unit(benchmark::kMillisecond);

void BM_Baseline_NlohmannParse(benchmark::State& state) {
    auto& f = fixture();
    for (auto _ : state) {
        auto j = nlohmann::json::parse(f.stored);
        benchmark::DoNotOptimize(j.size());
    }
}
BENCHMARK(BM_Baseline_NlohmannParse)->Unit(benchmark::kMillisecond);

void BM_Baseline_NlohmannDump(benchmark::State& state) {
    auto& f = fixture();
    auto j = nlohmann::json::parse(f.stored);
    for (auto _ : state) {
        std::string text = j.dump();
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_Baseline_NlohmannDump)->Unit(benchmark::kMillisecond);

}  // namespace
