#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/display/DisplayContainer.h"
#include "runtime/event/EventDispatcher.h"
#include "runtime/time/Timers.h"
#include "runtime/util/Connection.h"
#include "src/controller/GestureController.h"
#include "src/event/EventData.h"
#include "src/event/FrettleSignalData.h"
#include "src/model/WorryList.h"
#include "src/toolkit/ui/button/Button.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/tracking/TrackingValue.h"
#include "src/view/AppView.h"
#include "src/view/ScrollingListView.h"

namespace frettle {

class AppEvent;
class Frettle;
class IReviewState;
class ReviewState;
class ReviewStateEmpty;
class ReviewStateFinished;
class ReviewStateHelp;
class ReviewStateItemAddAction;
class ReviewStateItemExpanded;
class ReviewStateItemFlickDone;
class ReviewStateItemFlickDrag;
class ReviewStateItemOpen;
class ReviewStateItemPinching;
class ReviewStateItemScrunched;
class ReviewStateListDrag;
class ReviewStateListUpdating;
class ReviewWorryItem;

// Going through the worries in the Frettle period: a row of pages, one worry each, that the user
// swipes between, with a page counter, a clock in the header that fills as the period runs out,
// and the panels that end the review (time is up, or nothing to review). Every input goes to the
// current state object (IReviewState), which decides what it means; the states call back into
// the operations below.
class ReviewView : public AppView {
public:
    std::optional<std::string> flurryTrackingId() const override {
        return FlurryTrackingId::FRETTLE;
    }
    std::optional<std::string> gaTrackingId() const override {
        return GATrackingId::FRETTLE_SCREEN;
    }

    static inline const std::string ASSET = "ReviewWorryAsset";
    static inline const std::string GA_CATEGORY = "Frettle";
    static inline const std::string GA_TAPPED = "Tapped";
    static inline const std::string GA_BACK = "Back";
    static inline const std::string GA_FLICK = "Flick";
    static inline const std::string GA_WORRY = "Worry";
    static inline const std::string GA_VIEW = "View";
    static inline const std::string GA_ADD_ACTION_CATEGORY = "Frettle Add Action";
    static inline const std::string ITEM_STATE_PARAM = "STATE";
    static inline const std::string WORRY_ID_PARAM = "WORRY_ID";
    static inline const std::string TAPPED_COUNT_PARAM = "TAPPED_COUNT";
    static inline const std::string ITEM_SCRUNCHED = "SCRUNCHED";
    static inline const std::string ITEM_ACTIVE = "ACTIVE";

    // The period clock in the header, in the timer's own units.
    static constexpr double CLOCK_RADIUS = 30;
    static constexpr int CLOCK_SEGMENTS = 32;
    static constexpr std::uint32_t CLOCK_COLOR = 0xEEEB83;
    // The panels are this much shorter than the screen, design pixels at the horizontal scale;
    // their OK buttons stand this far above the panel's bottom, at the vertical scale.
    static constexpr double PANEL_SHORTER = 106;
    static constexpr double PANEL_OK_RAISE = 54;
    static constexpr double PAGE_COUNT_SHARE = 0.26666666666666666;
    static constexpr double FINISHED_ICON_SHARE = 0.68;
    // Pages ahead of and behind the centred one that are made before they show.
    static constexpr int PAGES_PREPARED_AHEAD = 2;

    // The action list of an expanded worry is built by whoever provides it; until then there is
    // none. The factory gets the shared dispatcher, the worry and this screen.
    using ActionListFactory =
        std::function<AppViewPtr(DispatcherPtr, const WorryPtr&, ReviewView& owner)>;
    static void setActionListFactory(ActionListFactory factory);
    static const ActionListFactory& actionListFactory();

    // `data` should hold "worries" (WorryList::Worries, the screen's own copies).
    ReviewView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data);
    ~ReviewView() override;

    void onViewDisplayed() override;
    void onKeyboardBack() override;
    void release() override;

    // Setting the current state again is ignored (with a debug line); otherwise the old state
    // exits, the new one enters, and only then is it stored.
    IReviewState* reviewState() const { return _reviewState; }
    void setReviewState(IReviewState* state);
    // No worries: empty; help never seen: help; the centred page a ball: scrunched; else open.
    void chooseState();

