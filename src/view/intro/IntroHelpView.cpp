/*
 * Builds and runs the intro's horizontally paged help screen, with its dots, drags and arrow keys.
 * Nothing exists beyond an empty container until that container reaches the stage, when build()
 * makes the list, gestures and indicator and connects their handlers. Drags move the list directly
 * and end in a throw, while dots and arrow keys go through the shared page jump. Scrolling,
 * however caused, updates the dots through onScroll(), and page tracking runs separately through
 * report(). release() undoes all of this and also works when build() has not run.
 */
#include "src/view/intro/IntroHelpView.h"

#include <algorithm>

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/view/intro/HelpListItem01Welcome.h"
#include "src/view/intro/HelpListItem02SetTime.h"
#include "src/view/intro/HelpListItem03AddWorry.h"
#include "src/view/intro/HelpListItem04Start.h"

namespace frettle {

// Entries are in page order, because report() uses the page index to read both this array and the
// next. Reordering the pages in build() means reordering both arrays too.
const std::array<std::string, IntroHelpView::PAGE_COUNT> IntroHelpView::FLURRY_PAGE_NAMES = {
    "WELCOME", "SET FRETTLE", "ADD WORRIES", "START FRETTLE"};
const std::array<std::string, IntroHelpView::PAGE_COUNT> IntroHelpView::GA_PAGE_NAMES = {
    "Intro - Welcome", "Intro - Set Frettle", "Intro - Add Worry", "Intro - Start Frettle"};

IntroHelpView::IntroHelpView(DispatcherPtr dispatcher)
    : AppView(std::move(dispatcher), rt::DisplayContainer::create("IntroHelpView")) {
    _root = std::static_pointer_cast<rt::DisplayContainer>(view());
    _placed = _root->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // Objects below the root can raise the same event, so only the root's own arrival counts.
        if (e.target() != _root.get()) return;
        // Disconnecting before building keeps a later return to the stage from building a second
        // list and set of dots.
        _placed.disconnect();
        build();
    });
}

IntroHelpView::~IntroHelpView() {
    // The qualified name states that this class's own release() runs: in a destructor a virtual
    // call would not reach an override in a derived class anyway.
    if (!released()) IntroHelpView::release();
}

int IntroHelpView::pageAt(double indexFloat) { return nearestPage(indexFloat, PAGE_COUNT); }

