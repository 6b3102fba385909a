/*
 * Times one frame of a thrown list, with its rows cached as bitmaps and with them drawn live. Both
 * benchmarks run throwFrame, which puts a list of BenchRow items on a headless stage, then steps
 * the host's clock and renders into one target picture by turns. BenchRow's init supplies the
 * vector shapes and text that make up the drawing load. Set-up and restarts of the throw stay
 * outside the timed part.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/BitmapData.h"
#include "runtime/display/Shape.h"
#include "runtime/display/TextField.h"
#include "runtime/host/HeadlessHost.h"
#include "runtime/render/Renderer.h"
#include "src/device/Device.h"
#include "src/view/ScrollingListItem.h"
#include "src/view/ScrollingListView.h"

#include "bench/DesignCanvas.h"

using namespace frettle;

using frettle_bench::H;
using frettle_bench::W;

namespace {

constexpr int LIST_ROWS = 100;
constexpr double ROW = 120;

// A history-like row: a card with a shadow, an icon disc with a tick, a badge, a chevron, a rule
// and a line of text.
class BenchRow : public ScrollingListItem {
public:
    void init(DispatcherPtr dispatcher, int index, const EventData& entry,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override {
        ScrollingListItem::init(std::move(dispatcher), index, entry, displayRect, owner);
        // Gives each drawing its own Shape, so a row gains seven shapes and one text field as
        // separate children.
        auto add = [this](auto draw) {
            auto s = rt::Shape::create();
            draw(s->graphics());
            addChild(s);
        };
        // Ends at y = 114 (10 + 104), which leaves 6 units before the next row at a spacing of
        // 120.
        add([](rt::Graphics& g) {
            g.beginFill(0xD9DCE0);
            g.drawRoundRect(22, 10, 710, 104, 24);
        });
        add([](rt::Graphics& g) {
            g.beginFill(0xFFFFFF);
            g.drawRoundRect(20, 6, 710, 102, 24);
        });
        add([](rt::Graphics& g) {
            g.beginFill(0x0072CE);
            g.drawCircle(70, 57, 30);
        });
        add([](rt::Graphics& g) {
            g.lineStyle(4, 0xFFFFFF);
            g.moveTo(56, 57);
            g.lineTo(66, 68);
            g.lineTo(85, 46);
        });
        add([](rt::Graphics& g) {
            g.beginFill(0xEEEB83);
            g.drawCircle(640, 57, 20);
        });
        add([](rt::Graphics& g) {
            g.lineStyle(3, 0x6B6E71);
            g.drawPathData("M690 42 l14 15 l-14 15");
        });
        add([](rt::Graphics& g) {
            g.lineStyle(1, 0xD9DCE0);
            g.moveTo(120, 96);
            g.lineTo(600, 96);
        });
        auto text = rt::TextField::create();
        text->setFontSize(30);
        text->setWeight(rt::FontWeight::Light);
        // The index counts from 0, so row 0 reads "Worry 1" and no two rows share a text.
        text->setText("Worry " + std::to_string(index + 1) + ": what if the bus is late again");
        text->setBoxSize(480, 44);
        text->setPosition(120, 30);
        addChild(text);
    }
};

// A full-screen list of 100 rows with a throw running; every iteration is one frame: the tween
// moves the list, then the renderer draws the changes into a stage-sized picture.
void throwFrame(benchmark::State& state, bool cached) {
    rt::HeadlessHost host(W, H);
    Device::init(host.stage());
    auto dispatcher = std::make_shared<rt::EventDispatcher>();
    // The entries stay default-made, as BenchRow draws from its index alone.
    std::vector<EventData> rows(LIST_ROWS);
    auto list = ScrollingListView::create(
        dispatcher, ScrollingListItemClass::of<BenchRow>("BenchRow"), {0, 0, W, H},
        {.spacing = ROW, .items = rows, .cacheChildrenAsBitmaps = cached, .snap = false});
    host.stage().addChild(list);
    rt::Renderer renderer;
    auto target = rt::BitmapData::create(W, H);
    // The first drawing of the stage happens here, so the timed frames don't carry it.
    renderer.render(host.stage(), *target);

    // Puts the list back at the top before throwing, so each throw covers the same rows. Its first
    // frame is rendered here and enters neither the time nor the counters.
    auto fling = [&] {
        list->setScroll(0);
        list->markOffset();
        list->startThrow({0, -200});
        host.advance(1000.0 / 60);  // the tween's first frame
        renderer.render(host.stage(), *target);
    };
    fling();
    double frames = 0, drawn = 0;
    for (auto _ : state) {
        // A throw can end before the iterations do; without a restart the remaining frames would
        // measure a list at rest.
        if (!list->throwing()) {
            state.PauseTiming();
            fling();
            state.ResumeTiming();
        }
        // A fixed step of about 16.67 ms keeps the throw's course independent of how fast the
        // machine renders.
        host.advance(1000.0 / 60);
        rt::Rect damage = renderer.render(host.stage(), *target);
        benchmark::DoNotOptimize(damage);
        frames += 1;
        drawn += double(renderer.stats().itemsDrawn);
    }
    // Mean per timed frame: 8, 10 and 12 items over three frames give 10. With no frames it is 0,
    // not 0 / 0.
    state.counters["items_drawn"] = frames > 0 ? drawn / frames : 0;
    list->release();
    Device::reset();
}

// Differs from the live run only in the caching flag, so the two times compare directly.
void BM_ThrowFrameCachedRows(benchmark::State& state) { throwFrame(state, true); }
BENCHMARK(BM_ThrowFrameCachedRows)->Unit(benchmark::kMillisecond);

void BM_ThrowFrameLiveRows(benchmark::State& state) { throwFrame(state, false); }
BENCHMARK(BM_ThrowFrameLiveRows)->Unit(benchmark::kMillisecond);

}  // namespace
