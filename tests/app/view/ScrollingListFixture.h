#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/Shape.h"
#include "runtime/host/HeadlessHost.h"
#include "src/device/Device.h"
#include "src/event/EventData.h"
#include "src/view/ScrollingListItem.h"
#include "src/view/ScrollingListView.h"

namespace frettle::listtest {

// What the test items did, in order ("init 0", "stage -1", "release 2", ...).
inline std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

// A filled box whose size comes from the entry ("w", "h"; 100 × 80 when absent), drawn from
// ("x0", "y0") inside the item, in the entry's "color".
class BoxItem : public ScrollingListItem {
public:
    void init(DispatcherPtr dispatcher, int index, const EventData& entry,
              const rt::Rect& displayRect,
              const std::shared_ptr<ScrollingListView>& owner) override {
        ScrollingListItem::init(std::move(dispatcher), index, entry, displayRect, owner);
        journal().push_back("init " + std::to_string(index));
        auto box = rt::Shape::create("box");
        box->graphics().beginFill(static_cast<std::uint32_t>(entry.getOr<int>("color", 0x0072CE)));
        box->graphics().drawRect(entry.getOr<double>("x0", 0), entry.getOr<double>("y0", 0),
                                 entry.getOr<double>("w", 100), entry.getOr<double>("h", 80));
        box->graphics().endFill();
        addChild(box);
    }
    void release() override {
        journal().push_back("release " + std::to_string(index));
        ScrollingListItem::release();
    }

protected:
    void onStageChanged() override {
        if (stage()) journal().push_back("stage " + std::to_string(index));
        ScrollingListItem::onStageChanged();
    }
};

// Another class, for entries that name their own.
class OtherItem : public BoxItem {};

inline ScrollingListItemClass boxClass() { return ScrollingListItemClass::of<BoxItem>("BoxItem"); }

// `n` entries, each a box of `size` along the list's axis.
inline std::vector<EventData> boxes(int n, double w = 100, double h = 80) {
    std::vector<EventData> out;
    for (int i = 0; i < n; ++i) out.push_back(EventData{{"w", w}, {"h", h}});
    return out;
}

// A host with device metrics and an empty dispatcher; lists go on `screen`.
struct ListHost : ::testing::Test {
    rt::HeadlessHost host{400, 640};
    DispatcherPtr dispatcher = std::make_shared<rt::EventDispatcher>();
    rt::DisplayContainerPtr screen = rt::DisplayContainer::create("screen");

    void SetUp() override {
        Device::init(host.stage());
        host.stage().addChild(screen);
        journal().clear();
    }
    void TearDown() override {
        Device::reset();
        journal().clear();
    }

    ScrollingListViewPtr makeList(std::vector<EventData> items, ScrollingListOptions options = {},
                                  rt::Rect window = {0, 0, 100, 400}) {
        options.items = std::move(items);
        auto list = ScrollingListView::create(dispatcher, boxClass(), window, std::move(options));
        screen->addChild(list);
        return list;
    }
};

}  // namespace frettle::listtest
