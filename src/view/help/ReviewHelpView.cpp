/*
 * Runs the paged help overlay from placement to teardown. Joining the stage triggers place(),
 * which builds the list, the drag controller and the dots that opening, closing and paging rely
 * on. animateIn() and close() each take the UI lock, replace the single _timeline and end in
 * onOpened() or onClosed(), where the lock is given back. Swipes, arrow keys and dots move the
 * same list, whose scroll signal updates the dots and the skip label. Which button is visible,
 * skip or toggle, tells the opening and closing code which of the two modes it is in.
 */
#include "src/view/help/ReviewHelpView.h"

#include "runtime/Runtime.h"
#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/Main.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/model/Settings.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/help/ReviewHelpListItem01Gestures.h"
#include "src/view/help/ReviewHelpListItem02WorryTips.h"
#include "src/view/review/ReviewStateHelp.h"
#include "src/view/review/ReviewView.h"
#include "src/view/review/ReviewWorryItem.h"

namespace frettle {

namespace A = LayoutAttribute;

// Indexed by page number, so the order must match the records built in place().
const std::array<std::string, ReviewHelpView::PAGE_COUNT> ReviewHelpView::PAGE_NAMES = {
    "GESTURES", "WORRY TIPS"};
const std::array<std::string, ReviewHelpView::PAGE_COUNT> ReviewHelpView::GA_PAGE_NAMES = {
    "Gestures", "Worry Tips"};

namespace {
// The opening and closing timelines, seconds from their start.
constexpr double FIRST_PAGES_AT = 0.55, FIRST_DOTS_AT = 0.65, FIRST_SKIP_AT = 0.75;
constexpr double GROWN_PAGES_AT = 0.4, GROWN_DOTS_AT = 0.5;
constexpr double FADE_SECONDS = 0.2;
// Equal to FADE_SECONDS, so the panel starts to shrink just as the pages and dots, fading from 0,
// have gone.
constexpr double SHRINK_AT = 0.2;
constexpr double TOGGLE_POP_AT = 0.75, TOGGLE_POP_SECONDS = 0.3, TOGGLE_POP_FROM = 0.1;

// Every text of a page in reading order: its heading first.
void reviewHelpPageTexts(const rt::DisplayObject& item, std::vector<std::string>& out) {
    // Empty fields are skipped so that the first entry is a real text: makeRecords() takes it as
    // the heading. Order is child order, so a page's heading must come before its other texts.
    if (auto* field = dynamic_cast<const rt::TextField*>(&item)) {
        if (!field->text().empty()) out.push_back(field->text());
        return;
    }
    if (!item.isContainer()) return;
    for (const auto& child : static_cast<const rt::DisplayContainer&>(item).children())
        reviewHelpPageTexts(*child, out);
}
}  // namespace

ReviewHelpView::ReviewHelpView(DispatcherPtr dispatcher, ReviewView& owner)
    : AppView(std::move(dispatcher), assets().create(ASSET)), _owner(&owner) {
    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    _asset->setMouseEnabled(false);
    auto skip = _asset->part<rt::Clip>("skipButton");
    _skipButton = LabelButton::create(skip, skip->part<rt::TextField>("label"));
    _skipPress = _skipButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onSkip(); });
    _toggleButton = createHelpToggle(_asset->part<rt::Clip>("toggleButton"));
    _togglePress =
        _toggleButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onToggle(); });
    // A screen reader's press runs the same handler as a touch, so the uiEnabled() test in the
    // handler covers both.
    _toggleButton->makeAccessibleButton(
        ACCESSIBLE_NAME, [this] { onToggle(); }, rt::AccessibleRole::ToggleButton);
    _toggleButton->clip()->setAccessibilityHidden(true);
    _skipButton->makeAccessibleButton(_skipButton->text(), [this] { onSkip(); });
    _skipButton->clip()->setAccessibilityHidden(true);
    _bg = _asset->part("bg");
    _panel = std::make_unique<HelpPanel>(_asset, _asset->part<rt::DisplayContainer>("panel"),
                                         _toggleButton->clip()->part("helpIcon"));

    auto screen = rt::Runtime::current().stagePtr();
    addConstraint({_skipButton, A::WIDTH, screen, A::WIDTH});
    addConstraint({_skipButton, A::BOTTOM, screen, A::BOTTOM});
    // The backdrop copies the skip button's width, height and top. Later openings still depend on
    // this although the button is hidden then, so the button must stay constrained.
    addConstraint(
        {_bg, A::WIDTH, _skipButton, A::WIDTH, LayoutOp::MULT, 1, LayoutAppScaleMode::NONE, false});
    addConstraint({_bg, A::HEIGHT, _skipButton, A::HEIGHT, LayoutOp::MULT, 1,
                   LayoutAppScaleMode::NONE, false});
    addConstraint({_bg, A::TOP, _skipButton, A::TOP});
    for (auto& c : _panel->layout(_toggleButton)) addConstraint(std::move(c));

    // After the base has applied the constraints (it listens first).
    _placed = _asset->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Additions further down the tree are ignored. The connection is dropped before placing
        // because liftOverScreen() and returnToScreen() put the asset under another parent, and a
        // second run would build a second list and set of dots.
        if (e.target() != _asset.get()) return;
        _placed.disconnect();
        place();
    });
}

