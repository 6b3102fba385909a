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
#include "src/view/AppView.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

class MyWorriesListItem;

// My Worries: a toggle at the top right of the home screen drops a panel with the open worries,
// most frequent first; tapping one counts it again. A permanent view, built once at start-up;
// the home screen's transition shows and fades it. The list is built on first opening and
// rebuilt whenever the active list changes.
class MyWorriesView : public AppView {
public:
    static inline const std::string ASSET = "MyWorriesAsset";
    static inline const std::string GA_OPEN = "Open";
    static inline const std::string GA_CLOSE = "Close";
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
    static constexpr int ICON_OPEN_FRAME = 20;
    static constexpr double ICON_SECONDS = 0.3333;
    static constexpr double SLIDE_SECONDS = 0.5;

    explicit MyWorriesView(DispatcherPtr dispatcher);
    ~MyWorriesView() override;

    // True while open or opening.
    bool menuOpen() const { return _menuOpen; }
    void onKeyboardBack() override;
    void release() override;

    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const std::shared_ptr<Button>& toggleButton() const { return _toggleButton; }
    const rt::DisplayContainerPtr& panel() const { return _panel; }
    const std::shared_ptr<ScrollingListView>& worriesListView() const { return _list; }
    const std::shared_ptr<GestureController>& gestures() const { return _gestures; }
    // The row showing the worry, when the list has one.
    std::shared_ptr<MyWorriesListItem> rowOf(const std::string& worryId) const;

protected:
    void handleResize(double width, double height) override;

private:
    void addConstraints();
    void onToggleClick();
    void onOtherPanel(rt::Event& event, bool opening);
    void onWorryListUpdated(rt::Event& event);
    void toggle();
    void open();
    void close();
    void onOpened();
    void onClosed();
    void buildList();
    std::vector<EventData> rows() const;
    void onTap();
    void setPanelCached(bool cached);
    void lockUI();
    void unlockUI();
    void killTimeline();
    WorryList* activeList() const;
    std::optional<std::string> currentGaId() const;

    rt::DisplayContainerPtr _asset;
    std::shared_ptr<Button> _toggleButton;
    rt::ClipPtr _icon;
    rt::DisplayContainerPtr _panel;
    rt::DisplayObjectPtr _bg, _contextHelp, _title, _headerIcon, _headerBackground;
    rt::Point _panelOn, _panelOff;
    rt::TimelinePtr _panelTween;
    std::shared_ptr<ScrollingListView> _list;
    std::shared_ptr<GestureController> _gestures;
    bool _menuOpen = false;
    bool _holdsUILock = false;
    std::vector<rt::Connection> _connections;
    std::vector<rt::Connection> _dragConnections;
};

}  // namespace frettle
