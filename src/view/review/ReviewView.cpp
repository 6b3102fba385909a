/*
 * Runs the review screen as a state machine around a row of worry pages. Gestures, back presses
 * and list changes go to the current state, which moves the row or asks the view for another
 * state; setReviewState() makes each switch and then tells onStateChanged(). Keyboard and
 * accessibility commands enter through openPage(), movePage() and letGoPage(), which drive the
 * same states as fingers do. Commands that need several steps are remembered in `_then` and
 * `_letGo` and carried on as states change. The constructor builds what needs no layout, onAdded()
 * builds the row once the parts are placed, and release() takes everything down.
 */
#include "src/view/review/ReviewView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/controller/NavigationController.h"
#include "src/controller/PaperAnimationController.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/model/Frettle.h"
#include "src/model/Settings.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/util/GraphicsUtil.h"
#include "src/view/IAddActionView.h"
#include "src/view/help/ReviewHelpView.h"
#include "src/view/review/ReviewStateEmpty.h"
#include "src/view/review/ReviewStateFinished.h"
#include "src/view/review/ReviewStateHelp.h"
#include "src/view/review/ReviewStateItemAddAction.h"
#include "src/view/review/ReviewStateItemExpanded.h"
#include "src/view/review/ReviewStateItemFlickDone.h"
#include "src/view/review/ReviewStateItemFlickDrag.h"
#include "src/view/review/ReviewStateItemOpen.h"
#include "src/view/review/ReviewStateItemPinching.h"
#include "src/view/review/ReviewStateItemScrunched.h"
#include "src/view/review/ReviewStateListDrag.h"
#include "src/view/review/ReviewStateListUpdating.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

namespace {
// The function-local static is built on first use, so the factory can be set during static
// initialisation elsewhere. It is shared by all review views in the process.
ReviewView::ActionListFactory& reviewActionListFactory() {
    static ReviewView::ActionListFactory factory;
    return factory;
}
}  // namespace

void ReviewView::setActionListFactory(ActionListFactory factory) {
    reviewActionListFactory() = std::move(factory);
}

const ReviewView::ActionListFactory& ReviewView::actionListFactory() {
    return reviewActionListFactory();
}

// The worry pages are not made here: their height is measured between the header and the back
// button, which have no final place until the constraints have been applied on the stage.
ReviewView::ReviewView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data)
    : AppView(std::move(dispatcher), assets().create(ASSET)) {
    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    _asset->setName(ASSET);
    // The parameter of the same name has been moved into the base by now and hides the accessor,
    // so the accessor is reached through `this`.
    const DispatcherPtr& d = this->dispatcher();
    // The states live as long as the view and are entered again and again. `_reviewState` is only
    // a raw pointer to one of them, so these shared pointers have to outlast its use.
    _stateEmpty = std::make_shared<ReviewStateEmpty>(*this, d);
    _stateFinished = std::make_shared<ReviewStateFinished>(*this, d);
    _stateHelp = std::make_shared<ReviewStateHelp>(*this, d);
    _stateItemExpanded = std::make_shared<ReviewStateItemExpanded>(*this, d);
    _stateItemFlickDone = std::make_shared<ReviewStateItemFlickDone>(*this, d);
    _stateItemFlickDrag = std::make_shared<ReviewStateItemFlickDrag>(*this, d);
    _stateItemAddAction = std::make_shared<ReviewStateItemAddAction>(*this, d);
    _stateItemOpen = std::make_shared<ReviewStateItemOpen>(*this, d);
    _stateItemScrunched = std::make_shared<ReviewStateItemScrunched>(*this, d);
    _stateListDrag = std::make_shared<ReviewStateListDrag>(*this, d);
    _stateItemPinching = std::make_shared<ReviewStateItemPinching>(*this, d);
    _stateListUpdating = std::make_shared<ReviewStateListUpdating>(*this, d);

    _backButton = Button::create(_asset->part<rt::Clip>("backButton"));
    _backPress =
        _backButton->connect(rt::PointerEvents::DOWN, [this](rt::Event& e) { onBackButton(e); });
    _letGoButton = Button::create(_asset->part<rt::Clip>("letGoButton"));
    // No click of its own: the crumpling that follows is the sound the gesture makes.
    _letGoPress = _letGoButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { letGo(); });

    for (const char* part : {"expandedWorryHelp", "noWorries", "finished", "scrunchedHelp",
                             "flickedFeedback", "pageCount"})
        _asset->part(part)->setVisible(false);
    // The panels let pointer events through to `bg`, where the gesture controller listens, so that
    // a tap on a panel still arrives as a tap for the current state.
    for (const char* panel : {"noWorries", "finished"}) {
        auto p = _asset->part<rt::DisplayContainer>(panel);
        p->setMouseEnabled(false);
        p->setMouseChildren(false);
    }

    // Without the model onFrettleSignal() is not called, so neither the clock nor the end of the
    // period shows; the pages themselves work as usual.
    if (Frettle* model = frettleModel())
        _frettleConnection = model->frettleSignal().connect(this, &ReviewView::onFrettleSignal);
    else
        rt::log::debug("ReviewView found no period model; the header clock will not run");
    // The callbacks hold a bare `this`, so the connections are kept in `_appConnections` and
    // release() clears them before the view goes.
    auto listen = [this](const std::string& type, void (ReviewView::*handler)(const AppEvent&)) {
        _appConnections.push_back(this->dispatcher()->connect(
            type, [this, handler](rt::Event& e) { (this->*handler)(e.as<AppEvent>()); }));
    };
    listen(AppEvent::WORRY_LIST_UPDATED, &ReviewView::onWorryListUpdated);
    listen(AppEvent::WORRY_UPDATED, &ReviewView::onWorryUpdated);
    listen(AppEvent::NAV_CLOSE_VIEW, &ReviewView::onViewClosed);

    addConstraints();
    // After the base has applied the constraints (it listens first).
    _placed = _asset->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Only the root's own arrival counts, not that of a part inside it. Disconnecting first
        // means that a later return to the stage does not build a second row.
        if (e.target() != _asset.get()) return;
        _placed.disconnect();
        onAdded();
    });

    // A missing entry and one of another type both leave the pointer null. The list then stays
    // empty and chooseState() goes to the empty state.
    const WorryList::Worries* worries = nullptr;
    if (data && data->has("worries")) {
        try {
            worries = &data->get<WorryList::Worries>("worries");
        } catch (const EventDataError&) {
            worries = nullptr;
        }
    }
    if (worries)
        _worries = *worries;
    else
        rt::log::debug("Error: ReviewView expects a worries object in view data");
}

