#pragma once

#include <array>
#include <memory>
#include <string>

#include "runtime/display/DisplayContainer.h"
#include "runtime/tween/Timeline.h"
#include "runtime/util/Connection.h"
#include "src/controller/GestureController.h"
#include "src/toolkit/ui/button/SelectableButton.h"
#include "src/view/AppView.h"
#include "src/view/PageIndicator.h"
#include "src/view/PageJump.h"
#include "src/view/ScrollingListView.h"
#include "src/view/help/HelpPanel.h"
#include "src/view/review/IReviewHelpView.h"

namespace frettle {

class ReviewView;

// The review screen's help: two swipeable pages (the gestures, tips for the period) on a panel
// over the review. The first time it covers the screen at once with a Skip button along the
// bottom that reads Go on the last page; afterwards it grows out of the help toggle in the
// corner and shrinks back into it. It belongs to the review screen; while it shows it stands in
// the help layer above it, so that the keyboard's ring and a screen reader stay in it (← and →
// turn its pages). When it has closed it tells the screen (closeHelpView), which starts the
// period.
class ReviewHelpView : public AppView, public IReviewHelpView {
public:
    static inline const std::string ASSET = "ReviewHelpAsset";
    static constexpr int PAGE_COUNT = 2;
    static const std::array<std::string, PAGE_COUNT> PAGE_NAMES;
    static const std::array<std::string, PAGE_COUNT> GA_PAGE_NAMES;
    static inline const std::string PAGE_PARAM = "PAGE";
    static inline const std::string GO = "Go";
    static inline const std::string SKIP = "Skip";
    static inline const std::string GA_CATEGORY = "Frettle";
    static inline const std::string GA_SKIP_CATEGORY = "Onboarding";
    static inline const std::string GA_LABEL = "Tool Tip";
    static inline const std::string GA_OPEN = "Open";
    static inline const std::string GA_CLOSE = "Close";
    static inline const std::string ACCESSIBLE_NAME = "Help";

    // Design pixels at the horizontal scale.
    static constexpr double INDICATOR_OFFSET = 229;

    ReviewHelpView(DispatcherPtr dispatcher, ReviewView& owner);
    ~ReviewHelpView() override;

    void animateIn() override;
    void close() override;
    void release() override;

    // The page a fractional list index stands on: the nearest, within the two.
    static int pageAt(double indexFloat);

    bool showing() const { return _showing; }
    bool animating() const { return _timeline != nullptr; }
    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const std::shared_ptr<LabelButton>& skipButton() const { return _skipButton; }
    const std::shared_ptr<SelectableButton>& toggleButton() const { return _toggleButton; }
    // Null until placed.
    const ScrollingListViewPtr& listView() const { return _listView; }
    const PageIndicatorPtr& pageIndicator() const { return _pageIndicator; }
    const GestureControllerPtr& gestureController() const { return _gestureController; }
    const HelpPanel& panel() const { return *_panel; }
    const rt::DisplayObjectPtr& background() const { return _bg; }
    int lastSelectedIndex() const { return _lastSelectedIndex; }
    int lastPageIndex() const { return _lastPageIndex; }
    int listTweenToIndex() const { return _jump.target(); }

protected:
    // The toggle and the shrunken panel follow the screen's size (the pages keep the size they
    // were placed at).
    void onLayout() override;
    void handleResize(double width, double height) override;

private:
    void place();
    void openFirstTime();
    void openFromIcon();
    void onOpened();
    void onClosed();
    void onSkip();
    void onToggle();
    void onScroll();
    void onDragStart();
    void onDragMove(const GestureControllerEvent& e);
    void onDragEnd(const GestureControllerEvent& e);
    void onThrowComplete();
    void onIndicatorPress(rt::Event& e);
    void jumpToPage(int page);
    void onPageKey(rt::Event& e);
    void makeRecords();
    // Into the help layer while it shows, and back to where it stood in the screen.
    void liftOverScreen();
    void returnToScreen();
    void trackPage(int page);
    void lockUI();
    void unlockUI();
    void killTimeline();
    bool firstTime() const;

    rt::DisplayContainerPtr _asset;
    std::shared_ptr<LabelButton> _skipButton;
    std::shared_ptr<SelectableButton> _toggleButton;
    std::unique_ptr<HelpPanel> _panel;
    rt::DisplayObjectPtr _bg;
    ScrollingListViewPtr _listView;
    PageIndicatorPtr _pageIndicator;
    GestureControllerPtr _gestureController;
    PageJump _jump{[this](bool enabled) { setUIEnabled(enabled); }};
    rt::TimelinePtr _timeline;
    rt::Connection _skipPress, _togglePress, _indicatorPress, _scrolled, _placed;
    rt::Connection _dragStart, _dragMove, _dragEnd;
    rt::Connection _keys;
    std::weak_ptr<rt::DisplayContainer> _screenParent;
    int _screenIndex = -1;
    ReviewView* _owner;
    int _lastSelectedIndex = -1;
    int _lastPageIndex = 0;
    bool _showing = false;
    bool _holdsUILock = false;
    bool _closingFirstTime = false;
};

}  // namespace frettle