    // The centred page; null when there is no list or no such page.
    std::shared_ptr<ReviewWorryItem> currentItem() const;
    int worryIndex() const { return _worryIndex; }
    bool itemIsExpanded() const;
    WorryList::Worries worries() const { return _worries; }
    bool frettleFinished() const { return _frettleFinished; }

    // Tracked as the back button, then home.
    void close();
    void helpViewed();
    // The review's help overlay, on top of the asset.
    void createHelpView();
    // When the help has gone: the period starts, and the help state hands over.
    void closeHelpView(IAppView* reviewHelpView);
    // The centred worry is let go: tracked, the list waits for the update, REMOVE_WORRY asked.
    void removeCurrentItem();
    // Rebuilds the pages from the worries, keeping balls as balls and the centred index.
    void resetWorriesListItems();
    // This screen's interface lock, and the interface state app-wide. The records of the
    // controls follow the lock.
    void setUIEnabled(bool enabled);
    bool getUIEnabled() const { return uiEnabled(); }
    // From the expanded page's button: opens the add-action screen over the review.
    void addAction(const WorryPtr& worry);
    // The expanded worry's action list (made on first use, directly above the pages); null while
    // nobody provides action lists. Throws std::invalid_argument without a worry.
    AppViewPtr getActionListView(const WorryPtr& worry);
    void removeActionListView();

    // Tracking of the centred worry; nothing while the list has no pages.
    void trackItem();
    void gaTrackItemScreen(const std::string& name);
    void gaTrackItemAction(const std::string& category, const std::string& action,
                           const std::string& label);

    // The ways in without a gesture: the keys, the pages' records and the "Let it go" button.
    // Each plays what the gesture would, through the same states, and is refused (false) where
    // the gesture would do nothing: the interface locked, or no page at rest.
    //
    // The page `index` opened as a tap opens it (a page aside is brought to the centre first).
    bool openPage(int index);
    // The next (+1) or previous (-1) worry brought to the centre as a swipe brings it.
    bool movePage(int step);
    // The page `index` expanded, and then the add-action screen opened for its worry.
    bool addActionToPage(int index);
    // The page `index` let go: crumpled into a ball and flicked away, as if by the fingers, with
    // the interface locked until the next worry is in.
    bool letGoPage(int index);
    bool letGo() { return letGoPage(_worryIndex); }
    // Whether a "Let it go" plays.
    bool lettingGo() const { return _letGo != LetGo::None; }

    static inline const std::string TITLE = "Frettle time";
    static inline const std::string OPEN_ACTION = "Open";
    static inline const std::string ADD_ACTION_ACTION = "Add action";
    static inline const std::string LET_GO_ACTION = "Let it go";
    static inline const std::string OK_NAME = "OK";
    static inline const std::string BACK_NAME = "Back";
    // A push button's one action, the one a screen reader's "press" takes.
    static inline const std::string PRESS_ACTION = "press";
    // The ball is held this long before it is thrown, as a hand would.
    static constexpr double LET_GO_HOLD_SECONDS = 0.3;

    // Prepares the pages up to PAGES_PREPARED_AHEAD away from the centred one, so that a swipe
    // finds them made and written (a page also prepares itself when it is about to show).
    void preparePagesNearCentre();

    ReviewStateEmpty* stateEmpty() const { return _stateEmpty.get(); }
    ReviewStateFinished* stateFinished() const { return _stateFinished.get(); }
    ReviewStateHelp* stateHelp() const { return _stateHelp.get(); }
    ReviewStateItemExpanded* stateItemExpanded() const { return _stateItemExpanded.get(); }
    ReviewStateItemFlickDone* stateItemFlickDone() const { return _stateItemFlickDone.get(); }
    ReviewStateItemFlickDrag* stateItemFlickDrag() const { return _stateItemFlickDrag.get(); }
    ReviewStateItemAddAction* stateItemAddAction() const { return _stateItemAddAction.get(); }
    ReviewStateItemOpen* stateItemOpen() const { return _stateItemOpen.get(); }
    ReviewStateItemScrunched* stateItemScrunched() const { return _stateItemScrunched.get(); }
    ReviewStateListDrag* stateListDrag() const { return _stateListDrag.get(); }
    ReviewStateItemPinching* stateItemPinching() const { return _stateItemPinching.get(); }
    ReviewStateListUpdating* stateListUpdating() const { return _stateListUpdating.get(); }

