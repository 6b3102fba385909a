/*
 * Slides a panel in and out from a header button, with sounds, analytics and accessibility kept in
 * step. A click or the back key leads to open() or close(); opening builds a timeline and closing
 * plays that same timeline backwards, so its two completion callbacks finish the two directions.
 * The UI is locked from the start of a slide until its callback. Opening and closing are announced
 * on the dispatcher, and other panels' announcements switch this one's input off and on.
 */
#include "src/view/DropDownPanelView.h"

#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/controller/NavigationController.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"

namespace frettle {

DropDownPanelView::DropDownPanelView(DispatcherPtr dispatcher, const std::string& assetName,
                                     const std::string& button, const std::string& panel,
                                     const std::vector<std::string>& headerParts,
                                     std::string gaLabel, std::string ignoredClick)
    : AppView(std::move(dispatcher), assets().create(assetName)), _gaLabel(std::move(gaLabel)),
      _ignoredClick(std::move(ignoredClick)) {
    // The cast is unchecked: the named asset must be a display container.
    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    _asset->setMouseEnabled(false);
    _panel = _asset->part<rt::DisplayContainer>(panel);
    _headerBackground = _asset->part("headerBackground");
    for (const auto& name : headerParts) {
        auto part = _asset->part(name);
        part->setVisible(false);
        _headerParts.push_back(part);
    }
    _button = Button::create(_asset->part<rt::Clip>(button));
    _icon = _button->clip()->part<rt::Clip>("icon");
    _connections.push_back(
        _button->connect(rt::PointerEvents::CLICK, [this](rt::Event&) { onButtonClick(); }));
    // Starting values; relayout() replaces both y positions once the header has been laid out.
    _panelOn = {_panel->x(), _panel->y()};
    _panelOff = {_panel->x(), -_panel->height()};

    auto& d = *AppView::dispatcher();
    _connections.push_back(
        d.connect(AppEvent::MENU_OPENING, [this](rt::Event& e) { onOtherPanel(e, true); }));
    _connections.push_back(
        d.connect(AppEvent::MENU_CLOSED, [this](rt::Event& e) { onOtherPanel(e, false); }));
}

DropDownPanelView::~DropDownPanelView() = default;

// The panel name is kept for open(), which puts it on the asset. The button's clip and the header
// parts are hidden from accessibility, leaving the button's own record to be announced.
void DropDownPanelView::makePanelAccessible(std::string buttonName, std::string panelName) {
    _panelName = std::move(panelName);
    _button->makeAccessibleButton(
        std::move(buttonName), [this] { onButtonClick(); }, rt::AccessibleRole::ToggleButton);
    _button->accessible()->setChecked(_menuOpen);
    _button->clip()->setAccessibilityHidden(true);
    for (const auto& part : _headerParts) part->setAccessibilityHidden(true);
    _headerBackground->setAccessibilityHidden(true);
}

void DropDownPanelView::relayout() {
    applyConstraints();
    _panelOn.y = Constraint::read(*_headerBackground, LayoutAttribute::BOTTOM);
    // The extra pixel keeps the panel clear of the edge: a height of 300 gives -301.
    _panelOff.y = -(_panel->height() + 1);
    // An open panel is not moved here; the new positions serve the next slide.
    if (!_menuOpen) _panel->setY(_panelOff.y);
}

std::optional<std::string> DropDownPanelView::currentGaId() const {
    auto* nav = controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    // Without a root navigation controller there is no id, and the panel then sends no analytics
    // event.
    return nav ? nav->currentViewGATrackingId() : std::nullopt;
}

std::optional<std::string> DropDownPanelView::currentFlurryId() const {
    auto* nav = controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    return nav ? nav->currentViewFlurryTrackingId() : std::nullopt;
}

// Clicks are dropped while the UI is locked, including during this panel's own slide. The event is
// sent before toggle() because the action depends on the state before the click: open means
// GA_CLOSE.
void DropDownPanelView::onButtonClick() {
    if (!uiEnabled()) {
        rt::log::debug("{}", _ignoredClick);
        return;
    }
    if (auto ga = currentGaId())
        dispatcher()->dispatchEvent(TrackingEvent::gaEvent(
            {.category = *ga, .action = _menuOpen ? GA_CLOSE : GA_OPEN, .label = _gaLabel}));
    toggle();
}

void DropDownPanelView::toggle() {
    if (_menuOpen)
        close();
    else
        open();
}

void DropDownPanelView::sendPanelEvent(const std::string& type) {
    // The cast matters: receivers look the entry up as IAppView*, so the stored pointer has to
    // have exactly that type.
    dispatcher()->dispatchEvent(
        AppEvent(type, EventData{{"view", static_cast<IAppView*>(this)}}, this));
}

// The state flips before the slide starts, so a back press halfway through already counts as a
// close. The opening event goes out before the timeline is built.
void DropDownPanelView::open() {
    _menuOpen = true;
    if (auto* record = _button->accessible()) {
        record->setChecked(true);
        _asset->makeAccessible(rt::AccessibleRole::Frame, _panelName);
    }
    lockUI();
    beforeOpening();
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::MENU_OPEN));
    announceOpening();
    sendPanelEvent(AppEvent::MENU_OPENING);
    killTimeline();
    // Kept after it completes, because close() reverses it. Visibility is set at time 0, so the
    // panel and header parts show from the first moment of the slide.
    _panelTween = rt::Timeline::create(
        {.onComplete = [this] { onOpened(); }, .onReverseComplete = [this] { onClosed(); }});
    _panelTween->set(_panel, {rt::Prop::visible(true)}, 0);
    for (const auto& part : _headerParts) _panelTween->set(part, {rt::Prop::visible(true)}, 0);
    _panelTween->to(_icon, ICON_SECONDS, {rt::Prop::frame(ICON_OPEN_FRAME)}, 0);
    _panelTween->to(_panel, SLIDE_SECONDS, {rt::Prop::x(_panelOn.x), rt::Prop::y(_panelOn.y)}, 0,
                    {.ease = rt::Ease::quintOut()});
}

