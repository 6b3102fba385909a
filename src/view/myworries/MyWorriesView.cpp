/*
 * Drives the drop-down panel that lists the worries: it lays the parts out against the stage,
 * builds the list and turns touches into scrolling or counted taps. The list itself takes no
 * input; a gesture controller on the panel background receives every drag and tap and passes them
 * on to it. The list is made in beforeOpening, so code that can run earlier checks _list for null.
 * Whenever rows are replaced, revealRows and connectRowPresses have to run again, because both
 * work on the row objects themselves.
 */
#include "src/view/myworries/MyWorriesView.h"

#include <cmath>

#include "runtime/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/controller/NavigationController.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/event/GestureControllerEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/myworries/MyWorriesListItem.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

namespace {
// Turning off an object's own input leaves its children live, so containers need the second
// switch. The cast gives null for a plain display object, which has no children to silence.
void takeNoInput(const rt::DisplayObjectPtr& item) {
    item->setMouseEnabled(false);
    if (auto c = std::dynamic_pointer_cast<rt::DisplayContainer>(item)) c->setMouseChildren(false);
}
}  // namespace

MyWorriesView::MyWorriesView(DispatcherPtr dispatcher)
    : DropDownPanelView(std::move(dispatcher), ASSET, "toggleButton", "panel",
                        {"headerBackground", "title", "headerIcon"},
                        GATrackingId::MY_WORRIES_SCREEN,
                        "ignored my worries button click, ui disabled") {
    registerView(ViewList::MY_WORRIES);
    _title = asset()->part("title");
    _headerIcon = asset()->part("headerIcon");
    for (const auto& part : {_title, headerBackground(), _headerIcon}) takeNoInput(part);
    _panel = panelPart();
    _bg = _panel->part("bg");
    _contextHelp = _panel->part("contextHelp");
    takeNoInput(_panel->part("shadow"));
    // The closed position lies one panel height plus the header height above the open one. A panel
    // at y 115 that is 1000 high gets 115 - (1000 + 115) = -1000.
    setPanelOffPosition({_panel->x(), _panel->y() - (_panel->height() + HEADER_HEIGHT)});
    _panel->setVisible(false);
    std::string name = asset()->part<rt::TextField>("title.label")->text();
    makePanelAccessible(name, name);
    auto help = _panel->part<rt::DisplayContainer>("contextHelp");
    help->makeAccessible(rt::AccessibleRole::Label, help->part<rt::TextField>("text")->text());
    _headerIcon->setAccessibilityHidden(true);

    // The constraints use the part members, so those have to be filled in before this call.
    addConstraints();
    _listUpdated = AppView::dispatcher()->connect(AppEvent::WORRY_LIST_UPDATED,
                                                  [this](rt::Event& e) { onWorryListUpdated(e); });
}

// The released() check keeps an earlier explicit release from being repeated. The call is
// qualified because a destructor cannot dispatch to a more derived class anyway.
MyWorriesView::~MyWorriesView() {
    if (!released()) MyWorriesView::release();
}

// The icon hangs off the screen and the title off the icon, so moving the icon moves the title
// too. The shares are fractions of the screen width: at 750 wide the icon gets 72, the toggle 115
// and the title 148.
void MyWorriesView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto toggle = std::static_pointer_cast<rt::DisplayObject>(toggleButton());
    const auto& header = headerBackground();
    addConstraint({_headerIcon, A::WIDTH, screen, A::WIDTH, Op::MULT, HEADER_ICON_SHARE});
    addConstraint(
        {_headerIcon, A::LEFT, screen, A::LEFT, Op::PLUS, HEADER_ICON_LEFT, Scale::SCALE_X});
    addConstraint({_headerIcon, A::TOP, screen, A::TOP, Op::PLUS, HEADER_ICON_TOP, Scale::SCALE_X});
    addConstraint({toggle, A::WIDTH, screen, A::WIDTH, Op::MULT, TOGGLE_SHARE});
    addConstraint({toggle, A::RIGHT, screen, A::RIGHT});
    addConstraint({_title, A::WIDTH, screen, A::WIDTH, Op::MULT, TITLE_SHARE});
    addConstraint({_title, A::LEFT, _headerIcon, A::RIGHT, Op::PLUS, TITLE_GAP, Scale::SCALE_X});
    addConstraint({_title, A::CENTER_V, _headerIcon, A::CENTER_V});
    addConstraint({_bg, A::WIDTH, screen, A::WIDTH, Op::MULT, 1, Scale::NONE, false});
    addConstraint(
        {_bg, A::HEIGHT, screen, A::HEIGHT, Op::MINUS, HEADER_HEIGHT, Scale::SCALE_X, false});
    addConstraint({_contextHelp, A::WIDTH, screen, A::WIDTH});
    auto shadow = _panel->part("shadow");
    addConstraint({shadow, A::WIDTH, screen, A::WIDTH});
    addConstraint({shadow, A::TOP, _contextHelp, A::BOTTOM});
    addConstraint({header, A::WIDTH, screen, A::WIDTH});
    addConstraint({header, A::TOP, screen, A::TOP});
    addCacheAsBitmapItems({_title, _contextHelp, _bg, _headerIcon});
}

