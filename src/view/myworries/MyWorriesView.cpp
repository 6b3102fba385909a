#include "src/view/myworries/MyWorriesView.h"

#include <cmath>

#include "runtime/Runtime.h"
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
void takeNoInput(const rt::DisplayObjectPtr& item) {
    item->setMouseEnabled(false);
    if (auto c = std::dynamic_pointer_cast<rt::DisplayContainer>(item)) c->setMouseChildren(false);
}
}  // namespace

MyWorriesView::MyWorriesView(DispatcherPtr dispatcher)
    : AppView(std::move(dispatcher), assets().create(ASSET)) {
    registerView(ViewList::MY_WORRIES);
    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    _asset->setMouseEnabled(false);
    _title = _asset->part("title");
    _headerBackground = _asset->part("headerBackground");
    _headerIcon = _asset->part("headerIcon");
    for (const auto& part : {_title, _headerBackground, _headerIcon}) {
        part->setVisible(false);
        takeNoInput(part);
    }
    _panel = _asset->part<rt::DisplayContainer>("panel");
    _bg = _panel->part("bg");
    _contextHelp = _panel->part("contextHelp");
    takeNoInput(_panel->part("shadow"));

    _toggleButton = Button::create(_asset->part<rt::Clip>("toggleButton"));
    _icon = _toggleButton->clip()->part<rt::Clip>("icon");
    _connections.push_back(
        _toggleButton->connect(rt::PointerEvents::CLICK, [this](rt::Event&) { onToggleClick(); }));
    _panelOn = {_panel->x(), _panel->y()};
    _panelOff = {_panel->x(), _panel->y() - (_panel->height() + HEADER_HEIGHT)};
    _panel->setVisible(false);

    addConstraints();

    auto& d = *AppView::dispatcher();
    _connections.push_back(
        d.connect(AppEvent::MENU_OPENING, [this](rt::Event& e) { onOtherPanel(e, true); }));
    _connections.push_back(
        d.connect(AppEvent::MENU_CLOSED, [this](rt::Event& e) { onOtherPanel(e, false); }));
    _connections.push_back(
        d.connect(AppEvent::WORRY_LIST_UPDATED, [this](rt::Event& e) { onWorryListUpdated(e); }));
}

MyWorriesView::~MyWorriesView() {
    if (!released()) MyWorriesView::release();
}

void MyWorriesView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto toggle = std::static_pointer_cast<rt::DisplayObject>(_toggleButton);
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
    addConstraint({_headerBackground, A::WIDTH, screen, A::WIDTH});
    addConstraint({_headerBackground, A::TOP, screen, A::TOP});
    addCacheAsBitmapItems({_title, _contextHelp, _bg, _headerIcon});
}

void MyWorriesView::handleResize(double, double) {
    applyConstraints();
    _panelOn.y = Constraint::read(*_headerBackground, A::BOTTOM);
    _panelOff.y = -(_panel->height() + 1);
    if (!_menuOpen) _panel->setY(_panelOff.y);
}

std::optional<std::string> MyWorriesView::currentGaId() const {
    auto* nav = controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    return nav ? nav->currentViewGATrackingId() : std::nullopt;
}

WorryList* MyWorriesView::activeList() const { return modelAs<WorryList>(ModelList::WORRY_LIST); }

void MyWorriesView::onToggleClick() {
    if (!uiEnabled()) {
        rt::log::debug("ignored my worries button click, ui disabled");
        return;
    }
    if (auto ga = currentGaId())
        dispatcher()->dispatchEvent(
            TrackingEvent::gaEvent({.category = *ga,
                                    .action = _menuOpen ? GA_CLOSE : GA_OPEN,
                                    .label = GATrackingId::MY_WORRIES_SCREEN}));
    toggle();
}

void MyWorriesView::toggle() {
    if (_menuOpen)
        close();
    else
        open();
}

void MyWorriesView::setPanelCached(bool cached) { _panel->setCacheAsBitmap(cached); }

