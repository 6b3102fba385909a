#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "src/controller/GestureController.h"
#include "src/event/EventData.h"
#include "src/model/Worry.h"
#include "src/view/AppView.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

// The detail page of one archived worry, inside the history screen (which builds, places and
// releases it; it is no screen of its own): the whole worry with its status and date, then its
// actions, newest first, in a list that scrolls vertically.
class HistoryDetailView : public AppView {
public:
    static inline const std::string ASSET = "HistoryDetailAsset";

    HistoryDetailView(DispatcherPtr dispatcher, WorryPtr worry);
    ~HistoryDetailView() override;

    // The room the page fills, in the history screen's pixels: from `top` down, `height` high.
    // Called before the page is placed.
    void placeIn(double top, double height);
    void release() override;

    std::optional<std::string> worryId() const;
    const WorryPtr& worry() const { return _worry; }
    const std::shared_ptr<ScrollingListView>& listView() const { return _list; }
    const rt::DisplayContainerPtr& asset() const { return _root; }

private:
    std::vector<EventData> itemRecords() const;
    void buildList();
    void onWorryUpdated(rt::Event& event);

    WorryPtr _worry;
    rt::DisplayContainerPtr _root, _bg;
    rt::DisplayObjectPtr _lowerFade;
    std::shared_ptr<ScrollingListView> _list;
    std::shared_ptr<GestureController> _gestures;
    std::vector<rt::Connection> _drags;
    rt::Connection _worryUpdated;
    rt::Connection _placed;
};

}  // namespace frettle