// Covers a view dropped without an explicit release. The call is qualified because an override in
// a derived class could no longer run from here.
ReviewView::~ReviewView() {
    if (!released()) ReviewView::release();
}

Frettle* ReviewView::frettleModel() const { return modelAs<Frettle>(ModelList::FRETTLE); }

void ReviewView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto header = _asset->part("header");
    auto paperSize = _asset->part("expandedPaperSize");
    auto bg = _asset->part("bg");
    auto pageCount = _asset->part("pageCount");
    addConstraint({header, A::WIDTH, screen, A::WIDTH});
    addConstraint({paperSize, A::WIDTH, screen, A::WIDTH});
    addConstraint({paperSize, A::TOP, header, A::BOTTOM});
    // Width and height follow the screen separately and without app scaling, so the background,
    // which also catches the gestures, covers the whole screen at any proportion.
    addConstraint({bg, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false});
    addConstraint({bg, A::HEIGHT, screen, A::HEIGHT, Op::MULT, 1, Scale::NONE, false});
    addConstraint({pageCount, A::WIDTH, screen, A::WIDTH, Op::MULT, PAGE_COUNT_SHARE});
    addConstraint({pageCount, A::TOP, header, A::BOTTOM});
    // Our art centres the counter under the header at every width.
    addConstraint({pageCount, A::CENTER_H, screen, A::CENTER_H});
    auto worryHelp = _asset->part("expandedWorryHelp");
    addConstraint({worryHelp, A::WIDTH, screen, A::WIDTH});
    addConstraint({worryHelp, A::TOP, paperSize, A::BOTTOM});
    auto scrunchedHelp = _asset->part("scrunchedHelp");
    addConstraint({scrunchedHelp, A::WIDTH, screen, A::WIDTH});
    addConstraint({scrunchedHelp, A::BOTTOM, screen, A::BOTTOM});
    auto flicked = _asset->part("flickedFeedback");
    addConstraint({flicked, A::WIDTH, screen, A::WIDTH});
    addConstraint({flicked, A::CENTER_V, screen, A::CENTER_V});
    addConstraint({_backButton, A::WIDTH, screen, A::WIDTH});
    addConstraint({_backButton, A::BOTTOM, screen, A::BOTTOM});
    addConstraint({_letGoButton, A::WIDTH, screen, A::WIDTH});
    addConstraint({_letGoButton, A::BOTTOM, screen, A::BOTTOM});

    for (const char* name : {"finished", "noWorries"}) {
        auto panel = _asset->part<rt::DisplayContainer>(name);
        auto panelBg = panel->part("bg");
        auto ok = panel->part("okButton");
        addConstraint({panel, A::TOP, header, A::BOTTOM});
        addConstraint({panelBg, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false});
        addConstraint({panelBg, A::HEIGHT, screen, A::HEIGHT, Op::MINUS, PANEL_SHORTER,
                       Scale::SCALE_X, false});
        addConstraint({ok, A::WIDTH, screen, A::WIDTH});
        addConstraint(
            {ok, A::BOTTOM, panelBg, A::BOTTOM, Op::MINUS, PANEL_OK_RAISE, Scale::SCALE_Y});
    }
    auto finished = _asset->part<rt::DisplayContainer>("finished");
    auto finishedText = finished->part("text");
    auto finishedIcon = finished->part("icon");
    addConstraint({finishedText, A::WIDTH, screen, A::WIDTH});
    addConstraint({finishedText, A::BOTTOM, finished->part("okButton"), A::TOP});
    // The text has just been pinned above the OK button, so its top tells how much room is left
    // over it. The icon takes a share of that height and then sits on the text.
    addConstraint({finishedIcon, A::HEIGHT, finishedText, A::TOP, Op::MULT, FINISHED_ICON_SHARE});
    addConstraint({finishedIcon, A::CENTER_H, screen, A::CENTER_H});
    addConstraint({finishedIcon, A::BOTTOM, finishedText, A::TOP});
    auto noWorries = _asset->part<rt::DisplayContainer>("noWorries");
    auto noWorriesText = noWorries->part("text");
    addConstraint({noWorriesText, A::WIDTH, screen, A::WIDTH});
    addConstraint({noWorriesText, A::CENTER_V, noWorries->part("bg"), A::CENTER_V});
}