void MyWorriesView::open() {
    _menuOpen = true;
    lockUI();
    setPanelCached(true);
    if (!_list) buildList();
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::MENU_OPEN));
    d.dispatchEvent(TrackingEvent::flurryEvent(
        FlurryTrackingId::MY_WORRIES_SCREEN,
        TrackingParams{{WORRY_COUNT, static_cast<std::int64_t>(_list ? _list->length() : 0)}}));
    d.dispatchEvent(
        AppEvent(AppEvent::MENU_OPENING, EventData{{"view", static_cast<IAppView*>(this)}}, this));
    // The screen's header beneath takes no taps while the panel is open.
    _headerBackground->setMouseEnabled(true);
    killTimeline();
    _panelTween = rt::Timeline::create(
        {.onComplete = [this] { onOpened(); }, .onReverseComplete = [this] { onClosed(); }});
    for (const auto& part : {std::static_pointer_cast<rt::DisplayObject>(_panel), _headerBackground,
                             _title, _headerIcon})
        _panelTween->set(part, {rt::Prop::visible(true)}, 0);
    _panelTween->to(_icon, ICON_SECONDS, {rt::Prop::frame(ICON_OPEN_FRAME)}, 0);
    _panelTween->to(_panel, SLIDE_SECONDS, {rt::Prop::x(_panelOn.x), rt::Prop::y(_panelOn.y)}, 0,
                    {.ease = rt::Ease::quintOut()});
}

void MyWorriesView::onOpened() {
    setPanelCached(false);
    unlockUI();
    dispatcher()->dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::MY_WORRIES_SCREEN));
}

void MyWorriesView::close() {
    _menuOpen = false;
    lockUI();
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::MENU_CLOSE));
    setPanelCached(true);
    _headerBackground->setMouseEnabled(false);
    if (_panelTween)
        _panelTween->reverse();
    else
        onClosed();
}

void MyWorriesView::onClosed() {
    setPanelCached(false);
    unlockUI();
    dispatcher()->dispatchEvent(
        AppEvent(AppEvent::MENU_CLOSED, EventData{{"view", static_cast<IAppView*>(this)}}, this));
    if (released()) return;
    killTimeline();
    for (const auto& part : {std::static_pointer_cast<rt::DisplayObject>(_panel), _headerBackground,
                             _title, _headerIcon})
        part->setVisible(false);
    _panel->setY(_panelOff.y);
    if (auto ga = currentGaId()) dispatcher()->dispatchEvent(TrackingEvent::gaScreenView(*ga));
}

void MyWorriesView::killTimeline() {
    if (_panelTween) _panelTween->kill();
    _panelTween.reset();
}

std::vector<EventData> MyWorriesView::rows() const {
    std::vector<EventData> out;
    if (auto* list = activeList())
        for (const auto& worry : list->getWorries(WorryList::SORT_BY_WORRY_COUNT_DESCENDING))
            out.push_back(EventData{{"worry", worry}});
    return out;
}

void MyWorriesView::buildList() {
    rt::Rect window = _bg->getBounds(_panel.get());
    double helpHeight = _contextHelp->getBounds(_panel.get()).height;
    window.height -= helpHeight;
    _list = ScrollingListView::create(
        dispatcher(), ScrollingListItemClass::of<MyWorriesListItem>("MyWorriesListItem"),
        {0, 0, window.width, window.height},
        {.items = rows(), .cacheChildrenAsBitmaps = false, .snap = true});
    _list->disableScrollIfItemsFit = true;
    takeNoInput(_list);
    _list->setPosition(window.x, helpHeight);
    _panel->addChildAt(_list, _panel->getChildIndex(_bg.get()) + 1);

    _gestures =
        GestureController::create(std::static_pointer_cast<rt::DisplayContainer>(_bg), Axis::Y);
    // The finger moves the list in the panel's own pixels (the panel is not scaled).
    auto along = [this](const GestureControllerEvent& e) {
        double scale = _panel->scaleY();
        return rt::Point{e.delta.x / scale, e.delta.y / scale};
    };
    _dragConnections.push_back(
        _gestures->connect(GestureControllerEvent::START, [this](rt::Event&) {
            _list->markOffset();
            _list->stopThrow();
        }));
    _dragConnections.push_back(_gestures->connect(
        GestureControllerEvent::MOVE,
        [this, along](rt::Event& e) { _list->applyDelta(along(e.as<GestureControllerEvent>())); }));
    _dragConnections.push_back(
        _gestures->connect(GestureControllerEvent::END, [this, along](rt::Event& e) {
            const auto& drag = e.as<GestureControllerEvent>();
            _list->applyDelta(along(drag));
            _list->startThrow(drag.velocity);
        }));
    _dragConnections.push_back(
        _gestures->connect(GestureControllerEvent::TAP, [this](rt::Event&) { onTap(); }));
}

