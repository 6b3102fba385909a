#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/display/Shape.h"
#include "runtime/display/Stage.h"
#include "runtime/display/TextField.h"
#include "runtime/render/Renderer.h"

#include "bench/DesignCanvas.h"

using namespace rt;

using frettle_bench::H;
using frettle_bench::W;

namespace {

constexpr int SHAPE_ROWS = 20;  // 20 rows of 10 shapes and one text: 200 shapes, 20 texts

// A list-like screen on the design canvas: cards with a shadow, an icon disc, a badge, rules and
// a line of text, over a header band.
struct Screen {
    StagePtr stage = Stage::create(W, H);
    BitmapDataPtr target = BitmapData::create(W, H);
    Renderer renderer;
    ShapePtr mover;
    DisplayContainerPtr list;

    // `scale`: device pixels per design pixel (1.44 fits the canvas to a 1080 × 1920 screen).
    explicit Screen(bool cachedRows = false, double scale = 1, bool firstFrameDrawn = true) {
        if (scale != 1) {
            stage->resize(W, H, scale);
            target = BitmapData::create(int(W * scale), int(std::floor(H * scale)));
        }
        list = DisplayContainer::create("list");
        stage->addChild(list);
        for (int r = 0; r < SHAPE_ROWS; ++r) {
            auto row = DisplayContainer::create("row" + std::to_string(r));
            row->setPosition(0, 20 + r * 64.0);
            auto add = [&](auto draw) {
                auto s = Shape::create();
                draw(s->graphics());
                row->addChild(s);
            };
            add([](Graphics& g) {
                g.beginFill(0xF3F1EA);
                g.drawRect(0, 0, W, 64);
            });
            add([](Graphics& g) {
                g.beginFill(0xD9DCE0);
                g.drawRoundRect(22, 6, 710, 56, 24);
            });
            add([](Graphics& g) {
                g.beginFill(0xFFFFFF);
                g.drawRoundRect(20, 4, 710, 54, 24);
            });
            add([](Graphics& g) {
                g.beginFill(0x0072CE);
                g.drawCircle(60, 31, 20);
            });
            add([](Graphics& g) {
                g.lineStyle(3, 0xFFFFFF);
                g.moveTo(50, 31);
                g.lineTo(58, 39);
                g.lineTo(72, 23);
            });
            add([](Graphics& g) {
                g.beginFill(0xEEEB83);
                g.drawCircle(690, 31, 14);
            });
            add([](Graphics& g) {
                g.lineStyle(2, 0x6B6E71);
                g.drawPathData("M600 20 l10 11 l-10 11");
            });
            add([](Graphics& g) {
                g.lineStyle(1, 0xD9DCE0);
                g.moveTo(100, 56);
                g.lineTo(650, 56);
            });
            add([](Graphics& g) {
                g.beginFill(0x00539A, 0.3);
                g.drawEllipse(560, 24, 24, 14);
            });
            add([](Graphics& g) {
                g.beginFill(0xD64545);
                g.drawRoundRect(520, 22, 30, 18, 8);
            });
            auto t = TextField::create();
            t->setFontSize(26);
            t->setWeight(FontWeight::Light);
            t->setText("Worry number " + std::to_string(r + 1) + ": the bus might be late");
            t->setBoxSize(400, 40);
            t->setPosition(100, 12);
            row->addChild(t);
            row->setCacheAsBitmap(cachedRows);
            list->addChild(row);
        }
        mover = Shape::create("mover");
        mover->graphics().beginFill(0x0072CE);
        mover->graphics().drawCircle(0, 0, 10);
        mover->setPosition(375, 1300);
        stage->addChild(mover);
        if (firstFrameDrawn) renderer.render(*stage, *target);
    }
    Rect frame() { return renderer.render(*stage, *target); }
};

// The yardstick: copying one whole frame.
void BM_CopyFrame(benchmark::State& state) {
    auto from = BitmapData::create(W, H, 0xFFF3F1EA);
    auto to = BitmapData::create(W, H);
    for (auto _ : state) {
        std::memcpy(to->data(), from->data(), std::size_t(from->stride()) * H);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyFrame)->Unit(benchmark::kMillisecond);

// Warm: every frame but the first reuses the pictures the renderer kept of the unchanged
// drawings; the count of those is reported beside the time.
void BM_FullRedraw(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        s.stage->invalidateAll();
        benchmark::DoNotOptimize(s.frame());
    }
    state.counters["pictures_reused"] = double(s.renderer.stats().picturesReused);
}
BENCHMARK(BM_FullRedraw)->Unit(benchmark::kMillisecond);

// Cold: the first frame of a screen just built, so nothing is kept from an earlier frame (as
// when a screen opens). Building it is not timed.
void BM_FullRedrawCold(benchmark::State& state) {
    std::uint64_t reused = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<Screen>(false, 1, false);
        state.ResumeTiming();
        benchmark::DoNotOptimize(s->frame());
        state.PauseTiming();
        reused += s->renderer.stats().picturesReused;
        s.reset();
        state.ResumeTiming();
    }
    if (reused != 0) state.SkipWithError("a cold frame reused kept pictures");
}
BENCHMARK(BM_FullRedrawCold)->Unit(benchmark::kMillisecond);