// The new size is not needed here, as the constraints read the stage itself.
void MyWorriesView::handleResize(double, double) { relayout(); }

WorryList* MyWorriesView::activeList() const { return modelAs<WorryList>(ModelList::WORRY_LIST); }

void MyWorriesView::beforeOpening() {
    _panel->setCacheAsBitmap(true);
    // Built once; later openings reuse the list, which onWorryListUpdated has kept current in the
    // meantime.
    if (!_list) buildList();
    // The screen's header beneath takes no taps while the panel is open.
    headerBackground()->setMouseEnabled(true);
}

void MyWorriesView::announceOpening() {
    dispatcher()->dispatchEvent(TrackingEvent::flurryEvent(
        FlurryTrackingId::MY_WORRIES_SCREEN,
        TrackingParams{{WORRY_COUNT, static_cast<std::int64_t>(_list ? _list->length() : 0)}}));
}

void MyWorriesView::afterOpened() {
    _panel->setCacheAsBitmap(false);
    dispatcher()->dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::MY_WORRIES_SCREEN));
}

void MyWorriesView::beforeClosing() {
    _panel->setCacheAsBitmap(true);
    headerBackground()->setMouseEnabled(false);
}

void MyWorriesView::afterClosed() {
    _panel->setCacheAsBitmap(false);
    if (auto ga = currentGaId()) dispatcher()->dispatchEvent(TrackingEvent::gaScreenView(*ga));
}

// Without an active list the result is empty, so the panel still opens, with no rows. Each entry
// carries its worry under the key "worry".
std::vector<EventData> MyWorriesView::rows() const {
    std::vector<EventData> out;
    if (auto* list = activeList())
        for (const auto& worry : list->getWorries(WorryList::SORT_BY_WORRY_COUNT_DESCENDING))
            out.push_back(EventData{{"worry", worry}});
    return out;
}

// Measures the room under the help text and fills it with the list, then wires up gestures and
// accessibility. With a background of 750 by 1219 and help 119 high, the list is 750 by 1100 and
// starts at y 119.
void MyWorriesView::buildList() {
    // Bounds are taken in the panel's coordinates because the list becomes a child of the panel.
    rt::Rect window = _bg->getBounds(_panel.get());
    double helpHeight = _contextHelp->getBounds(_panel.get()).height;
    window.height -= helpHeight;
    _list = ScrollingListView::create(
        dispatcher(), ScrollingListItemClass::of<MyWorriesListItem>("MyWorriesListItem"),
        {0, 0, window.width, window.height},
        {.items = rows(), .cacheChildrenAsBitmaps = false, .snap = true});
    _list->disableScrollIfItemsFit = true;
    // Touches must reach the background beneath, where the gesture controller listens.
    takeNoInput(_list);
    _list->setPosition(window.x, helpHeight);
    // One above the background keeps the list visible over it, yet under the parts that already
    // lay higher.
    _panel->addChildAt(_list, _panel->getChildIndex(_bg.get()) + 1);
    // The first rows are revealed by hand, since the signal connected next reports only later
    // scrolling.
    revealRows();
    _scrolled = _list->scrollSignal.connect([this](double) { revealRows(); });

    _gestures =
        GestureController::create(std::static_pointer_cast<rt::DisplayContainer>(_bg), Axis::Y);
    // The finger moves the list in the panel's own pixels (the panel is not scaled).
    auto along = [this](const GestureControllerEvent& e) {
        // Both axes are divided by the vertical scale: at scale 2 a delta of 10 becomes 5, at
        // scale 1 it stays 10.
        double scale = _panel->scaleY();
        return rt::Point{e.delta.x / scale, e.delta.y / scale};
    };
    _dragConnections.push_back(
        _gestures->connect(GestureControllerEvent::START, [this](rt::Event&) {
            _list->markOffset();
            _list->stopThrow();
        }));
    // The helper is captured by value because it is a local of buildList and the handlers outlive
    // that call.
    _dragConnections.push_back(_gestures->connect(
        GestureControllerEvent::MOVE,
        [this, along](rt::Event& e) { _list->applyDelta(along(e.as<GestureControllerEvent>())); }));
    _dragConnections.push_back(
        _gestures->connect(GestureControllerEvent::END, [this, along](rt::Event& e) {
            const auto& drag = e.as<GestureControllerEvent>();
            // The last movement is applied before the throw, so the throw carries on from where
            // the finger left the list.
            _list->applyDelta(along(drag));
            _list->startThrow(drag.velocity);
        }));
    _dragConnections.push_back(
        _gestures->connect(GestureControllerEvent::TAP, [this](rt::Event&) { onTap(); }));
    _list->makeAccessible(rt::AccessibleRole::List,
                          asset()->part<rt::TextField>("title.label")->text());
    connectRowPresses();
}

// The list picks the rows near its window and this callback reveals them. It runs after a build,
// after a reset and on every scroll signal.
void MyWorriesView::revealRows() {
    _list->showRowsNearWindow([this](int index) {
        if (auto row = std::dynamic_pointer_cast<MyWorriesListItem>(_list->getChildItem(index)))
            row->reveal();
    });
}