// Runs once, when the view is on the stage and its parts are placed. The view has to be owned by a
// shared pointer by now, since shared_from_this() is used here and in makeRecords().
void ReviewView::onAdded() {
    auto header = _asset->part("header");
    const rt::Rect& stage = Device::currentDevice().stageRect();
    double headerBottom = header->y() + header->height();
    // The pages fill the space from the header's lower edge to the back button's top: with the
    // edge at 100 and the button at 700 they are 600 high. On a stage too short for both, the
    // height stops at 0 instead of turning negative.
    rt::Rect rect{stage.x, stage.y, stage.width, std::max(0.0, _backButton->y() - headerBottom)};

    auto self = std::dynamic_pointer_cast<ReviewView>(shared_from_this());
    // Each record points back to the view weakly; a strong pointer would form a ring from view to
    // row to page to view, and none of them would be freed. No page is scrunched yet, so the flag
    // that itemRecords() can add is not needed.
    std::vector<EventData> items;
    items.reserve(_worries.size());
    for (const WorryPtr& worry : _worries)
        items.push_back(
            EventData{{"worry", worry}, {"reviewView", std::weak_ptr<ReviewView>(self)}});

    // The spacing is the screen's width, so that whole scroll indexes stand for centred pages;
    // updatePageIndex() relies on this when it rounds.
    _worriesListView = ScrollingListView::create(
        dispatcher(), ScrollingListItemClass::of<ReviewWorryItem>("ReviewWorryItem"), rect,
        {.axis = Axis::X,
         .spacing = rect.width,
         .items = std::move(items),
         .cacheChildrenAsBitmaps = false,
         .snap = true});
    _worriesListView->setY(header->height());
    _worriesListView->limitThrowToAdjacentItem = true;
    // The row goes in beneath the back button. With the button at child index 5 the row is
    // inserted at 4, which pushes the part that was there to 5 and the button to 6. The button
    // must therefore not be the lowest child.
    _asset->addChildAt(_worriesListView, _asset->getChildIndex(_backButton.get()) - 1);
    _scrollConnection =
        _worriesListView->scrollSignal.connect([this](double) { updatePageIndex(); });
    // The row itself takes no pointer input. Fingers are read on `bg`, and the states turn what
    // they do into movement of the row.
    _worriesListView->setMouseEnabled(false);
    _worriesListView->setVisible(false);

    _gestureController = GestureController::create(_asset->part<rt::DisplayContainer>("bg"));
    // The handler is a pointer to a member that is applied to whichever state is current when the
    // event arrives, so these connections are made once and need no change when the state does.
    auto route = [this](const std::string& type,
                        void (IReviewState::*handler)(const GestureControllerEvent&)) {
        _dragConnections.push_back(_gestureController->connect(type, [this, handler](rt::Event& e) {
            // Fingers wait while a worry is being let go without them.
            if (_reviewState && !lettingGo())
                (_reviewState->*handler)(e.as<GestureControllerEvent>());
        }));
    };
    route(GestureControllerEvent::START, &IReviewState::onDragStart);
    route(GestureControllerEvent::MOVE, &IReviewState::onDragMove);
    route(GestureControllerEvent::END, &IReviewState::onDragEnd);
    route(GestureControllerEvent::TAP, &IReviewState::onTap);
    // This listener sits on the stage, which outlives the view, so release() has to cut it.
    _pinchConnection =
        rt::Runtime::current().stage().connect(rt::GestureEvents::ZOOM, [this](rt::Event& e) {
            if (_reviewState && !lettingGo()) _reviewState->onGestureZoom(e.as<rt::PinchEvent>());
        });

    // The records are made first because updatePageIndex() renames the counter's record and
    // syncRecords() can only enable records that exist. The state is chosen after the row is
    // built, since the choice looks at the centred page.
    makeRecords();
    createHelpView();
    chooseState();
    updatePageIndex();
    preparePagesNearCentre();
    syncRecords();
}

void ReviewView::onViewDisplayed() {
    AppView::onViewDisplayed();
    // The check keeps a repeated call from connecting twice, which would make one key press count
    // as two.
    if (!_keys.connected())
        _keys = rt::Runtime::current().stage().connect(rt::KeyEvents::KEY_DOWN,
                                                       [this](rt::Event& e) { onKeyDown(e); });
    syncRecords();
    // While the help is up the period does not start and no page is tracked; closeHelpView() sends
    // START_FRETTLE when the help is done.
    if (_reviewState == _stateHelp.get()) {
        // With no overlay to show, the help is over as soon as it would have begun.
        if (!_helpView) closeHelpView(nullptr);
        return;
    }
    dispatcher()->dispatchEvent(AppEvent(AppEvent::START_FRETTLE, nullptr, this));
    trackItem();
    gaTrackItemScreen(GATrackingId::FRETTLE_ITEM_SCREEN);
}

// Either side may be null: there is no old state on the first call. Asking for the current state
// again does nothing but log, so its onExit() and onEnter() are not repeated.
void ReviewView::setReviewState(IReviewState* state) {
    if (state == _reviewState) {
        rt::log::debug("WARNING ReviewView ignored state change request to same review state ({})",
                       state ? state->toString() : std::string("none"));
        return;
    }
    // `_reviewState` still names the old state while onExit() and onEnter() run, so anything they
    // call that asks the view for its state gets the old answer.
    IReviewState* old = _reviewState;
    if (old) old->onExit(state);
    if (state) state->onEnter(old);
    _reviewState = state;
    // The expanded worry keeps its action list while the add-action screen or the help is up;
    // when the review goes on elsewhere from there (time up, the list emptied), it goes.
    if (_stateItemExpanded && state != _stateItemExpanded.get() &&
        state != _stateItemAddAction.get() && state != _stateHelp.get())
        _stateItemExpanded->putAwayActionList();
    // Comes last because the steps of a pending command are judged by the state that is now
    // current.
    onStateChanged();
}

// The order is a ranking. An empty list wins over help that has not been seen, since there would
// be no page to explain, and the help wins over the look of the page. With no settings model the
// help is skipped.
void ReviewView::chooseState() {
    Settings* settings = modelAs<Settings>(ModelList::SETTINGS);
    auto item = currentItem();
    if (_worries.empty())
        setReviewState(_stateEmpty.get());
    else if (settings && !settings->frettleHelpViewed())
        setReviewState(_stateHelp.get());
    else if (item && item->isScrunched())
        setReviewState(_stateItemScrunched.get());
    else
        setReviewState(_stateItemOpen.get());
}

// Null before the row is built, after release, and when the centred place holds no worry page, so
// callers test the result before using it.
std::shared_ptr<ReviewWorryItem> ReviewView::currentItem() const {
    if (!_worriesListView) return nullptr;
    return std::dynamic_pointer_cast<ReviewWorryItem>(_worriesListView->getChildItem(_worryIndex));
}

bool ReviewView::itemIsExpanded() const { return _reviewState == _stateItemExpanded.get(); }

