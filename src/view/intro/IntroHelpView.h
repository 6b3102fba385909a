#pragma once

#include <array>
#include <memory>
#include <string>

#include "runtime/display/Shape.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Connection.h"
#include "src/controller/GestureController.h"
#include "src/event/EventData.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/AppView.h"
#include "src/view/PageIndicator.h"
#include "src/view/PageJump.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

// The four onboarding pages the intro builds inside itself: a horizontal paged list on the blue
// backdrop, dragged sideways, with a row of dots that jumps to a page. Built when its root is
// first placed on the screen.
class IntroHelpView : public AppView {
public:
    std::optional<std::string> flurryTrackingId() const override { return FlurryTrackingId::HELP; }
    std::optional<std::string> gaTrackingId() const override { return GATrackingId::HELP; }

    static constexpr int PAGE_COUNT = 4;
    static constexpr std::uint32_t BACKDROP_COLOR = 0x0072CE;
    // The footer's band below the pages and the dots' distance from the bottom, design pixels.
    static constexpr double FOOTER_DESIGN_HEIGHT = 115;
    static constexpr double INDICATOR_DESIGN_OFFSET = 229;

    // Page names for tracking, by page index.
    static const std::array<std::string, PAGE_COUNT> FLURRY_PAGE_NAMES;
    static const std::array<std::string, PAGE_COUNT> GA_PAGE_NAMES;
    static inline const std::string PAGE_PARAM = "PAGE";

    explicit IntroHelpView(DispatcherPtr dispatcher);
    ~IntroHelpView() override;

    // The page a fractional list index stands on: the nearest, within 0 … 3.
    static int pageAt(double indexFloat);

    // Null until built.
    const ScrollingListViewPtr& listView() const { return _list; }
    const PageIndicatorPtr& pageIndicator() const { return _indicator; }
    const GestureControllerPtr& gestures() const { return _gestures; }
    const rt::ShapePtr& backdrop() const { return _backdrop; }

    int lastAboutIndex() const { return _lastAboutIndex; }
    int lastSelectedIndex() const { return _lastSelectedIndex; }
    // The page a dot press is moving to; −1 when none.
    int listTweenToIndex() const { return _jump.target(); }

    // One page on (1) or back (−1), as a swipe turns it; nothing past the first or last page
    // or while the interface is locked.
    void turnPage(int step);
    // The intro's shared sheet has gone: the welcome page puts its own in the same place.
    void onIntroPaperRemoved();
    // Frees the jump, the list with its pages and their sheets, the gestures and the dots, and
    // gives back the interface lock if a jump held it.
    void release() override;

private:
    void build();
    void onDragStart();
    void onDragMove(const GestureControllerEvent& e);
    void onDragEnd(const GestureControllerEvent& e);
    void onThrowComplete();
    void onScroll();
    void onIndicatorPress(rt::Event& e);
    void onDotPress(int dot);
    void onKeyDown(rt::KeyEvent& e);
    void report(int page);

    rt::DisplayContainerPtr _root;
    rt::ShapePtr _backdrop;
    ScrollingListViewPtr _list;
    GestureControllerPtr _gestures;
    PageIndicatorPtr _indicator;
    PageJump _jump{[this](bool enabled) { setUIEnabled(enabled); }};
    int _lastAboutIndex = -1;
    int _lastSelectedIndex = 0;
    rt::Connection _placed;
    rt::Connection _dragStart, _dragMove, _dragEnd;
    rt::Connection _indicatorPress;
    rt::Connection _keys;
    rt::Connection _scrolled;
};

}  // namespace frettle
