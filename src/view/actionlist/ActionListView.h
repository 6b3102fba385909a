#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/geom/Geometry.h"
#include "runtime/util/Connection.h"
#include "src/controller/GestureController.h"
#include "src/event/EventData.h"
#include "src/model/Worry.h"
#include "src/view/AppView.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

class AppEvent;
class ReviewView;

// The actions of the expanded worry on the review screen: a vertical list whose first row
// repeats the worry with its add-actions button and whose further rows are the worry's actions,
// newest first, each with its date. Owned by the review screen, which places its root in its own
// asset, shows it once the sheet is fully expanded and releases it when the sheet contracts.
// Nothing in it takes presses: its own drag tracker on the review's background scrolls the list
// and finds taps on the add-actions button.
class ActionListView : public AppView {
public:
    static inline const std::string ASSET = "ActionListAsset";
    static inline const std::string ADD_ACTIONS_NAME = "Add actions";

    // What ReviewView::setActionListFactory takes.
    static AppViewPtr create(DispatcherPtr dispatcher, const WorryPtr& worry, ReviewView& owner);

    ActionListView(DispatcherPtr dispatcher, const WorryPtr& worry,
                   std::weak_ptr<ReviewView> owner);
    ~ActionListView() override;
    void release() override;

    const WorryPtr& worry() const { return _worry; }
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    // Null until the root is placed in the review's asset.
    const ScrollingListViewPtr& list() const { return _list; }
    const std::shared_ptr<GestureController>& gestureController() const {
        return _gestureController;
    }
    const rt::DisplayObjectPtr& noActionsBg() const { return _noActionsBg; }
    // Where the list shows, in the review asset's space: from the header's bottom to the back
    // button's top, the screen's width.
    const rt::Rect& displayRect() const { return _displayRect; }
    // The worry's row first, then one per action in the worry's order.
    std::vector<EventData> itemRecords() const;

private:
    void onPlaced(rt::DisplayContainer& reviewAsset);
    void layOut();
    void updateNoActionsBg();
    void onWorryUpdated(const AppEvent& event);
    void onTap();
    // The rows as assistive technology sees them: the worry's row with its button, the actions.
    void recordRows();
    void pressAddActions();
    // A drag in screen pixels, in the list's own space.
    rt::Point toListSpace(rt::Point screen) const;

    rt::DisplayContainerPtr _asset;
    rt::DisplayObjectPtr _bg, _lowerFade, _noActionsBg;
    std::weak_ptr<rt::DisplayContainer> _reviewAsset;
    std::weak_ptr<ReviewView> _owner;
    WorryPtr _worry;
    rt::Rect _displayRect;
    ScrollingListViewPtr _list;
    std::shared_ptr<GestureController> _gestureController;
    std::vector<rt::Connection> _dragConnections;
    rt::Connection _placed;
    rt::Connection _worryUpdated;
};

}  // namespace frettle