// The tracking event goes out first, and nothing here touches the view after the navigation event,
// whose handlers may replace the screen.
void ReviewView::close() {
    auto& d = *dispatcher();
    d.dispatchEvent(
        TrackingEvent::gaEvent({.category = GA_CATEGORY, .action = GA_TAPPED, .label = GA_BACK}));
    d.dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

void ReviewView::helpViewed() {
    dispatcher()->dispatchEvent(AppEvent(AppEvent::FRETTLE_HELP_VIEWED, nullptr, this));
}

// Made on each start, whether or not the help has been seen, and added last so that it lies above
// the row and the buttons.
void ReviewView::createHelpView() {
    auto help = std::make_shared<ReviewHelpView>(dispatcher(), *this);
    _helpView = help;
    _asset->addChild(help->view());
}

void ReviewView::closeHelpView(IAppView*) {
    dispatcher()->dispatchEvent(AppEvent(AppEvent::START_FRETTLE, nullptr, this));
    // The state may have moved on while the overlay was up, for example to the empty state when
    // the list ran out. The help state is then left alone.
    if (_reviewState == _stateHelp.get()) _stateHelp->closeHelp();
}

// The updating state is entered before REMOVE_WORRY goes out, so it has copied the old list and
// hears the answer even if that comes during the dispatch. The tracking call is earlier still,
// while the worry is counted in the row. With no centred page nothing is sent, and the updating
// state's own timeout leads on.
void ReviewView::removeCurrentItem() {
    gaTrackItemAction(GA_CATEGORY, GA_FLICK, GA_WORRY);
    setReviewState(_stateListUpdating.get());
    auto item = currentItem();
    if (!item) {
        rt::log::debug("ReviewView.removeCurrentItem: no worry is centred");
        return;
    }
    dispatcher()->dispatchEvent(
        AppEvent(AppEvent::REMOVE_WORRY,
                 std::make_shared<const EventData>(EventData{{"worry", item->worry()}}), this));
}

// Makes one record for each worry in the view's present list, marking those that were balls so
// that a rebuilt page comes back as one. A worry without an id cannot be matched and comes back
// smooth.
std::vector<EventData> ReviewView::itemRecords(const std::vector<std::string>& scrunchedIds) {
    auto self =
        std::weak_ptr<ReviewView>(std::dynamic_pointer_cast<ReviewView>(shared_from_this()));
    std::vector<EventData> items;
    items.reserve(_worries.size());
    for (const WorryPtr& worry : _worries) {
        EventData record{{"worry", worry}, {"reviewView", self}};
        const auto& id = worry->id();
        if (id && std::find(scrunchedIds.begin(), scrunchedIds.end(), *id) != scrunchedIds.end())
            record.set("scrunched", true);
        items.push_back(std::move(record));
    }
    return items;
}

void ReviewView::resetWorriesListItems() {
    if (!_worriesListView) return;
    // Collected before the reset, which replaces the pages. Ids are kept rather than positions
    // because a removal shifts them: with A, B, C and C scrunched, removing B moves C from 2 to 1,
    // and its id still finds it.
    std::vector<std::string> scrunched;
    for (int i = 0; i < _worriesListView->length(); ++i) {
        auto item = std::dynamic_pointer_cast<ReviewWorryItem>(_worriesListView->getChildItem(i));
        if (item && item->isScrunched() && item->worry() && item->worry()->id())
            scrunched.push_back(*item->worry()->id());
    }
    _worriesListView->reset(itemRecords(scrunched), true);
    preparePagesNearCentre();
    // New pages, new records: they learn the selection and the lock.
    if (auto page = currentItem()) page->setCentred(true);
    // Forgetting the last value makes syncRecords() go through the pages again; with the same
    // value still stored it would return early and leave the new records untouched.
    _recordsEnabled.reset();
    syncRecords();
}

// The state check stops a second press from opening the screen twice. The state changes before the
// navigation event because onViewClosed() takes notice of the closing screen only in the
// add-action state.
void ReviewView::addAction(const WorryPtr& worry) {
    if (released() || !uiEnabled() || _reviewState == _stateItemAddAction.get()) return;
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::OPEN_ADD_ACTION));
    setReviewState(_stateItemAddAction.get());
    d.dispatchEvent(AppEvent(AppEvent::NAV_ADD_ACTION,
                             std::make_shared<const EventData>(EventData{{"worry", worry}}), this));
}

// The first call makes the list and later calls return that same one whichever worry they pass, so
// removeActionListView() has to come before a list for another worry. A null result means that no
// factory is set or that it made nothing.
AppViewPtr ReviewView::getActionListView(const WorryPtr& worry) {
    if (!worry) throw std::invalid_argument("Cant get actionlistview without worry");
    if (_actionListView) return _actionListView;
    const auto& factory = reviewActionListFactory();
    if (!factory) {
        rt::log::debug("ReviewView has no action lists to show");
        return nullptr;
    }
    _actionListView = factory(dispatcher(), worry, *this);
    // Placed directly above the row, which leaves the list below the buttons and the help overlay.
    if (_actionListView && _worriesListView)
        _asset->addChildAt(_actionListView->view(),
                           _asset->getChildIndex(_worriesListView.get()) + 1);
    return _actionListView;
}

void ReviewView::removeActionListView() {
    if (!_actionListView) return;
    _actionListView->release();
    _actionListView.reset();
}

// Needs a built row and a centred page that has a worry; nothing is tested here, so the callers
// check first. An unknown creation time counts as 0 days and a missing id as an empty string.
CustomDimensions ReviewView::itemDimensions() const {
    auto item = currentItem();
    const WorryPtr& worry = item->worry();
    double days = 0;
    if (auto delta = worry->getTimeDeltaCreated(); delta && delta->isNumber()) days = delta->days;
    return {
        {CustomDimensionIndex::WORRY_COUNT, static_cast<std::int64_t>(_worriesListView->length())},
        {CustomDimensionIndex::WORRY_ID, worry->id().value_or("")},
        {CustomDimensionIndex::WORRY_AGE_DAYS, days},
        {CustomDimensionIndex::ACTION_COUNT, static_cast<std::int64_t>(worry->actions().size())}};
}

void ReviewView::trackItem() {
    auto item = currentItem();
    if (!item || !item->worry()) return;
    const WorryPtr& worry = item->worry();
    dispatcher()->dispatchEvent(TrackingEvent::flurryEvent(
        FlurryTrackingId::FRETTLE_ITEM_SCREEN,
        TrackingParams{{WORRY_ID_PARAM, worry->id().value_or("")},
                       {ITEM_STATE_PARAM, item->isScrunched() ? ITEM_SCRUNCHED : ITEM_ACTIVE},
                       {TAPPED_COUNT_PARAM, static_cast<std::int64_t>(worry->worryCount())}}));
}

void ReviewView::gaTrackItemScreen(const std::string& name) {
    auto item = currentItem();
    if (!item || !item->worry()) return;
    dispatcher()->dispatchEvent(TrackingEvent::gaScreenView(name, itemDimensions()));
}