void DropDownPanelView::onOpened() {
    unlockUI();
    afterOpened();
}

// Can be called while the panel is still sliding in: the lock is already held, and the timeline
// turns back from where it is. Without a timeline the closing is finished at once.
void DropDownPanelView::close() {
    _menuOpen = false;
    if (auto* record = _button->accessible()) record->setChecked(false);
    lockUI();
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::MENU_CLOSE));
    beforeClosing();
    if (_panelTween)
        _panelTween->reverse();
    else
        onClosed();
}

void DropDownPanelView::onClosed() {
    unlockUI();
    sendPanelEvent(AppEvent::MENU_CLOSED);
    // A listener of the closed event may have released this view, and the parts used below would
    // then be null.
    if (released()) return;
    killTimeline();
    _asset->clearAccessible();
    _panel->setVisible(false);
    for (const auto& part : _headerParts) part->setVisible(false);
    _panel->setY(_panelOff.y);
    afterClosed();
}

void DropDownPanelView::killTimeline() {
    if (_panelTween) _panelTween->kill();
    // The reset tells close() that there is nothing left to reverse.
    _panelTween.reset();
}

// This panel hears its own events too and skips them, otherwise opening would disable its own
// children. An event without a view counts as coming from another panel.
void DropDownPanelView::onOtherPanel(rt::Event& event, bool opening) {
    const EventData* data = event.as<AppEvent>().data();
    IAppView* panel = data ? data->getOr<IAppView*>("view", nullptr) : nullptr;
    if (panel == this) return;
    _asset->setMouseChildren(!opening);
}

void DropDownPanelView::onKeyboardBack() {
    // Already on its way up: the press only ends here.
    if (!_menuOpen) return;
    // Reports the same close event as a click, but without the check for a locked UI, so back also
    // works during the opening slide.
    if (auto ga = currentGaId())
        dispatcher()->dispatchEvent(
            TrackingEvent::gaEvent({.category = *ga, .action = GA_CLOSE, .label = _gaLabel}));
    close();
}

// The flag pairs each disabling with one enabling, so calling lockUI() or unlockUI() twice in a
// row has no further effect.
void DropDownPanelView::lockUI() {
    if (_holdsUILock) return;
    _holdsUILock = true;
    setUIEnabled(false);
}

void DropDownPanelView::unlockUI() {
    if (!_holdsUILock) return;
    _holdsUILock = false;
    setUIEnabled(true);
}

// The timeline is killed first so that no callback runs on parts already reset. The unlock covers
// a release in the middle of a slide, which would otherwise leave the UI disabled.
void DropDownPanelView::release() {
    killTimeline();
    unlockUI();
    _connections.clear();
    if (_asset) _asset->clearAccessible();
    if (_button) destroyControl(_button);
    _button.reset();
    _icon.reset();
    _panel.reset();
    _headerBackground.reset();
    _headerParts.clear();
    _asset.reset();
    AppView::release();
}

}  // namespace frettle
