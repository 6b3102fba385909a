// The paper sheet: one frame of "ANIM_OPEN_EXPAND" (tween step and render) on the 750 × 1334
// canvas, every fold frame drawn at full size, and the memory of 100 sheets.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "runtime/assets/SymbolLibrary.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"
#include "src/PaperFoldAnimationAsset.h"
#include "src/controller/PaperAnimationController.h"

#include "bench/DesignCanvas.h"

using frettle_bench::FRAME;
using frettle_bench::H;
using frettle_bench::W;

namespace {

using frettle::PaperAnimationController;

const rt::SymbolLibrary& library() {
    static const auto instance = [] {
        frettle::PaperFoldAnimationAsset::registerGenerators();
        return std::make_unique<rt::SymbolLibrary>();
    }();
    return *instance;
}

double residentMB() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The home screen's add button: the folded sheet in the upper half, unfolding to the full sheet.
struct Home {
    rt::HeadlessHost host{W, H};
    rt::BitmapDataPtr target = rt::BitmapData::create(W, H);
    rt::Renderer renderer;
    rt::DisplayContainerPtr screen = rt::DisplayContainer::create("home");
    PaperAnimationController paper{nullptr, frettle::PaperFoldAnimationAsset::create(library())};
    bool done = false;

    explicit Home(bool withText) {
        host.stage().addChild(screen);
        paper.setIcon(PaperAnimationController::ICON_ADD);
        paper.closedPosition = {375, 296, 0.24, 0.9};
        paper.openPosition = {375, 296, 0.5, 0.5};
        paper.expandedPosition = {375, 465, 1, 1};
        if (withText) {
            auto text = rt::TextField::create("worry");
            text->setFontSize(44);
            text->setWeight(rt::FontWeight::Thin);
            text->setMultiline(true);
            text->setWordWrap(true);
            text->setBoxSize(650, 400);
            text->setPosition(50, 60);
            text->setText("I'm worried that the bus will be late again and I will miss the start "
                          "of my exam.");
            paper.addContent(text);
        }
        start();
    }
    void start() {
        done = false;
        paper.attach(screen, 0);
        paper.setContentAlpha(1);
        renderer.render(host.stage(), *target);
        paper.playAnim(PaperAnimationController::ANIM_OPEN_EXPAND, [this] { done = true; });
    }
    void frame() {
        host.advance(1000 * FRAME);
        benchmark::DoNotOptimize(renderer.render(host.stage(), *target));
    }
};

void runOpenExpand(benchmark::State& state, bool withText) {
    Home home(withText);
    std::int64_t frames = 0, runs = 0;
    // The dearest frames matter as much as the mean: they are the ones that may miss. The first
    // run warms up and is left out.
    std::vector<double> frameMicros;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        home.frame();
        if (runs > 0)
            frameMicros.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                    .count());
        ++frames;
        if (home.done) {
            state.PauseTiming();
            ++runs;
            home.start();
            state.ResumeTiming();
        }
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    auto percentile = [&](double p) {
        return frameMicros.empty() ? 0.0
                                   : frameMicros[std::size_t(double(frameMicros.size() - 1) * p)];
    };
    state.counters["frames_per_run"] = runs ? double(frames) / double(runs) : 0;
    state.counters["p50_frame_us"] = percentile(0.5);
    state.counters["p95_frame_us"] = percentile(0.95);
}

// One frame of the unfolding as the user sees it: the tweens step, the fold draws its frame, the
// renderer redraws what changed.
void BM_PaperOpenExpandFrame(benchmark::State& state) { runOpenExpand(state, false); }
BENCHMARK(BM_PaperOpenExpandFrame)->Unit(benchmark::kMicrosecond);

// The same with a worry written on the sheet.
void BM_PaperOpenExpandFrameWithText(benchmark::State& state) { runOpenExpand(state, true); }
BENCHMARK(BM_PaperOpenExpandFrameWithText)->Unit(benchmark::kMicrosecond);