// Returns without an event when no worry is centred, because itemDimensions() would read through a
// null pointer.
void ReviewView::gaTrackItemAction(const std::string& category, const std::string& action,
                                   const std::string& label) {
    auto item = currentItem();
    if (!item || !item->worry()) return;
    dispatcher()->dispatchEvent(TrackingEvent::gaEvent(
        {.category = category, .action = action, .label = label}, itemDimensions()));
}

// Covers the centred page and its neighbours, cut off at the ends of the row. With five pages,
// index 4 and a reach of 1, it runs from 3 to min(4, 5) = 4. An empty row gives a last index of
// -1, so the loop does not start.
void ReviewView::preparePagesNearCentre() {
    if (!_worriesListView) return;
    int last = std::min(_worriesListView->length() - 1, _worryIndex + PAGES_PREPARED_AHEAD);
    for (int i = std::max(0, _worryIndex - PAGES_PREPARED_AHEAD); i <= last; ++i)
        if (auto item =
                std::dynamic_pointer_cast<ReviewWorryItem>(_worriesListView->getChildItem(i)))
            item->prepare();
}

// Runs on each scroll step, so the counter follows the finger and changes as soon as a neighbour
// is nearer the centre, not only when the row settles.
void ReviewView::updatePageIndex() {
    int count = static_cast<int>(_worries.size());
    int index = 0;
    if (count > 0 && _worriesListView) {
        // Rounds to the nearest page, halves upwards: 1.4 gives 1 and 1.5 gives 2. Pulling past an
        // end is caught by the clamp: with five pages, 4.6 rounds to 5 and becomes 4.
        index = static_cast<int>(std::floor(_worriesListView->scrollIndexFloat() + 0.5));
        index = std::clamp(index, 0, count - 1);
    }
    if (index != _worryIndex) {
        dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::SWIPE_WORRY));
        // Fetched before `_worryIndex` changes, because currentItem() reads it. The order lets the
        // old page give up its selection before the new one takes it.
        auto old = currentItem();
        if (old) old->setCentred(false);
        _worryIndex = index;
        // The keyboard's ring goes along with the page it was on.
        auto& focus = rt::Runtime::current().keyboardFocus();
        if (auto page = currentItem(); page && old && focus.focused() == old.get())
            focus.focus(page.get());
    }
    // Also done when the index has not changed, so that the page centred at the start is told by
    // the first call from onAdded().
    if (auto page = currentItem()) page->setCentred(true);
    std::string text = std::to_string(index + 1) + "/" + std::to_string(count);
    auto pageCount = _asset->part<rt::DisplayContainer>("pageCount");
    pageCount->part<rt::TextField>("text")->setText(text);
    if (auto* record = pageCount->accessible()) record->setName(text);
}

// `_frettleFinished` is set at the first signal of a started period with no time left and is not
// cleared here, so later signals keep the clock visible and full.
void ReviewView::onFrettleSignal(const FrettleSignalData& data) {
    auto timer = _asset->part<rt::DisplayContainer>("header")->part<rt::DisplayContainer>("timer");
    // Once the time is up the clock stays full, even after the period itself has ended.
    bool over = _frettleFinished || (data.frettleStarted && data.frettleRemaining <= 0);
    timer->setVisible(data.frettleStarted || _frettleFinished);
    double fraction = 0;
    if (over) {
        _frettleFinished = true;
        // The add-action screen is not interrupted when time runs out; onViewClosed() goes to the
        // finished state once it closes.
        if (_reviewState != _stateItemAddAction.get() && _reviewState != _stateFinished.get())
            setReviewState(_stateFinished.get());
        fraction = 1;
    } else if (data.duration > 0) {
        // With a duration of 600 and 150 remaining this is 450 / 600 = 0.75. The conversion to
        // double keeps the fraction when the counts are whole numbers, and the clamp holds a
        // remainder larger than the duration at 0.
        fraction =
            std::clamp(double(data.duration - data.frettleRemaining) / data.duration, 0.0, 1.0);
    }
    timer->part("hands")->setVisible(over);
    drawClock(fraction);
}

void ReviewView::drawClock(double fraction) {
    auto timer = _asset->part<rt::DisplayContainer>("header")->part<rt::DisplayContainer>("timer");
    auto& g = timer->graphics();
    g.clear();
    // The number of segments grows with the angle, so the edge is equally smooth at each size. A
    // fraction that rounds to no segment leaves the clock empty, as it has already been cleared.
    int segments = static_cast<int>(std::lround(CLOCK_SEGMENTS * fraction));
    if (segments == 0) return;
    g.beginFill(CLOCK_COLOR);
    // Angles start at three o'clock and grow clockwise, since y points down, so minus a quarter
    // turn is twelve o'clock. A fraction of 0.25 fills from there to three o'clock.
    double top = -std::numbers::pi / 2;
    GraphicsUtil::drawWedge(g, 0, 0, CLOCK_RADIUS, top, top + 2 * std::numbers::pi * fraction,
                            segments);
    g.endFill();
}

// Updates that come from another component are ignored. The state hears of the change while
// `_worries` still holds the old list, and the view takes the new one afterwards; work that needs
// the new list has to wait until this handler has returned.
void ReviewView::onWorryListUpdated(const AppEvent& event) {
    if (event.appComponent() != getModel(ModelList::WORRY_LIST)) return;
    if (_reviewState) _reviewState->onWorryListUpdated(event);
    const EventData* data = event.data();
    if (!data || !data->has("worries")) return;
    _worries = data->get<WorryList::SnapshotPtr>("worries")->worries();
    // An emptied list ends whatever was going on, including a let-go or a command still on its
    // way, which onStateChanged() then clears up.
    if (_worries.empty() && _reviewState != _stateEmpty.get()) setReviewState(_stateEmpty.get());
}

void ReviewView::onWorryUpdated(const AppEvent& event) {
    if (_reviewState) _reviewState->onWorryUpdated(event);
    const EventData* data = event.data();
    if (!data || !data->has("worry")) return;
    const WorryPtr& updated = data->get<WorryPtr>("worry");
    if (!updated) return;
    // The change is copied into the worry already held instead of replacing the pointer, because
    // the page records were built from that same pointer and would otherwise keep the old content.
    for (const WorryPtr& worry : _worries) {
        if (worry->equals(*updated)) {
            worry->copy(*updated);
            break;
        }
    }
}