ReviewHelpView::~ReviewHelpView() {
    // The qualified call names the version that runs, since virtual dispatch no longer reaches a
    // derived class here.
    if (!released()) ReviewHelpView::release();
}

int ReviewHelpView::pageAt(double indexFloat) { return nearestPage(indexFloat, PAGE_COUNT); }

void ReviewHelpView::onLayout() {
    // The list exists only after place(), and during a timeline the panel is between shapes, so
    // measuring waits for both.
    if (_panel && _listView && !animating()) _panel->measure();
}

void ReviewHelpView::handleResize(double width, double height) {
    // release() drops the panel, so a resize after it does nothing, the base's part included.
    if (!_panel) return;
    // The base's resize runs as the callback, so the constraints are applied while the panel holds
    // the shape it sets up around the call.
    _panel->withOpenShape([&] { AppView::handleResize(width, height); });
}

// Missing settings count as already viewed, which leads to the toggle and not to the skip button.
bool ReviewHelpView::firstTime() const {
    const Settings* settings = modelAs<Settings>(ModelList::SETTINGS);
    return settings && !settings->frettleHelpViewed();
}

void ReviewHelpView::place() {
    const Device& device = Device::currentDevice();
    const double sx = device.scaleX();
    const rt::Rect& screen = device.stageRect();
    // The pages stop above the band at the bottom; its height is in design pixels, hence the
    // factor sx.
    const rt::Rect window{0, 0, screen.width, screen.height - HelpPanel::BAND_HEIGHT * sx};

    std::vector<EventData> pages = {
        EventData{{ScrollingListView::ITEM_CLASS,
                   ScrollingListItemClass::of<ReviewHelpListItem01Gestures>(
                       ReviewHelpListItem01Gestures::NAME)}},
        EventData{{ScrollingListView::ITEM_CLASS,
                   ScrollingListItemClass::of<ReviewHelpListItem02WorryTips>(
                       ReviewHelpListItem02WorryTips::NAME)}},
    };
    // Each record names its own item class, so the list's class argument stays empty.
    _listView = ScrollingListView::create(dispatcher(), {}, window,
                                          {.axis = Axis::X,
                                           .spacing = window.width,
                                           .items = std::move(pages),
                                           .cacheChildrenAsBitmaps = true,
                                           .snap = true});
    _listView->limitThrowToAdjacentItem = true;
    // The list takes no touches itself; drags reach it through the gesture controller on the
    // asset.
    _listView->setMouseEnabled(false);
    _listView->setMouseChildren(false);
    _asset->addChild(_listView);
    _scrolled = _listView->scrollSignal.connect([this](double) { onScroll(); });

    _gestureController = GestureController::create(_asset, Axis::X);
    _dragStart = _gestureController->connect(GestureControllerEvent::START,
                                             [this](rt::Event&) { onDragStart(); });
    _dragMove = _gestureController->connect(GestureControllerEvent::MOVE, [this](rt::Event& e) {
        onDragMove(e.as<GestureControllerEvent>());
    });
    _dragEnd = _gestureController->connect(GestureControllerEvent::END, [this](rt::Event& e) {
        onDragEnd(e.as<GestureControllerEvent>());
    });

    _pageIndicator = PageIndicator::create(
        [] { return assets().createClip(PageIndicator::PAGE_ASSET); }, PAGE_COUNT);
    _pageIndicator->setScale(sx);
    // Moves the dots left by half their span so that the row is centred. With a spacing of 20, sx
    // = 1 and a window 640 wide, x is 320 - 10 = 310, which puts the dots at 310 and 330.
    _pageIndicator->setPosition(
        window.width / 2 - (PAGE_COUNT - 1) * _pageIndicator->spacing() / 2 * sx,
        screen.height - INDICATOR_OFFSET * sx);
    // The dots are drawn in the primary blue; on the blue panel they show white.
    _pageIndicator->setColorTransform(rt::ColorTransform::tint(0xFFFFFF, 1));
    _asset->addChild(_pageIndicator);
    _indicatorPress = _pageIndicator->connect(rt::PointerEvents::DOWN,
                                              [this](rt::Event& e) { onIndicatorPress(e); });
    _lastPageIndex = 0;
    // Needs both the list's items and the dots, so it comes after they are built.
    makeRecords();

    // Layouts before this point skipped the measuring because there was no list yet; this is the
    // first one.
    _panel->measure();
    // The closed state from which both opening timelines start. The list itself stays visible; its
    // item holder is what gets hidden and faded.
    _panel->panel()->setVisible(false);
    _pageIndicator->setVisible(false);
    _listView->itemHolder()->setVisible(false);
    _bg->setVisible(false);
    _skipButton->setAlpha(0);
    _pageIndicator->setAlpha(0);
    _panel->pointer()->setVisible(false);

    // Read once, here. The visibility set below then serves as the mode: animateIn() and close()
    // ask the skip button and not the settings.
    const bool first = firstTime();
    _skipButton->setVisible(first);
    _toggleButton->setVisible(!first);
}