// Every fold frame in turn, drawn and presented with the sheet at full size: the dearest frames
// the sheet can show.
void BM_PaperEveryFrameAtFullSize(benchmark::State& state) {
    Home home(false);
    home.paper.killAllTweens();
    home.paper.attach(home.screen, 0, PaperAnimationController::STATE_EXPANDED);
    const int first = static_cast<int>(state.range(0)), last = static_cast<int>(state.range(1));
    int f = first;
    for (auto _ : state) {
        home.paper.anim()->gotoAndStop(f);
        benchmark::DoNotOptimize(home.renderer.render(home.host.stage(), *home.target));
        f = f == last ? first : f + 1;
    }
}
BENCHMARK(BM_PaperEveryFrameAtFullSize)
    ->Args({1, 140})
    ->Args({1, 50})
    ->Args({50, 80})
    ->Args({81, 110})
    ->Args({111, 140})
    ->Unit(benchmark::kMicrosecond);

// A pinch crumpling the expanded worry page into a ball, one step a frame, and back: the sheet
// shrinks to the open pose as it crumples, as the review screen drives it.
void BM_PaperScrunchFrame(benchmark::State& state) {
    Home home(false);
    home.paper.killAllTweens();
    home.paper.attach(home.screen, 0, PaperAnimationController::STATE_EXPANDED);
    home.paper.saveUnscrunchRestoreFrame();
    home.renderer.render(home.host.stage(), *home.target);
    std::vector<double> frameMicros;
    int step = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        double p = 1 - std::abs(1 - (step % 60) / 30.0);  // 0 → 1 → 0
        home.paper.setScrunchedness(p);
        benchmark::DoNotOptimize(home.renderer.render(home.host.stage(), *home.target));
        frameMicros.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count());
        ++step;
    }
    std::sort(frameMicros.begin(), frameMicros.end());
    state.counters["p50_frame_us"] = frameMicros[frameMicros.size() / 2];
    state.counters["p95_frame_us"] =
        frameMicros[std::size_t(double(frameMicros.size() - 1) * 0.95)];
}
BENCHMARK(BM_PaperScrunchFrame)->Unit(benchmark::kMicrosecond);

// A hundred sheets made at once, as the review screen does for a hundred worries (pages a
// screen apart, the centred one open), and then each taken through all its frames.
void BM_PaperHundredSheetsMemory(benchmark::State& state) {
    for (auto _ : state) {
        rt::HeadlessHost host{W, H};
        rt::BitmapDataPtr target = rt::BitmapData::create(W, H);
        rt::Renderer renderer;
        auto list = rt::DisplayContainer::create("list");
        host.stage().addChild(list);
        {
            // What one sheet sets up once for all (fonts, icon parsers, pixel buffers) is not
            // the sheets' own.
            PaperAnimationController warm(nullptr,
                                          frettle::PaperFoldAnimationAsset::create(library()));
            warm.setIcon(PaperAnimationController::ICON_ADD);
            warm.attach(list, 0);
            for (int f = 1; f <= 140; f += 3) {
                warm.anim()->gotoAndStop(f);
                renderer.render(host.stage(), *target);
            }
            warm.release();
            renderer.render(host.stage(), *target);
        }
        malloc_trim(0);
        const double before = residentMB();

        std::vector<std::unique_ptr<PaperAnimationController>> sheets;
        for (int i = 0; i < 100; ++i) {
            auto page = rt::DisplayContainer::create();
            page->setPosition(i * W, 200);
            list->addChild(page);
            auto paper = std::make_unique<PaperAnimationController>(
                nullptr, frettle::PaperFoldAnimationAsset::create(library()));
            paper->closedPosition = paper->openPosition =
                paper->expandedPosition = {375, 375, 0.45, 1};
            paper->expandedPosition.animScale = 1;
            paper->attach(page, 0);
            paper->setOpenedness(i == 0 ? 1 : 0);
            sheets.push_back(std::move(paper));
        }
        renderer.render(host.stage(), *target);
        const double created = residentMB();

        // Every sheet through every frame, shown on the screen, so that each has run its frame
        // scripts and made whatever pictures it keeps.
        for (int i = 0; i < 100; ++i) {
            list->setX(-i * W);
            for (int f = 1; f <= 140; f += 3) {
                sheets[i]->anim()->gotoAndStop(f);
                renderer.render(host.stage(), *target);
            }
            sheets[i]->setOpenedness(0);
        }
        renderer.render(host.stage(), *target);
        const double shown = residentMB();

        state.counters["rss_100_created_MB"] = created - before;
        state.counters["rss_100_after_all_frames_MB"] = shown - before;
        state.counters["per_sheet_KB"] = (shown - before) * 1024 / 100;
        for (auto& s : sheets) s->release();
    }
}
BENCHMARK(BM_PaperHundredSheetsMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