// Hears of each view that closes and acts only on the add-action screen, and only while the review
// is waiting for it. The cast of a null or different view gives null and ends the matter.
void ReviewView::onViewClosed(const AppEvent& event) {
    const EventData* data = event.data();
    if (!data || !data->has("view")) return;
    auto* closed = data->getOr<IAppView*>("view", nullptr);
    if (!dynamic_cast<IAddActionView*>(closed) || _reviewState != _stateItemAddAction.get()) return;
    gaTrackItemAction(GA_ADD_ACTION_CATEGORY, GA_TAPPED,
                      data->has("label") ? data->text("label") : "");
    // The period may have ended while the other screen was up, and this is where that is caught up
    // with.
    if (_frettleFinished)
        setReviewState(_stateFinished.get());
    else
        setReviewState(_stateItemExpanded.get());
}

// What back means depends on the state, so the view only checks that the interface is enabled and
// passes the press on.
void ReviewView::onBackButton(rt::Event& event) {
    if (!uiEnabled()) {
        rt::log::debug("ignored back button click, ui is disabled");
        return;
    }
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    if (_reviewState) _reviewState->onBack(&event);
}

// The state receives null because there is no pointer event behind the key, so each onBack() has
// to accept that.
void ReviewView::onKeyboardBack() {
    if (!uiEnabled()) {
        rt::log::debug("ignored back key, ui is disabled");
        return;
    }
    if (_reviewState) _reviewState->onBack(nullptr);
}

// The base is told first, as syncRecords() reads the new value from it. Enabling can also release
// a command in `_then` that was waiting for the interface.
void ReviewView::setUIEnabled(bool enabled) {
    AppComponent::setUIEnabled(enabled);
    syncRecords();
    if (enabled) runThenWhenReady();
}

bool ReviewView::atRest() const {
    return _reviewState == _stateItemOpen.get() || _reviewState == _stateItemExpanded.get() ||
           _reviewState == _stateItemScrunched.get();
}

// True means that the opening has begun, not that the page is open; the state changes that follow
// complete it. For another page the row travels there first. A ball or an already expanded page is
// refused.
bool ReviewView::openPage(int index) {
    if (released() || !uiEnabled() || lettingGo() || !_worriesListView) return false;
    if (index != _worryIndex) return pageAction(index, Then::Open);
    auto item = currentItem();
    if (_reviewState != _stateItemOpen.get() || !item || item->isScrunched()) return false;
    // As a tap does: the touch hands the row to the list-drag state, whose tap expands.
    _worriesListView->markOffset();
    _worriesListView->stopThrow();
    setReviewState(_stateListDrag.get());
    _stateListDrag->onTap(GestureControllerEvent(GestureControllerEvent::TAP,
                                                 _asset->part<rt::DisplayContainer>("bg"), {}, {}));
    return true;
}

// Steps outside the row are refused instead of clamped, so the caller learns that nothing moved.
// As in openPage(), true only says that the move has started.
bool ReviewView::movePage(int step) {
    if (released() || !uiEnabled() || lettingGo() || !_worriesListView) return false;
    int target = _worryIndex + step;
    if (step == 0 || target < 0 || target >= _worriesListView->length()) return false;
    // A ball cannot be swiped past, and an expanded worry takes no swipes.
    if (_reviewState != _stateItemOpen.get()) return false;
    _worriesListView->markOffset();
    _worriesListView->stopThrow();
    setReviewState(_stateListDrag.get());
    _stateListDrag->moveTo(target);
    return true;
}

// An expanded page gets the add-action screen at once, a smooth one is expanded first, and a page
// elsewhere is travelled to before either.
bool ReviewView::addActionToPage(int index) {
    if (released() || !uiEnabled() || lettingGo() || !_worriesListView) return false;
    if (index != _worryIndex) return pageAction(index, Then::AddAction);
    auto item = currentItem();
    if (!item || !item->worry()) return false;
    if (_reviewState == _stateItemExpanded.get()) {
        addAction(item->worry());
        // addAction() returns nothing and can refuse, so success is read from the state it leaves
        // behind.
        return _reviewState == _stateItemAddAction.get();
    }
    // The follow-up is stored only after openPage() has accepted, so a refusal leaves nothing
    // waiting to run later.
    if (!openPage(index)) return false;
    // Once the sheet has grown and the interface is back.
    _then = Then::AddAction;
    _thenIndex = index;
    return true;
}

// Starts the chain of crumpling, a short hold and a throw, with fingers locked out until
// endLetGo(). The page is prepared first, and a waiting command is dropped so that it cannot run
// into the chain.
bool ReviewView::letGoPage(int index) {
    if (released() || !uiEnabled() || lettingGo() || !_worriesListView || !atRest()) return false;
    if (index != _worryIndex) return pageAction(index, Then::LetGo);
    auto item = currentItem();
    if (!item || !item->worry()) return false;
    item->prepare();
    _then = Then::Nothing;
    if (_reviewState == _stateItemScrunched.get()) {
        // No state change will come for a page that is already a ball, so onStateChanged() is
        // called by hand to move from Scrunching to Holding.
        _letGo = LetGo::Scrunching;
        setUIEnabled(false);
        onStateChanged();  // already a ball: straight to the throw
        return true;
    }
    _letGo = LetGo::Scrunching;
    setUIEnabled(false);
    setReviewState(_stateItemPinching.get());
    // Entering the pinching state can itself lead on to another state, which ends the let-go; the
    // crumpling starts only if it is still wanted.
    if (_letGo == LetGo::Scrunching) _stateItemPinching->scrunchAway();
    return true;
}

// Callers pass an index other than the centred one. From page 1 to page 4 it moves to 2 and stores
// the goal; at each stop runThenWhenReady() calls it again for 3 and 4, and then the stored action
// runs.
bool ReviewView::pageAction(int index, Then then) {
    if (!_worriesListView || index < 0 || index >= _worriesListView->length()) return false;
    // Only a smooth page at rest lets the row move; it moves a page at a time, as swipes do.
    if (_reviewState != _stateItemOpen.get()) return false;
    if (!movePage(index > _worryIndex ? 1 : -1)) return false;
    _then = then;
    _thenIndex = index;
    return true;
}