void ReviewHelpView::animateIn() {
    // Tested before the lock is taken, since no timeline would follow to give it back.
    if (!_listView) {
        rt::log::debug("ReviewHelpView cannot open before it has been placed");
        return;
    }
    // Held until onOpened(), so presses and drags during the opening are ignored.
    lockUI();
    _showing = true;
    liftOverScreen();
    _asset->makeAccessible(rt::AccessibleRole::Frame, ACCESSIBLE_NAME);
    // Listens on the stage, so the arrow keys work wherever the focus is. The test keeps a
    // repeated call from replacing a live connection; close() drops it.
    if (!_keys.connected())
        _keys = rt::Runtime::current().stage().connect(rt::KeyEvents::KEY_DOWN,
                                                       [this](rt::Event& e) { onPageKey(e); });
    _toggleButton->setSelected(true);
    _panel->rectangle()->gotoAndStop(HelpPanel::OPEN_FRAME);
    killTimeline();
    _timeline = rt::Timeline::create({.onComplete = [this] { onOpened(); }});
    if (_skipButton->visible())
        openFirstTime();
    else
        openFromIcon();
}

void ReviewHelpView::openFirstTime() {
    auto& tl = *_timeline;
    const auto& holder = _listView->itemHolder();
    // The first opening has no growth: backdrop and panel are there from time 0, then pages, dots
    // and skip button fade in 0.1 seconds apart.
    tl.set(_bg, {rt::Prop::visible(true), rt::Prop::alpha(1)}, 0);
    tl.set(_panel->panel(), {rt::Prop::visible(true), rt::Prop::alpha(1)}, 0);
    tl.set(holder, {rt::Prop::visible(true), rt::Prop::alpha(0)}, 0);
    tl.set(_pageIndicator, {rt::Prop::visible(true), rt::Prop::alpha(0)}, 0);
    tl.to(holder, FADE_SECONDS, {rt::Prop::alpha(1)}, FIRST_PAGES_AT);
    tl.to(_pageIndicator, FADE_SECONDS, {rt::Prop::alpha(1)}, FIRST_DOTS_AT);
    // Only alpha is needed, as place() left the button visible at alpha 0.
    tl.to(_skipButton, FADE_SECONDS, {rt::Prop::alpha(1)}, FIRST_SKIP_AT);
}

