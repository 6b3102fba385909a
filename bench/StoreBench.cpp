#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "runtime/store/EncryptedStore.h"
#include "runtime/store/LocalStore.h"

namespace {

// A store in a fresh folder under /tmp, removed afterwards.
struct BenchFolder {
    BenchFolder() {
        char pattern[] = "/tmp/frettle-bench-XXXXXX";
        path = mkdtemp(pattern) ? pattern : "/tmp/frettle-bench";
    }
    ~BenchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

std::string listText(std::size_t size) {
    std::string s(size, ' ');
    for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>('a' + (i * 13) % 26);
    return s;
}

// One save until the writer has committed and synced it (WAL, synchronous=FULL). Each
// iteration changes the value so that SQLite really writes it; the same size every time (a
// growing value is in SavingBench).
void BM_LocalStoreSave(benchmark::State& state) {
    BenchFolder folder;
    rt::LocalStore store("Frettle", folder.path + "/local/Frettle.sqlite");
    std::string value = listText(static_cast<std::size_t>(state.range(0)));
    store.save("userId", std::string("ab12"));
    std::size_t i = 0;
    for (auto _ : state) {
        value[i++ % value.size()] ^= 1;
        store.save("worries", value);
        store.drain();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_LocalStoreSave)->Arg(100)->Arg(2'000'000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_LocalStoreLoad(benchmark::State& state) {
    BenchFolder folder;
    rt::LocalStore store("Frettle", folder.path + "/local/Frettle.sqlite");
    store.save("worries", listText(static_cast<std::size_t>(state.range(0))));
    store.drain();
    for (auto _ : state) benchmark::DoNotOptimize(store.load("worries"));
}
BENCHMARK(BM_LocalStoreLoad)->Arg(100)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

void BM_EncryptedStoreSavePin(benchmark::State& state) {
    BenchFolder folder;
    rt::EncryptedStore store(folder.path + "/encrypted/values.sqlite",
                             folder.path + "/encrypted/key");
    rt::Bytes pin{'1', '2', '3', '4'};
    for (auto _ : state) {
        pin[3] = static_cast<std::uint8_t>('0' + (pin[3] - '0' + 1) % 10);
        store.save("pin", pin);
        store.sealedValues().drain();
    }
}
BENCHMARK(BM_EncryptedStoreSavePin)->Unit(benchmark::kMillisecond);

}  // namespace