void ReviewView::runThenWhenReady() {
    // One timer is enough: a state change and the return of the interface can both ask for the
    // same step.
    if (_then == Then::Nothing || _thenTimer.pending()) return;
    // After the step that made the page ready has finished.
    auto& timers = rt::Runtime::current().timers();
    _thenTimer = rt::ScopedTimer(timers, timers.setTimeout(0, [this] {
        Then then = _then;
        int index = _thenIndex;
        if (then == Then::Nothing || released()) return;
        bool expanded = _reviewState == _stateItemExpanded.get();
        bool open = _reviewState == _stateItemOpen.get();
        // Not ready yet, so the command stays stored; the next matching state change or
        // setUIEnabled(true) tries again.
        if (!uiEnabled() || !(open || expanded)) return;
        // Cleared before the call because the step may store a new command, such as the next page
        // on the way, which must not be wiped afterwards.
        _then = Then::Nothing;
        if (index != _worryIndex) {
            // Still on the way: one more page.
            pageAction(index, then);
        } else if (then == Then::Open) {
            openPage(index);
        } else if (then == Then::AddAction) {
            addActionToPage(index);
        } else {
            letGoPage(index);
        }
    }));
}

// Carries a let-go from Scrunching to Holding to Flicking. Each stage allows only the states that
// belong to it, and any other, such as the finished panel when time runs out, ends the let-go and
// gives the interface back.
void ReviewView::onStateChanged() {
    IReviewState* s = _reviewState;
    switch (_letGo) {
        case LetGo::None:
            break;
        case LetGo::Scrunching:
            if (s == _stateItemScrunched.get()) {
                _letGo = LetGo::Holding;
                auto& timers = rt::Runtime::current().timers();
                // The pause lets the ball be seen before it flies. The timer is scoped, so
                // endLetGo() and release() can call it off.
                _letGoHold = rt::ScopedTimer(
                    timers, timers.setTimeout(static_cast<std::int64_t>(LET_GO_HOLD_SECONDS * 1000),
                                              [this] { startFlick(); }));
            } else if (s != _stateItemPinching.get()) {
                endLetGo();
            }
            break;
        case LetGo::Holding:
            if (s != _stateItemScrunched.get()) endLetGo();
            break;
        case LetGo::Flicking:
            // The throw normally leaves this stage when the updating state has rebuilt the row and
            // chooseState() moves on; that state is outside the three, so the interface comes back
            // then.
            if (s != _stateItemFlickDrag.get() && s != _stateItemFlickDone.get() &&
                s != _stateListUpdating.get())
                endLetGo();
            break;
    }
    if (_then != Then::Nothing) {
        if (s == _stateItemOpen.get() || s == _stateItemExpanded.get())
            runThenWhenReady();
        else if (s != _stateListDrag.get())
            _then = Then::Nothing;  // the way there was interrupted
    }
    syncRecords();
}

// The state is checked again because the call comes from a timer, after the hold.
void ReviewView::startFlick() {
    if (released() || _letGo != LetGo::Holding) return;
    if (_reviewState != _stateItemScrunched.get()) {
        endLetGo();
        return;
    }
    // Set before the state changes: in the Holding stage onStateChanged() would take the flick
    // state for an interruption and end the let-go.
    _letGo = LetGo::Flicking;
    // As a finger picking the ball up and throwing it.
    setReviewState(_stateItemFlickDrag.get());
    if (_letGo == LetGo::Flicking) _stateItemFlickDrag->throwAway();
}

// The stage is cleared before the interface is enabled, because syncRecords(), called from there,
// keeps the records disabled while a let-go is on.
void ReviewView::endLetGo() {
    _letGo = LetGo::None;
    _letGoHold.cancel();
    setUIEnabled(true);
}

void ReviewView::pressPanel() {
    if (released() || !uiEnabled()) return;
    if (_reviewState != _stateEmpty.get() && _reviewState != _stateFinished.get()) return;
    // A tap anywhere is what closes the panels.
    _reviewState->onTap(GestureControllerEvent(GestureControllerEvent::TAP,
                                               _asset->part<rt::DisplayContainer>("bg"), {}, {}));
}

void ReviewView::onKeyDown(rt::Event& event) {
    if (released()) return;
    const auto& key = event.as<rt::KeyEvent>();
    // Tab, or Enter on a focused control: the keyboard focus has acted on it already.
    if (key.takenByFocus || event.isDefaultPrevented()) return;
    auto* nav = controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    // Not while another screen (the add-action one) is on top.
    if (!nav || nav->currentView().get() != this) return;
    if (key.ctrl || key.alt) return;
    bool done = false;
    switch (key.keyCode) {
        case rt::Keys::LEFT:
            done = movePage(-1);
            break;
        case rt::Keys::RIGHT:
            done = movePage(1);
            break;
        case rt::Keys::ENTER:
            // On a panel Enter counts as used even when pressPanel() refuses it because the
            // interface is disabled.
            if (_reviewState == _stateEmpty.get() || _reviewState == _stateFinished.get()) {
                pressPanel();
                done = true;
            } else {
                done = openPage(_worryIndex);
            }
            break;
        case rt::Keys::DELETE:
            done = letGo();
            break;
        default:
            break;
    }
    // Only a key that did something is marked as used; a refused move leaves it to other
    // listeners.
    if (done) event.preventDefault();
}