std::shared_ptr<MyWorriesListItem> MyWorriesView::rowOf(const std::string& worryId) const {
    if (!_list) return nullptr;
    for (int i = 0; i < _list->length(); ++i) {
        auto row = std::dynamic_pointer_cast<MyWorriesListItem>(_list->getChildItem(i));
        if (row && row->worryId() == worryId) return row;
    }
    return nullptr;
}

void MyWorriesView::onTap() {
    if (!uiEnabled()) {
        rt::log::debug("MyWorries ignored tap uiEnabled false");
        return;
    }
    auto row = std::dynamic_pointer_cast<MyWorriesListItem>(_list->getItemUnderMouse());
    if (!row) return;
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::TAP_WORRY_COUNT));
    row->incrementWorryCount();
    auto* list = activeList();
    auto worry = list && row->worryId() ? list->getWorry(*row->worryId()) : nullptr;
    if (!worry) return;
    std::int64_t tapped = worry->worryCount() + 1;
    const std::string& id = *worry->id();
    d.dispatchEvent(TrackingEvent::flurryEvent(
        FlurryTrackingId::MY_WORRIES_TAP, TrackingParams{{WORRY_ID, id}, {TAPPED_COUNT, tapped}}));
    std::int64_t days = 0;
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
    if (!list || e.appComponent() != static_cast<IAppComponent*>(list) || !_list) return;
    // Counts of bumps still growing are taken before the rows go, so the new rows show them.
    for (int i = 0; i < _list->length(); ++i)
        if (auto row = std::dynamic_pointer_cast<MyWorriesListItem>(_list->getChildItem(i)))
            row->finishPendingCount();
    _list->reset(rows());
}

void MyWorriesView::onOtherPanel(rt::Event& event, bool opening) {
    const EventData* data = event.as<AppEvent>().data();
    IAppView* panel = data ? data->getOr<IAppView*>("view", nullptr) : nullptr;
    if (panel == this) return;
    _asset->setMouseChildren(!opening);
}

void MyWorriesView::onKeyboardBack() {
    if (!_menuOpen) return;
    if (auto ga = currentGaId())
        dispatcher()->dispatchEvent(TrackingEvent::gaEvent(
            {.category = *ga, .action = GA_CLOSE, .label = GATrackingId::MY_WORRIES_SCREEN}));
    close();
}

void MyWorriesView::lockUI() {
    if (_holdsUILock) return;
    _holdsUILock = true;
    setUIEnabled(false);
}

void MyWorriesView::unlockUI() {
    if (!_holdsUILock) return;
    _holdsUILock = false;
    setUIEnabled(true);
}

void MyWorriesView::release() {
    killTimeline();
    unlockUI();
    _connections.clear();
    _dragConnections.clear();
    if (_gestures) _gestures->release();
    _gestures.reset();
    if (_list) _list->release();
    _list.reset();
    if (_toggleButton) destroyControl(_toggleButton);
    _toggleButton.reset();
    _icon.reset();
    _panel.reset();
    _bg.reset();
    _contextHelp.reset();
    _title.reset();
    _headerIcon.reset();
    _headerBackground.reset();
    _asset.reset();
    AppView::release();
}

}  // namespace frettle