void ReviewHelpView::openFromIcon() {
    // onClosed() takes these parts off the asset, so a reopening must add them again. The backdrop
    // goes to the bottom; panel, pages and dots go on top in that order.
    _asset->addChildAt(_bg, 0);
    for (const rt::DisplayObjectPtr& part :
         {std::static_pointer_cast<rt::DisplayObject>(_panel->panel()),
          std::static_pointer_cast<rt::DisplayObject>(_listView),
          std::static_pointer_cast<rt::DisplayObject>(_pageIndicator)})
        _asset->addChild(part);
    auto& tl = *_timeline;
    const auto& holder = _listView->itemHolder();
    _panel->addGrow(tl);
    tl.set(holder, {rt::Prop::visible(true), rt::Prop::alpha(0)}, 0);
    tl.set(_pageIndicator, {rt::Prop::visible(true), rt::Prop::alpha(0)}, 0);
    // Waits for the end of the growth, so the full backdrop does not show around a panel that is
    // still small.
    tl.set(_bg, {rt::Prop::visible(true), rt::Prop::alpha(1)}, HelpPanel::GROW_SECONDS);
    tl.to(holder, FADE_SECONDS, {rt::Prop::alpha(1)}, GROWN_PAGES_AT);
    tl.to(_pageIndicator, FADE_SECONDS, {rt::Prop::alpha(1)}, GROWN_DOTS_AT);
}

// Dropping the timeline makes animating() false, so layouts measure the panel again. The page
// tracked is the last one recorded, which is 0 on the first opening.
void ReviewHelpView::onOpened() {
    _timeline.reset();
    trackPage(_lastPageIndex);
    unlockUI();
}

void ReviewHelpView::close() {
    if (!_listView) return;
    // Cleared at the start of closing, so page jumps are refused while the overlay shrinks.
    _showing = false;
    // Remembered now because the fade to autoAlpha 0 hides the skip button, and by onClosed() its
    // visibility no longer tells the mode.
    _closingFirstTime = _skipButton->visible();
    _keys.disconnect();
    lockUI();
    // Shown before the panel shrinks, so the list is already there when the panel uncovers it.
    if (_owner && _owner->worriesListView()) _owner->worriesListView()->setVisible(true);
    _toggleButton->setSelected(false);

    killTimeline();
    _timeline = rt::Timeline::create({.onComplete = [this] { onClosed(); }});
    auto& tl = *_timeline;
    if (_skipButton->visible()) tl.to(_skipButton, FADE_SECONDS, {rt::Prop::autoAlpha(0)}, 0);
    tl.set(_bg, {rt::Prop::visible(false)}, 0);
    tl.set(_panel->pointer(), {rt::Prop::visible(false)}, 0);
    tl.to(_listView->itemHolder(), FADE_SECONDS, {rt::Prop::alpha(0)}, 0);
    tl.to(_pageIndicator, FADE_SECONDS, {rt::Prop::alpha(0)}, 0);
    _panel->addShrink(tl, SHRINK_AT);
    // True after the first opening, when the toggle has not been shown yet. It pops in at 0.75
    // seconds; its icon is set to a tenth of its size at the same moment, so it does not flash at
    // full size first.
    if (!_toggleButton->visible()) {
        auto icon = _toggleButton->clip()->part("helpIcon");
        tl.set(_toggleButton, {rt::Prop::visible(true)}, TOGGLE_POP_AT);
        tl.set(icon, {rt::Prop::scale(TOGGLE_POP_FROM)}, TOGGLE_POP_AT);
        tl.to(icon, TOGGLE_POP_SECONDS, {rt::Prop::scale(1)}, TOGGLE_POP_AT,
              {.ease = rt::Ease::backOut()});
    }
}