// Describes the screen to assistive technology and gives the buttons actions that end in the same
// methods as a press. The pages' own records are not made here.
void ReviewView::makeRecords() {
    _asset->makeAccessible(rt::AccessibleRole::Frame, TITLE);
    // The header is the title and the period's clock, both drawn.
    _asset->part("header")->setAccessibilityHidden(true);
    _asset->part("bg")->setAccessibilityHidden(true);
    auto pageCount = _asset->part<rt::DisplayContainer>("pageCount");
    pageCount->makeAccessible(rt::AccessibleRole::Label,
                              pageCount->part<rt::TextField>("text")->text());
    for (const char* hint : {"expandedWorryHelp", "scrunchedHelp", "flickedFeedback"}) {
        auto part = _asset->part<rt::DisplayContainer>(hint);
        part->makeAccessible(rt::AccessibleRole::Label, part->part<rt::TextField>("text")->text());
    }
    // The actions hold the view weakly, so a record does not keep it alive and an action that
    // comes after its end does nothing.
    std::weak_ptr<ReviewView> weak = std::dynamic_pointer_cast<ReviewView>(shared_from_this());
    for (const char* name : {"noWorries", "finished"}) {
        auto panel = _asset->part<rt::DisplayContainer>(name);
        auto text = panel->part<rt::DisplayContainer>("text");
        auto& label = text->makeAccessible(rt::AccessibleRole::Label,
                                           text->part<rt::TextField>("title")->text());
        label.setDescription(text->part<rt::TextField>("body")->text());
        auto& ok = panel->part("okButton")->makeAccessible(rt::AccessibleRole::PushButton, OK_NAME);
        ok.addAction(PRESS_ACTION, [weak] {
            if (auto view = weak.lock()) view->pressPanel();
        });
    }
    auto& back = _backButton->makeAccessible(rt::AccessibleRole::PushButton, BACK_NAME);
    back.addAction(PRESS_ACTION, [weak] {
        // onBackButton() wants an event and does not test for release itself, so both are supplied
        // here. The route through it keeps the tap sound and the check of the interface.
        if (auto view = weak.lock(); view && !view->released()) {
            rt::Event press(rt::PointerEvents::DOWN);
            view->onBackButton(press);
        }
    });
    auto& letGo = _letGoButton->makeAccessible(rt::AccessibleRole::PushButton, LET_GO_ACTION);
    letGo.addAction(PRESS_ACTION, [weak] {
        if (auto view = weak.lock()) view->letGo();
    });
}

void ReviewView::syncLetGoButton() {
    if (!_letGoButton) return;
    IReviewState* s = _reviewState;
    bool shown = s && !_worries.empty() && s != _stateEmpty.get() && s != _stateFinished.get() &&
                 s != _stateHelp.get();
    _letGoButton->setVisible(shown);
    // Drawn as usable while the row merely moves; a press then is refused, as a pinch would be.
    _letGoButton->setEnabled(uiEnabled() && !lettingGo());
    // The record is stricter than the drawing: during a list drag the button looks usable, while
    // the record already says disabled because the view is not at rest.
    if (auto* record = _letGoButton->accessible()) record->setEnabled(uiEnabled() && atRest());
}

void ReviewView::syncRecords() {
    if (released() || !_asset) return;
    // Done ahead of the early return below, because the button depends on the state, which can
    // change while the enabled value stays the same.
    syncLetGoButton();
    bool enabled = uiEnabled() && !lettingGo();
    // Saves going through the pages on each state change. The stored value is optional and empty
    // at first, so the first call always gets past this line.
    if (_recordsEnabled == enabled) return;
    _recordsEnabled = enabled;
    if (auto* record = _backButton ? _backButton->accessible() : nullptr)
        record->setEnabled(enabled);
    if (!_worriesListView) return;
    for (int i = 0; i < _worriesListView->length(); ++i) {
        auto page = std::dynamic_pointer_cast<ReviewWorryItem>(_worriesListView->getChildItem(i));
        if (auto* record = page ? page->accessible() : nullptr) record->setEnabled(enabled);
    }
}

// Undoes makeRecords() and needs the parts and buttons to exist, so release() calls it before it
// drops them.
void ReviewView::clearRecords() {
    if (!_asset) return;
    _asset->clearAccessible();
    for (const char* name : {"pageCount", "expandedWorryHelp", "scrunchedHelp", "flickedFeedback"})
        _asset->part(name)->clearAccessible();
    for (const char* name : {"noWorries", "finished"}) {
        auto panel = _asset->part<rt::DisplayContainer>(name);
        panel->part("text")->clearAccessible();
        panel->part("okButton")->clearAccessible();
    }
    if (_backButton) _backButton->clearAccessible();
    if (_letGoButton) _letGoButton->clearAccessible();
}

std::vector<ReviewState*> ReviewView::states() const {
    return {_stateEmpty.get(),         _stateFinished.get(),      _stateHelp.get(),
            _stateItemExpanded.get(),  _stateItemFlickDone.get(), _stateItemFlickDrag.get(),
            _stateItemAddAction.get(), _stateItemOpen.get(),      _stateItemScrunched.get(),
            _stateListDrag.get(),      _stateItemPinching.get(),  _stateListUpdating.get()};
}

// Works from the outside in: keys, timers and pending commands go first so that nothing starts
// anew, then connections, then the row, controllers and states. A second call returns at once.
void ReviewView::release() {
    if (released()) return;
    _keys.disconnect();
    _letGoHold.cancel();
    _thenTimer.cancel();
    _letGo = LetGo::None;
    _then = Then::Nothing;
    clearRecords();
    _frettleConnection.disconnect();
    _appConnections.clear();
    _placed.disconnect();
    _scrollConnection.disconnect();
    if (_worriesListView) _worriesListView->release();
    _worriesListView.reset();
    // The connections go before the controller they are attached to, so its release cannot reach a
    // state.
    _dragConnections.clear();
    if (_gestureController) _gestureController->release();
    _gestureController.reset();
    if (_helpView) _helpView->release();
    _helpView.reset();
    _pinchConnection.disconnect();
    removeActionListView();
    _backPress.disconnect();
    _letGoPress.disconnect();
    destroyControls({_backButton, _letGoButton});
    _backButton.reset();
    _letGoButton.reset();
    _worries.clear();
    if (_asset) {
        // Tweens on these parts would otherwise go on changing them after the screen has been
        // released.
        rt::Tween::killTweensOf(_asset->part("finished"));
        rt::Tween::killTweensOf(_asset->part("scrunchedHelp"));
    }
    // The current state gets no onExit() here, so each state's release() has to stop its own
    // timers and tweens, as the list-updating state does.
    for (ReviewState* state : states())
        if (state) state->release();
    // Cleared before the states are dropped, since the raw pointer would be left dangling.
    _reviewState = nullptr;
    _stateEmpty.reset();
    _stateFinished.reset();
    _stateHelp.reset();
    _stateItemExpanded.reset();
    _stateItemFlickDone.reset();
    _stateItemFlickDrag.reset();
    _stateItemAddAction.reset();
    _stateItemOpen.reset();
    _stateItemScrunched.reset();
    _stateListDrag.reset();
    _stateItemPinching.reset();
    _stateListUpdating.reset();
    _asset.reset();
    AppView::release();
}

}  // namespace frettle