// A row's press is a tap on it.
void MyWorriesView::connectRowPresses() {
    if (!_list) return;
    for (int i = 0; i < _list->length(); ++i) {
        auto row = std::dynamic_pointer_cast<MyWorriesListItem>(_list->getChildItem(i));
        if (!row || !row->accessible()) continue;
        // The row's own accessible object stores this action, so a shared pointer here would make
        // the row keep itself alive.
        std::weak_ptr<MyWorriesListItem> weak = row;
        row->accessible()->setActions({{Button::PRESS_ACTION, [this, weak] {
                                            if (auto r = weak.lock()) tapRow(r);
                                        }}});
    }
}

std::shared_ptr<MyWorriesListItem> MyWorriesView::rowOf(const std::string& worryId) const {
    if (!_list) return nullptr;
    for (int i = 0; i < _list->length(); ++i) {
        auto row = std::dynamic_pointer_cast<MyWorriesListItem>(_list->getChildItem(i));
        // A row without an id matches nothing; if several rows share an id, the first is returned.
        if (row && row->worryId() == worryId) return row;
    }
    return nullptr;
}

// The tap event is not used to find the row: the list is asked what lies under the pointer. A tap
// beside the rows gives null, which tapRow ignores.
void MyWorriesView::onTap() {
    if (!uiEnabled()) {
        rt::log::debug("MyWorries ignored tap uiEnabled false");
        return;
    }
    tapRow(std::dynamic_pointer_cast<MyWorriesListItem>(_list->getItemUnderMouse()));
}

void MyWorriesView::tapRow(const std::shared_ptr<MyWorriesListItem>& row) {
    // The interface check is repeated because accessibility presses come here directly, without
    // passing through onTap.
    if (!row || !uiEnabled()) return;
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::TAP_WORRY_COUNT));
    row->incrementWorryCount();
    auto* list = activeList();
    // The sound and the row's count have already happened by now; a worry that cannot be found
    // only skips the tracking.
    auto worry = list && row->worryId() ? list->getWorry(*row->worryId()) : nullptr;
    if (!worry) return;
    // The row may still hold this tap as a pending count, so the report adds it to the model's
    // number: a stored 4 is sent as 5.
    std::int64_t tapped = worry->worryCount() + 1;
    const std::string& id = *worry->id();
    d.dispatchEvent(TrackingEvent::flurryEvent(
        FlurryTrackingId::MY_WORRIES_TAP, TrackingParams{{WORRY_ID, id}, {TAPPED_COUNT, tapped}}));
    std::int64_t days = 0;
    // Only whole days are reported: 2.9 becomes 2. An age that is missing or not a number leaves
    // 0.
    if (auto age = worry->getTimeDeltaCreated(); age && age->isNumber())
        days = static_cast<std::int64_t>(std::floor(age->days));
    d.dispatchEvent(TrackingEvent::gaEvent(
        {.category = GATrackingId::MY_WORRIES_SCREEN,
         .action = GA_TAPPED,
         .label = GA_WORRY,
         .value = static_cast<double>(tapped)},
        {{CustomDimensionIndex::WORRY_COUNT, static_cast<std::int64_t>(_list->length())},
         {CustomDimensionIndex::WORRY_ID, id},
         {CustomDimensionIndex::WORRY_AGE_DAYS, days},
         {CustomDimensionIndex::ACTION_COUNT,
          static_cast<std::int64_t>(worry->actions().size())}}));
}

void MyWorriesView::onWorryListUpdated(rt::Event& event) {
    const auto& e = event.as<AppEvent>();
    auto* list = activeList();
    // Updates of other lists are ignored. So are those arriving before the first opening, since
    // buildList reads the worries afresh.
    if (!list || e.appComponent() != static_cast<IAppComponent*>(list) || !_list) return;
    // Counts of bumps still growing are taken before the rows go, so the new rows show them.
    for (int i = 0; i < _list->length(); ++i)
        if (auto row = std::dynamic_pointer_cast<MyWorriesListItem>(_list->getChildItem(i)))
            row->finishPendingCount();
    // Presses were attached to the old rows, so the new ones have to be revealed and connected
    // again.
    _list->reset(rows());
    revealRows();
    connectRowPresses();
}

// Handlers are disconnected first because they capture this view and use _list; the base class is
// released last. The null checks allow for a panel that was never opened and so has no list or
// gestures.
void MyWorriesView::release() {
    _listUpdated.disconnect();
    _scrolled.disconnect();
    _dragConnections.clear();
    if (_gestures) _gestures->release();
    _gestures.reset();
    if (_list) {
        _list->clearAccessible();
        _list->release();
    }
    _list.reset();
    if (_panel) _panel->part("contextHelp")->clearAccessible();
    _panel.reset();
    _bg.reset();
    _contextHelp.reset();
    _title.reset();
    _headerIcon.reset();
    DropDownPanelView::release();
}

}  // namespace frettle