// The same screen fitted to a 1080 × 1920 display.
void BM_FullRedraw1080(benchmark::State& state) {
    Screen s(false, 1080.0 / W);
    for (auto _ : state) {
        s.stage->invalidateAll();
        benchmark::DoNotOptimize(s.frame());
    }
}
BENCHMARK(BM_FullRedraw1080)->Unit(benchmark::kMillisecond);

// One frame of a screen fading in: the screen is one layer whose alpha steps each frame, as
// in the screens' open and close transitions.
void BM_FullScreenFade(benchmark::State& state) {
    Screen s;
    s.list->setCompositeAsLayer(true);
    s.list->setAlpha(0);
    s.frame();
    int step = 0;
    for (auto _ : state) {
        step = step % 19 + 1;
        s.list->setAlpha(step / 20.0);
        benchmark::DoNotOptimize(s.frame());
    }
}
BENCHMARK(BM_FullScreenFade)->Unit(benchmark::kMillisecond);

void BM_OneSmallItemMoves(benchmark::State& state) {
    Screen s;
    double dx = 1;
    double area = 0;
    for (auto _ : state) {
        s.mover->setX(s.mover->x() + dx);
        dx = -dx;
        Rect r = s.frame();
        area = r.width * r.height;
    }
    state.counters["damage_px"] = area;
}
BENCHMARK(BM_OneSmallItemMoves)->Unit(benchmark::kMicrosecond);

void BM_IdleFrame(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        if (!s.frame().isEmpty()) {
            state.SkipWithError("an idle frame drew pixels");
            break;
        }
    }
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

// A scrolling list whose rows are cached pictures: each frame moves the list one pixel.
void BM_ScrollCachedRows(benchmark::State& state) {
    Screen s(true);
    double dy = -1;
    for (auto _ : state) {
        s.list->setY(s.list->y() + dy);
        dy = -dy;
        benchmark::DoNotOptimize(s.frame());
    }
    state.counters["cache_redraws"] = double(s.renderer.stats().cacheRedraws);
}
BENCHMARK(BM_ScrollCachedRows)->Unit(benchmark::kMillisecond);

// The same scroll drawing every row as vectors.
void BM_ScrollVectorRows(benchmark::State& state) {
    Screen s(false);
    double dy = -1;
    for (auto _ : state) {
        s.list->setY(s.list->y() + dy);
        dy = -dy;
        benchmark::DoNotOptimize(s.frame());
    }
}
BENCHMARK(BM_ScrollVectorRows)->Unit(benchmark::kMillisecond);

}  // namespace
