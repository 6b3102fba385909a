#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/geom/Geometry.h"
#include "runtime/tween/Timeline.h"
#include "src/controller/GestureController.h"
#include "src/model/WorryList.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/DropDownPanelView.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

class MyWorriesListItem;

// My Worries: a toggle at the top right of the home screen drops a panel with the open worries,
// most frequent first; tapping one counts it again. A permanent view, built once at start-up;
// the home screen's transition shows and fades it. The list is built on first opening and
// rebuilt whenever the active list changes.
class MyWorriesView : public DropDownPanelView {
public:
    static inline const std::string ASSET = "MyWorriesAsset";
    static inline const std::string GA_TAPPED = "Tapped";
    static inline const std::string GA_WORRY = "Worry";
    static inline const std::string WORRY_ID = "WORRY_ID";
    static inline const std::string TAPPED_COUNT = "TAPPED_COUNT";
    static inline const std::string WORRY_COUNT = "WORRY_COUNT";

    static constexpr double HEADER_ICON_SHARE = 72.0 / 750;
    static constexpr double HEADER_ICON_LEFT = 25;
    static constexpr double HEADER_ICON_TOP = 18;
    static constexpr double TOGGLE_SHARE = 115.0 / 750;
    static constexpr double TITLE_SHARE = 148.0 / 750;
    static constexpr double TITLE_GAP = 17;
    static constexpr double HEADER_HEIGHT = 115;

    explicit MyWorriesView(DispatcherPtr dispatcher);
    ~MyWorriesView() override;

    void release() override;

    const std::shared_ptr<Button>& toggleButton() const { return button(); }
    const rt::DisplayContainerPtr& panel() const { return panelPart(); }
    const std::shared_ptr<ScrollingListView>& worriesListView() const { return _list; }
    const std::shared_ptr<GestureController>& gestures() const { return _gestures; }
    // The row showing the worry, when the list has one.
    std::shared_ptr<MyWorriesListItem> rowOf(const std::string& worryId) const;

protected:
    void handleResize(double width, double height) override;
    void beforeOpening() override;
    void announceOpening() override;
    void afterOpened() override;
    void beforeClosing() override;
    void afterClosed() override;

private:
    void addConstraints();
    void onWorryListUpdated(rt::Event& event);
    void buildList();
    // Rows near the list's window are built and shown, the others hidden.
    void revealRows();
    std::vector<EventData> rows() const;
    void onTap();
    void tapRow(const std::shared_ptr<MyWorriesListItem>& row);
    void connectRowPresses();
    WorryList* activeList() const;

    rt::DisplayContainerPtr _panel;
    rt::DisplayObjectPtr _bg, _contextHelp, _title, _headerIcon;
    std::shared_ptr<ScrollingListView> _list;
    std::shared_ptr<GestureController> _gestures;
    rt::Connection _listUpdated;
    rt::Connection _scrolled;
    std::vector<rt::Connection> _dragConnections;
};

}  // namespace frettle