// Needs the root on the stage and runs once. The order matters: the dots' titles are read from the
// list's pages, and the first report comes after everything is connected.
void IntroHelpView::build() {
    const Device& device = Device::currentDevice();
    const double scale = device.scaleX();
    const rt::Rect& screen = device.stageRect();
    // The footer band is given in design pixels, so it is scaled before being taken off. With a
    // scale of 0.5 and a screen 1024 high, the pages get 1024 − 57.5 = 966.5.
    rt::Rect pageArea{0, 0, screen.width, screen.height - FOOTER_DESIGN_HEIGHT * scale};

    // The backdrop is what the drags land on: the pages and the list ignore the pointer.
    _backdrop = rt::Shape::create("backdrop");
    _backdrop->graphics().beginFill(BACKDROP_COLOR);
    _backdrop->graphics().drawRect(pageArea.x, pageArea.y, pageArea.width, pageArea.height);
    _backdrop->graphics().endFill();
    _root->addChild(_backdrop);

    std::vector<EventData> pages = {
        EventData{{ScrollingListView::ITEM_CLASS,
                   ScrollingListItemClass::of<HelpListItem01Welcome>("HelpListItem01Welcome")}},
        EventData{{ScrollingListView::ITEM_CLASS,
                   ScrollingListItemClass::of<HelpListItem02SetTime>("HelpListItem02SetTime")}},
        EventData{{ScrollingListView::ITEM_CLASS,
                   ScrollingListItemClass::of<HelpListItem03AddWorry>("HelpListItem03AddWorry")}},
        EventData{{ScrollingListView::ITEM_CLASS,
                   ScrollingListItemClass::of<HelpListItem04Start>("HelpListItem04Start")}},
    };
    // The order of the items fixes the page indices used by the tracking names, the dots and
    // onIntroPaperRemoved(), which expects the welcome page at 0.
    _list = ScrollingListView::create(dispatcher(), {}, pageArea,
                                      {.axis = Axis::X,
                                       .spacing = pageArea.width,
                                       .items = std::move(pages),
                                       .cacheChildrenAsBitmaps = true,
                                       .snap = true});
    _list->limitThrowToAdjacentItem = true;
    _list->setMouseChildren(false);
    _root->addChild(_list);
    _scrolled = _list->scrollSignal.connect([this](double) { onScroll(); });

    // The controller is attached to the root rather than to the list, which lets the drags come
    // from the backdrop. The dots are inside the root as well, hence the stopped event in
    // onIndicatorPress().
    _gestures = GestureController::create(_root, Axis::X);
    _dragStart =
        _gestures->connect(GestureControllerEvent::START, [this](rt::Event&) { onDragStart(); });
    _dragMove = _gestures->connect(GestureControllerEvent::MOVE, [this](rt::Event& e) {
        onDragMove(e.as<GestureControllerEvent>());
    });
    _dragEnd = _gestures->connect(GestureControllerEvent::END, [this](rt::Event& e) {
        onDragEnd(e.as<GestureControllerEvent>());
    });

    _indicator = PageIndicator::create(
        [] { return assets().createClip(PageIndicator::PAGE_ASSET); }, PAGE_COUNT);
    _indicator->setScale(scale);
    // Shifts the row left by half the distance between the first and last dot. With 4 dots, a
    // spacing of 40, a scale of 2 and a width of 1000, x is 500 − 3 × 40 / 2 × 2 = 380, and the
    // last dot's offset is 240, so the row's middle falls on 500.
    _indicator->setPosition(screen.width / 2 - (PAGE_COUNT - 1) * _indicator->spacing() / 2 * scale,
                            screen.height - INDICATOR_DESIGN_OFFSET * scale);
    // The dots are drawn in the primary blue; on the blue backdrop they show white.
    _indicator->setColorTransform(rt::ColorTransform::tint(0xFFFFFF, 1));
    _root->addChild(_indicator);
    _indicatorPress =
        _indicator->connect(rt::PointerEvents::DOWN, [this](rt::Event& e) { onIndicatorPress(e); });
    std::vector<std::string> titles;
    for (int i = 0; i < PAGE_COUNT; ++i) {
        auto page = std::dynamic_pointer_cast<IntroHelpPage>(_list->getChildItem(i));
        // A page without a title still adds an empty string, so that titles and dots keep matching
        // by index.
        titles.push_back(page && page->title() ? page->title()->text() : std::string());
    }
    _indicator->makeAccessible(std::move(titles), [this](int dot) { onDotPress(dot); });
    // The stage does not belong to this view, so release() has to drop this connection or the
    // handler would be left with a dangling pointer.
    _keys = rt::Runtime::current().stage().connect(
        rt::KeyEvents::KEY_DOWN, [this](rt::Event& e) { onKeyDown(e.as<rt::KeyEvent>()); });

    // Counts the first page as seen and sets _lastAboutIndex to 0, so a drag that falls back to
    // page 0 is not reported again.
    report(0);
}

void IntroHelpView::onDragStart() {
    if (!uiEnabled()) return;
    _list->markOffset();
    _list->stopThrow();
}

void IntroHelpView::onDragMove(const GestureControllerEvent& e) {
    if (!uiEnabled()) return;
    // Converts the movement into the root's own units: at a scale of 2, a drag of 100 moves the
    // list by 50. Both axes use scaleX, which presumes that the root is scaled evenly.
    double s = _root->scaleX();
    _list->applyDelta({e.delta.x / s, e.delta.y / s});
}

void IntroHelpView::onDragEnd(const GestureControllerEvent& e) {
    if (!uiEnabled()) return;
    double s = _root->scaleX();
    // The last movement is applied before the throw, so that the throw starts from where the drag
    // ended.
    _list->applyDelta({e.delta.x / s, e.delta.y / s});
    _list->startThrow(e.velocity, [this] { onThrowComplete(); });
}

void IntroHelpView::onThrowComplete() {
    int page = pageAt(_list->scrollIndexFloat());
    // A throw that settles on the page last reported sends nothing.
    if (page != _lastAboutIndex) report(page);
}