void ReviewHelpView::onClosed() {
    _timeline.reset();
    // With the skip button hidden too, the next animateIn() takes openFromIcon(), which puts these
    // parts back.
    for (const rt::DisplayObjectPtr& part :
         {_bg, std::static_pointer_cast<rt::DisplayObject>(_panel->panel()),
          std::static_pointer_cast<rt::DisplayObject>(_listView),
          std::static_pointer_cast<rt::DisplayObject>(_pageIndicator)})
        part->removeFromParent();
    _asset->clearAccessible();
    // The asset is back in its screen before closeHelpView() is called, so the owner finds it
    // where it stood.
    returnToScreen();
    // closeHelpView() may release or destroy this view. The weak pointer tells afterwards whether
    // members may still be touched, and the mode is copied to a local for the same reason.
    std::weak_ptr<IAppView> alive = weak_from_this();
    // The screen starts the period and its help state hands over.
    const bool cameByItself = _closingFirstTime;
    // Unlocked first, so that the screen's controls come back enabled as its state hands over.
    unlockUI();
    if (_owner) _owner->closeHelpView(this);
    if (alive.expired() || released()) return;
    // No control opened it: the keyboard's ring goes on to the worry it covered.
    auto& focus = rt::Runtime::current().keyboardFocus();
    if (cameByItself && _owner && focus.keyboardMode())
        if (auto page = _owner->currentItem()) focus.focus(page.get());
}

void ReviewHelpView::onSkip() {
    if (!uiEnabled()) {
        rt::log::debug("ReviewHelpView ignored onSkip button because uiEnabled = false");
        return;
    }
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // The label on the button decides which event is sent and is itself the reported action, so
    // changing the wording changes the tracking.
    const std::string text = _skipButton->text();
    d.dispatchEvent(TrackingEvent::flurryEvent(text == GO ? FlurryTrackingId::FRETTLE_GO
                                                          : FlurryTrackingId::FRETTLE_SKIP));
    d.dispatchEvent(
        TrackingEvent::gaEvent({.category = GA_SKIP_CATEGORY, .action = text, .label = GA_LABEL}));
    close();
}

void ReviewHelpView::onToggle() {
    if (!uiEnabled()) {
        rt::log::debug("ReviewHelpView ignored toggle button because uiEnabled = false");
        return;
    }
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    if (_showing) {
        // close() only starts the timeline, so the view is still intact for the event sent next.
        close();
        d.dispatchEvent(TrackingEvent::gaEvent(
            {.category = GA_CATEGORY, .action = GA_CLOSE, .label = GA_LABEL}));
    } else {
        // The help state opens the overlay.
        if (_owner) _owner->setReviewState(_owner->stateHelp());
        d.dispatchEvent(TrackingEvent::gaEvent(
            {.category = GA_CATEGORY, .action = GA_OPEN, .label = GA_LABEL}));
    }
}

void ReviewHelpView::onScroll() {
    const int page = pageAt(_listView->scrollIndexFloat());
    // The signal fires throughout a scroll, but the work is done once per change of page. The
    // initial -1 matches no page, so the first signal gets through.
    if (page == _lastSelectedIndex) return;
    _skipButton->setText(page == PAGE_COUNT - 1 ? GO : SKIP);
    // The record took its name once in the constructor, so it has to be renamed along with the
    // label.
    if (auto* record = _skipButton->accessible()) record->setName(_skipButton->text());
    _pageIndicator->selectIndex(page);
    _lastSelectedIndex = page;
}

void ReviewHelpView::onDragStart() {
    if (!uiEnabled()) return;
    // A new drag takes over from a throw that may still be running.
    _listView->markOffset();
    _listView->stopThrow();
}

void ReviewHelpView::onDragMove(const GestureControllerEvent& e) {
    if (!uiEnabled()) return;
    // Screen pixels become the asset's own: at a scale of 2, a drag of 30 moves the list by 15.
    const double s = _asset->scaleX();
    _listView->applyDelta({e.delta.x / s, e.delta.y / s});
}