    const rt::DisplayContainerPtr& asset() const { return _asset; }
    const ScrollingListViewPtr& worriesListView() const { return _worriesListView; }
    const std::shared_ptr<Button>& backButton() const { return _backButton; }
    const std::shared_ptr<Button>& letGoButton() const { return _letGoButton; }
    const std::shared_ptr<GestureController>& gestureController() const {
        return _gestureController;
    }
    const AppViewPtr& helpView() const { return _helpView; }

private:
    enum class LetGo { None, Scrunching, Holding, Flicking };
    // What waits for a page to arrive at the centre.
    enum class Then { Nothing, Open, AddAction, LetGo };

    void addConstraints();
    void makeRecords();
    void syncRecords();
    void clearRecords();
    void onKeyDown(rt::Event& event);
    bool atRest() const;
    bool pageAction(int index, Then then);
    void runThenWhenReady();
    void onStateChanged();
    void startFlick();
    void endLetGo();
    void pressPanel();
    void syncLetGoButton();
    void onAdded();
    void updatePageIndex();
    void onFrettleSignal(const FrettleSignalData& data);
    void drawClock(double fraction);
    void onWorryListUpdated(const AppEvent& event);
    void onWorryUpdated(const AppEvent& event);
    void onViewClosed(const AppEvent& event);
    void onBackButton(rt::Event& event);
    std::vector<EventData> itemRecords(const std::vector<std::string>& scrunchedIds);
    CustomDimensions itemDimensions() const;
    Frettle* frettleModel() const;
    std::vector<ReviewState*> states() const;

    rt::DisplayContainerPtr _asset;
    std::shared_ptr<Button> _backButton;
    rt::Connection _backPress;
    std::shared_ptr<Button> _letGoButton;
    rt::Connection _letGoPress;
    ScrollingListViewPtr _worriesListView;
    rt::Connection _scrollConnection;
    std::shared_ptr<GestureController> _gestureController;
    std::vector<rt::Connection> _dragConnections;
    rt::Connection _pinchConnection;
    std::vector<rt::Connection> _appConnections;
    rt::Connection _frettleConnection;
    rt::Connection _placed;
    rt::Connection _keys;
    AppViewPtr _helpView;
    AppViewPtr _actionListView;

    WorryList::Worries _worries;
    int _worryIndex = 0;
    bool _frettleFinished = false;
    LetGo _letGo = LetGo::None;
    rt::ScopedTimer _letGoHold;
    // Asked for of a page aside, or of a page still growing: done once it is ready.
    Then _then = Then::Nothing;
    int _thenIndex = -1;
    rt::ScopedTimer _thenTimer;
    // The lock state the records last showed.
    std::optional<bool> _recordsEnabled;

    IReviewState* _reviewState = nullptr;
    std::shared_ptr<ReviewStateEmpty> _stateEmpty;
    std::shared_ptr<ReviewStateFinished> _stateFinished;
    std::shared_ptr<ReviewStateHelp> _stateHelp;
    std::shared_ptr<ReviewStateItemExpanded> _stateItemExpanded;
    std::shared_ptr<ReviewStateItemFlickDone> _stateItemFlickDone;
    std::shared_ptr<ReviewStateItemFlickDrag> _stateItemFlickDrag;
    std::shared_ptr<ReviewStateItemAddAction> _stateItemAddAction;
    std::shared_ptr<ReviewStateItemOpen> _stateItemOpen;
    std::shared_ptr<ReviewStateItemScrunched> _stateItemScrunched;
    std::shared_ptr<ReviewStateListDrag> _stateListDrag;
    std::shared_ptr<ReviewStateItemPinching> _stateItemPinching;
    std::shared_ptr<ReviewStateListUpdating> _stateListUpdating;
};

}  // namespace frettle