// Runs on each scroll signal but touches the dots only when the nearest page changes. Going from
// page 1 to page 2, an index of 1.4 still selects dot 1 and 1.6 selects dot 2.
void IntroHelpView::onScroll() {
    int page = pageAt(_list->scrollIndexFloat());
    if (page == _lastSelectedIndex) return;
    _lastSelectedIndex = page;
    _indicator->selectIndex(page);
}

void IntroHelpView::onIndicatorPress(rt::Event& e) {
    // A press on the dots is not the start of a page drag.
    e.stopPropagation();
    // The index is negative when the press hit no dot; onDotPress() then still plays the tap sound
    // but does not jump.
    onDotPress(_indicator->getButtonIndex(dynamic_cast<const rt::DisplayObject*>(e.target())));
}

void IntroHelpView::onDotPress(int dot) {
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // Ends a drag in progress, which would otherwise move the list against the jump.
    _gestures->cancelDrag();
    if (dot < 0) return;
    // A dot always jumps, also while the interface is locked (a jump takes over a running one).
    _jump.start(_list, dot);
}

// ← and → turn the pages as a swipe does: one page on, reported once it is reached.
void IntroHelpView::onKeyDown(rt::KeyEvent& e) {
    if (e.isDefaultPrevented()) return;
    int step = e.keyCode == rt::Keys::RIGHT ? 1 : e.keyCode == rt::Keys::LEFT ? -1 : 0;
    if (step == 0) return;
    // Marks the key as handled even when turnPage() then does nothing, as on the last page or
    // while the interface is locked.
    e.preventDefault();
    turnPage(step);
}

void IntroHelpView::turnPage(int step) {
    if (!uiEnabled() || !_list) return;
    // During a jump the list is between pages, so the step counts from the jump's target instead
    // of the nearest page.
    int from = _jump.running() ? _jump.target() : pageAt(_list->scrollIndexFloat());
    int to = std::clamp(from + step, 0, PAGE_COUNT - 1);
    // The clamp makes a step past either end equal to the current page: from 3, a step of 1 gives
    // min(4, 3) = 3. Returning here leaves any drag or throw undisturbed.
    if (to == from) return;
    _gestures->cancelDrag();
    _list->stopThrow();
    _jump.start(_list, to);
    // The page is reported as the jump starts, because onThrowComplete() is handed only to throws
    // that follow a drag.
    if (to != _lastAboutIndex) report(to);
}

// The page must lie within 0 … PAGE_COUNT − 1, as the array access is unchecked. Callers meet this
// with a literal 0, pageAt() or a clamp.
void IntroHelpView::report(int page) {
    _lastAboutIndex = page;
    const auto& index = static_cast<std::size_t>(page);
    auto& d = *dispatcher();
    d.dispatchEvent(
        TrackingEvent::flurryEvent(FlurryTrackingId::SCREEN_INTRO_HELP,
                                   TrackingParams{{PAGE_PARAM, FLURRY_PAGE_NAMES[index]}}));
    d.dispatchEvent(TrackingEvent::gaScreenView(GA_PAGE_NAMES[index]));
}

// IntroView calls this after removing the shared sheet. The list is null before build() and after
// release(), which ends in the log line instead of a crash.
void IntroHelpView::onIntroPaperRemoved() {
    auto welcome =
        _list ? std::dynamic_pointer_cast<HelpListItem01Welcome>(_list->getChildItem(0)) : nullptr;
    if (!welcome) {
        rt::log::debug("IntroHelpView: no welcome page to take over the sheet");
        return;
    }
    welcome->attachPaper();
}

void IntroHelpView::release() {
    // Makes a second call harmless, since both the owner and the destructor may call this.
    if (released()) return;
    _placed.disconnect();
    // The jump and the connections go before the list, gestures and dots they work on, so no
    // handler runs against a half-released view. The null checks below cover a view that was never
    // placed on the stage.
    _jump.cancel();
    _dragStart.disconnect();
    _dragMove.disconnect();
    _dragEnd.disconnect();
    _indicatorPress.disconnect();
    _keys.disconnect();
    _scrolled.disconnect();
    if (_gestures) _gestures->release();
    _gestures.reset();
    if (_list) _list->release();
    _list.reset();
    if (_indicator) _indicator->release();
    _indicator.reset();
    if (_backdrop) _backdrop->removeFromParent();
    _backdrop.reset();
    _root.reset();
    AppView::release();
}

}  // namespace frettle