void ReviewHelpView::onDragEnd(const GestureControllerEvent& e) {
    // A drag that ends while the UI is locked is dropped whole, so it starts no throw.
    if (!uiEnabled()) return;
    const double s = _asset->scaleX();
    _listView->applyDelta({e.delta.x / s, e.delta.y / s});
    _listView->startThrow(e.velocity, [this] { onThrowComplete(); });
}

void ReviewHelpView::onThrowComplete() {
    const int page = pageAt(_listView->scrollIndexFloat());
    // A throw that falls back to the page it came from is not tracked as a new view.
    if (page != _lastPageIndex) trackPage(page);
}

void ReviewHelpView::onIndicatorPress(rt::Event& e) {
    // A press on the dots is not the start of a page drag.
    e.stopPropagation();
    _gestureController->cancelDrag();
    const int dot =
        _pageIndicator->getButtonIndex(dynamic_cast<const rt::DisplayObject*>(e.target()));
    // Negative when the press hit none of the dots; the press has been stopped by then all the
    // same.
    if (dot < 0) return;
    _jump.start(_listView, dot);
}

void ReviewHelpView::jumpToPage(int page) {
    // Shared by the arrow keys and the dots' accessible actions, which can arrive when the overlay
    // is closed, hence the full set of tests.
    if (released() || !_showing || !_listView || page < 0 || page >= PAGE_COUNT) return;
    if (_gestureController) _gestureController->cancelDrag();
    _jump.start(_listView, page);
}

// ← and → turn the pages as a swipe does.
void ReviewHelpView::onPageKey(rt::Event& event) {
    const auto& key = event.as<rt::KeyEvent>();
    // Keys already used by the focus or another listener are left alone, as are Ctrl and Alt
    // combinations.
    if (released() || !_showing || !_listView || key.takenByFocus || event.isDefaultPrevented() ||
        key.ctrl || key.alt || !uiEnabled())
        return;
    int step = key.keyCode == rt::Keys::LEFT ? -1 : key.keyCode == rt::Keys::RIGHT ? 1 : 0;
    const int page = pageAt(_listView->scrollIndexFloat()) + step;
    // On page 1, the right arrow gives 2, which is past the end. The event then stays unconsumed;
    // preventDefault() is reached only when a page is going to turn.
    if (step == 0 || page < 0 || page >= PAGE_COUNT) return;
    event.preventDefault();
    jumpToPage(page);
}

// The dots are the pages' tabs, named after their headings and read with the rest of the page.
void ReviewHelpView::makeRecords() {
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
    for (int i = 0; i < _listView->length(); ++i) {
        auto page = std::dynamic_pointer_cast<ReviewHelpPage>(_listView->getChildItem(i));
        std::vector<std::string> texts;
        if (page && page->content()) reviewHelpPageTexts(*page->content(), texts);
        // Texts "A", "B", "C" give the name "A" and the description "B C". A page without texts
        // falls back to its fixed name.
        names.push_back(texts.empty() ? PAGE_NAMES[static_cast<std::size_t>(i)] : texts.front());
        std::string rest;
        for (std::size_t t = 1; t < texts.size(); ++t) rest += (rest.empty() ? "" : " ") + texts[t];
        descriptions.push_back(std::move(rest));
    }
    _pageIndicator->makeAccessible(names, [this](int dot) { jumpToPage(dot); });
    // Runs after makeAccessible(), so that the dots have records to describe. The descriptions
    // hold one entry per list item, so place() must build PAGE_COUNT items.
    for (int i = 0; i < PAGE_COUNT; ++i)
        if (auto dot = _pageIndicator->getChildByName("page" + std::to_string(i)))
            if (auto* record = dot->accessible())
                record->setDescription(descriptions[static_cast<std::size_t>(i)]);
}

