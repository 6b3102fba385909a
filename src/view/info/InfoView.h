#pragma once

#include <memory>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/geom/Geometry.h"
#include "src/controller/GestureController.h"
#include "src/event/EventData.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/view/AppView.h"
#include "src/view/ScrollingListView.h"
#include "src/view/info/InfoListItem.h"

namespace frettle {

// What About, Credits and Emergency Help share: a header, a Back button along the bottom and
// between them the screen's text blocks in a vertical list that the finger drags, without
// snapping. A tap is handed to the screen with the finger's screen position.
class InfoView : public AppView {
public:
    static inline const std::string GA_TAPPED = "Tapped";
    static inline const std::string GA_BACK = "Back";

    ~InfoView() override;

    void onViewDisplayed() override;
    void onKeyboardBack() override { onBack(); }
    void release() override;

    const rt::DisplayContainerPtr& root() const { return _root; }
    const std::shared_ptr<Button>& backButton() const { return _backButton; }
    // Null until the screen has been placed and laid out.
    const ScrollingListViewPtr& list() const { return _list; }

protected:
    // Where the list goes in the asset: just above the backdrop, or over everything.
    enum class ListPlace { AboveBackdrop, OnTop };

    InfoView(DispatcherPtr dispatcher, const std::string& assetName,
             ScrollingListItemClass itemClass, std::vector<EventData> items, ListPlace place);

    virtual void onTap(rt::Point screen) = 0;
    // The parts of a block that a tap opens or calls (none by default), for a keyboard and a
    // screen reader; pressLink does what a tap at `at` on it does.
    virtual std::vector<std::string> linkAreas(const InfoListItem&) const { return {}; }
    virtual void pressLink(InfoListItem&, rt::Point at) { onTap(at); }
    void onLayout() override;

    // "UI_CLICK", the screen's "Outbound Link" event and the address opened, in the order the
    // screen asks for.
    void playClick();
    void sendOutboundLink(const std::string& address);
    // Whether the point lies in the list's window (what scrolled off it is not tapped).
    bool inListWindow(rt::Point screen) const;

private:
    void onBack();
    void buildList();
    // Each block reads as its words; a block with links is a button with an action per link.
    void describeBlocks();

    rt::DisplayContainerPtr _root;
    rt::DisplayContainerPtr _bg;
    std::shared_ptr<Button> _backButton;
    ScrollingListItemClass _itemClass;
    std::vector<EventData> _items;
    ListPlace _place;
    ScrollingListViewPtr _list;
    GestureControllerPtr _gestures;
    std::vector<rt::Connection> _dragConnections;
    rt::Connection _backPress;
};

}  // namespace frettle