void ReviewHelpView::liftOverScreen() {
    Main* main = Main::instance();
    auto* parent = _asset->parent();
    // If the asset is in the help layer already, the remembered place must not be overwritten with
    // the layer itself.
    if (!main || !main->helpContainer() || !parent || parent == main->helpContainer().get()) {
        if (!main || !main->helpContainer())
            rt::log::debug("ReviewHelpView found no help layer; it opens inside the review");
        return;
    }
    // Parent and index are read before addChild() moves the asset. The parent is held weakly, so
    // the help does not keep its screen alive.
    _screenParent = std::static_pointer_cast<rt::DisplayContainer>(parent->shared_from_this());
    _screenIndex = parent->getChildIndex(_asset.get());
    main->helpContainer()->addChild(_asset);
}

void ReviewHelpView::returnToScreen() {
    auto parent = _screenParent.lock();
    _screenParent.reset();
    if (!parent || !_asset) return;
    // The screen may have lost children meanwhile: a remembered index of 5 with 3 children left
    // becomes 3, the end.
    parent->addChildAt(_asset, std::clamp(_screenIndex, 0, parent->numChildren()));
}

// Also sets the page that onThrowComplete() compares with. The page must lie within 0 to
// PAGE_COUNT - 1, as it indexes both name arrays unchecked.
void ReviewHelpView::trackPage(int page) {
    _lastPageIndex = page;
    const auto index = static_cast<std::size_t>(page);
    auto& d = *dispatcher();
    d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::FRETTLE_HELP_SCREEN,
                                               TrackingParams{{PAGE_PARAM, PAGE_NAMES[index]}}));
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::FRETTLE_HELP_SCREEN + " - " +
                                                GA_PAGE_NAMES[index]));
}

void ReviewHelpView::lockUI() {
    // The flag makes repeated calls harmless: closing during an opening takes no second lock, and
    // unlockUI() gives back only what this view took.
    if (_holdsUILock) return;
    _holdsUILock = true;
    setUIEnabled(false);
}

void ReviewHelpView::unlockUI() {
    if (!_holdsUILock) return;
    _holdsUILock = false;
    setUIEnabled(true);
}

void ReviewHelpView::killTimeline() {
    if (_timeline) _timeline->kill();
    _timeline.reset();
}

// May run before place(), in the middle of a timeline or twice, hence the null tests and the early
// return. Timelines, jumps and tweens stop first, while the objects they move still exist.
void ReviewHelpView::release() {
    if (released()) return;
    _placed.disconnect();
    _keys.disconnect();
    killTimeline();
    _jump.cancel();
    if (_panel) _panel->killTweens();
    for (const rt::DisplayObjectPtr& item :
         {_bg, std::static_pointer_cast<rt::DisplayObject>(_skipButton),
          std::static_pointer_cast<rt::DisplayObject>(_pageIndicator)})
        if (item) rt::Tween::killTweensOf(item);
    if (_listView) rt::Tween::killTweensOf(_listView->itemHolder());
    if (_toggleButton) {
        rt::Tween::killTweensOf(_toggleButton);
        // The icon is reached through the button, so this must come before the controls are
        // destroyed.
        rt::Tween::killTweensOf(_toggleButton->clip()->part("helpIcon"));
    }
    // A release during opening or closing skips the completion callback, so the lock is given back
    // here.
    unlockUI();
    _skipPress.disconnect();
    _togglePress.disconnect();
    if (_asset) _asset->clearAccessible();
    destroyControls({_skipButton, _toggleButton});
    _skipButton.reset();
    _toggleButton.reset();
    _indicatorPress.disconnect();
    if (_pageIndicator) _pageIndicator->release();
    _pageIndicator.reset();
    _dragStart.disconnect();
    _dragMove.disconnect();
    _dragEnd.disconnect();
    if (_gestureController) _gestureController->release();
    _gestureController.reset();
    _scrolled.disconnect();
    if (_listView) _listView->release();
    _listView.reset();
    _panel.reset();
    _bg.reset();
    _owner = nullptr;
    _asset.reset();
    // The base goes last, after this class has let go of its own parts.
    AppView::release();
}

}  // namespace frettle
