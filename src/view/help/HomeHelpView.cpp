/*
 * Opens and closes the help over the home screen. The constructor builds the toggle, panel and
 * cards, and the first arrival on the stage hides and detaches all but the toggle. A press then
 * runs animateIn() or close(), each of which takes the UI lock and starts a timeline whose
 * completion, onOpened() or onClosed(), gives the lock back. release() may cut in at any point and
 * does what the killed timeline no longer can.
 */
#include "src/view/help/HomeHelpView.h"

#include "runtime/Runtime.h"
#include "runtime/display/TextField.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/Main.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/home/HomeView.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

// `owner` is kept as a plain pointer, so the home view must stay alive until release() clears it.
HomeHelpView::HomeHelpView(DispatcherPtr dispatcher, HomeView& owner)
    : AppView(std::move(dispatcher), assets().create(ASSET)), _owner(&owner) {
    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    _asset->setMouseEnabled(false);
    _toggleButton = createHelpToggle(_asset->part<rt::Clip>("toggleButton"));
    _togglePress =
        _toggleButton->connect(rt::PointerEvents::DOWN, [this](rt::Event&) { onToggle(); });
    _toggleButton->makeAccessibleButton(
        ACCESSIBLE_NAME, [this] { onToggle(); }, rt::AccessibleRole::ToggleButton);
    _toggleButton->clip()->setAccessibilityHidden(true);
    _bg = _asset->part("bg");
    _addButton = _asset->part("addButton");
    _worryButton = _asset->part("worryButton");
    // The cards lie over the panel when open; they take no pointer themselves, as the click that
    // closes the help is listened for on the panel.
    for (const auto& card : {_addButton, _worryButton}) {
        card->setVisible(false);
        card->setMouseEnabled(false);
        if (auto holder = std::dynamic_pointer_cast<rt::DisplayContainer>(card))
            holder->setMouseChildren(false);
    }
    // The cards are read as they show: their title, then what they say.
    for (const auto& card : {_addButton, _worryButton}) {
        auto holder = std::static_pointer_cast<rt::DisplayContainer>(card);
        auto& label = card->makeAccessible(rt::AccessibleRole::Label,
                                           holder->part<rt::TextField>("content.title")->text());
        label.setDescription(holder->part<rt::TextField>("content.body")->text());
    }
    _panel = std::make_unique<HelpPanel>(_asset, _asset->part<rt::DisplayContainer>("panel"),
                                         _toggleButton->clip()->part("helpIcon"));
    addConstraints();
    // After the base has applied the constraints (it listens first).
    _placed = _asset->connect(rt::DisplayEvents::ADDED_TO_STAGE, [this](rt::Event& e) {
        // The event can also come from a child, which must not count. Disconnecting makes this a
        // one-time step: opening and closing move the root to another parent, and a second place()
        // would take the parts out of the opening help.
        if (e.target() != _asset.get()) return;
        _placed.disconnect();
        place();
    });
}

HomeHelpView::~HomeHelpView() {
    if (!released()) HomeHelpView::release();
}

void HomeHelpView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto panelBg = _panel->panel()->part("bg");
    for (auto& c : _panel->layout(_toggleButton)) addConstraint(std::move(c));
    // The shade over the home screen covers the whole window, whatever its shape.
    addConstraint({_bg, A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({_bg, A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    for (const auto& card : {_addButton, _worryButton}) {
        auto content = std::static_pointer_cast<rt::DisplayContainer>(card)->part("content");
        addConstraint({content, A::HEIGHT, screen, A::HEIGHT, Op::MULT, CARD_HEIGHT_SHARE});
        addConstraint({card, A::CENTER_H, panelBg, A::CENTER_H});
    }
    // The centres are shares of the panel's height, not the screen's: with a panel background 1000
    // high the cards are centred at 300 and 700.
    addConstraint({_addButton, A::CENTER_V, panelBg, A::HEIGHT, Op::MULT, ADD_CARD_CENTRE});
    addConstraint({_worryButton, A::CENTER_V, panelBg, A::HEIGHT, Op::MULT, FRETTLE_CARD_CENTRE});
}

void HomeHelpView::onLayout() {
    // A layout that arrives while a timeline runs leaves the metrics as they were; they are taken
    // again at the next layout after it.
    if (_panel && !animating()) _panel->measure();
}

void HomeHelpView::handleResize(double width, double height) {
    // Null once release() has dropped the panel.
    if (!_panel) return;
    _panel->withOpenShape([&] { AppView::handleResize(width, height); });
}

void HomeHelpView::place() {
    _panel->panel()->setVisible(false);
    _bg->setVisible(false);
    detachParts();
    _panel->pointer()->setVisible(false);
}

// The members keep the parts alive outside the display tree, ready for animateIn() to add them
// again.
void HomeHelpView::detachParts() {
    for (const auto& part : {_bg, std::static_pointer_cast<rt::DisplayObject>(_panel->panel()),
                             _addButton, _worryButton})
        part->removeFromParent();
}

void HomeHelpView::animateIn() {
    lockUI();
    dispatcher()->dispatchEvent(
        AppEvent(AppEvent::HELP_OPENING, EventData{{"view", static_cast<IAppView*>(this)}}, this));
    _announcedOpen = true;
    if (Main* main = Main::instance(); main && main->helpContainer())
        main->helpContainer()->addChild(_asset);
    else
        rt::log::debug("HomeHelpView found no help layer; it opens over the home screen");
    _showing = true;
    _asset->makeAccessible(rt::AccessibleRole::Frame, ACCESSIBLE_NAME);
    _toggleButton->setSelected(true);
    _panel->rectangle()->gotoAndStop(HelpPanel::OPEN_FRAME);
    _panelClick =
        _panel->panel()->connect(rt::PointerEvents::CLICK, [this](rt::Event&) { onPanelClick(); });

    // The shade goes beneath everything, the toggle included; the panel and then the cards go on
    // top, so the panel cannot cover the cards.
    _asset->addChildAt(_bg, 0);
    for (const auto& part :
         {std::static_pointer_cast<rt::DisplayObject>(_panel->panel()), _addButton, _worryButton})
        _asset->addChild(part);

    killTimeline();
    // The panel grows until 0.35 and the cards fade in from there to 0.7, so onOpened() comes
    // after 0.7 seconds. The shade appears in one step when the panel is open.
    _timeline = rt::Timeline::create({.onComplete = [this] { onOpened(); }});
    _panel->addGrow(*_timeline);
    for (const auto& card : {_addButton, _worryButton}) {
        _timeline->set(card, {rt::Prop::alpha(0), rt::Prop::visible(true)}, 0);
        _timeline->to(card, CARDS_FADE_SECONDS, {rt::Prop::alpha(1)}, HelpPanel::GROW_SECONDS);
    }
    _timeline->set(_bg, {rt::Prop::visible(true), rt::Prop::alpha(1)}, HelpPanel::GROW_SECONDS);
}

void HomeHelpView::onOpened() {
    // Dropped before the events go out, so that their handlers already see animating() as false.
    _timeline.reset();
    auto& d = *dispatcher();
    d.dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::HOME_HELP_SCREEN));
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::HOME_HELP_SCREEN));
    unlockUI();
}

// Also works while the help is still opening: the opening timeline is killed, so onOpened() does
// not follow, and the lock it held passes on to the closing one.
void HomeHelpView::close() {
    _panelClick.disconnect();
    _showing = false;
    lockUI();
    _toggleButton->setSelected(false);

    killTimeline();
    _timeline = rt::Timeline::create({.onComplete = [this] { onClosed(); }});
    _timeline->set(_bg, {rt::Prop::visible(false)}, 0);
    _timeline->set(_panel->pointer(), {rt::Prop::visible(false)}, 0);
    for (const auto& card : {_addButton, _worryButton})
        _timeline->to(card, CARDS_OUT_SECONDS, {rt::Prop::alpha(0)}, 0);
    // The cards are gone at 0.2. The shrink starts at 0.1 and takes 0.55 with its fade, so
    // onClosed() comes at 0.65 seconds.
    _panel->addShrink(*_timeline, SHRINK_AT);
}

void HomeHelpView::onClosed() {
    _timeline.reset();
    detachParts();
    _asset->clearAccessible();
    unlockUI();
    // Cleared before HELP_CLOSED is sent, so that a release() from one of its handlers does not
    // send it a second time.
    _announcedOpen = false;
    auto& d = *dispatcher();
    d.dispatchEvent(
        AppEvent(AppEvent::HELP_CLOSED, EventData{{"view", static_cast<IAppView*>(this)}}, this));
    d.dispatchEvent(TrackingEvent::gaScreenView(GATrackingId::HOME_SCREEN));
    // A handler of the events above may have released the home screen and this with it.
    if (released() || !_owner || !_owner->asset()) return;
    // Brings the root back from the help layer to the top of the home screen, where the toggle
    // waits for the next press.
    _owner->asset()->addChild(_asset);
}

void HomeHelpView::onToggle() {
    // The lock is held through both animations, so a press during either of them ends here.
    if (!uiEnabled()) {
        rt::log::debug("HomeHelpView ignored toggle button because uiEnabled = false");
        return;
    }
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    if (_showing) {
        close();
        sendGaEvent(GA_CLOSE);
    } else {
        // The first-time My Worries help would otherwise open under the panel.
        _owner->cancelMyWorriesOnboarding();
        animateIn();
        sendGaEvent(GA_OPEN);
    }
}

void HomeHelpView::onPanelClick() {
    close();
    sendGaEvent(GA_CLOSE);
}

void HomeHelpView::onKeyboardBack() {
    // close() clears _showing at its start, so a second back key during the shrink does nothing.
    if (!_showing) return;
    sendGaEvent(GA_BACK);
    close();
}

void HomeHelpView::sendGaEvent(const std::string& action) {
    dispatcher()->dispatchEvent(
        TrackingEvent::gaEvent({.category = GA_CATEGORY, .action = action, .label = GA_LABEL}));
}

// The flag keeps the calls to setUIEnabled() paired: locking twice, as when close() interrupts the
// opening, still needs just one unlockUI(), and unlocking without a lock changes nothing.
void HomeHelpView::lockUI() {
    if (_holdsUILock) return;
    _holdsUILock = true;
    setUIEnabled(false);
}

void HomeHelpView::unlockUI() {
    if (!_holdsUILock) return;
    _holdsUILock = false;
    setUIEnabled(true);
}

// Dropping the pointer matters as much as the kill, since animating() is judged by it.
void HomeHelpView::killTimeline() {
    if (_timeline) _timeline->kill();
    _timeline.reset();
}

void HomeHelpView::release() {
    if (released()) return;
    _placed.disconnect();
    _panelClick.disconnect();
    _togglePress.disconnect();
    killTimeline();
    if (_panel) _panel->killTweens();
    for (const auto& part : {_bg, _addButton, _worryButton})
        if (part) rt::Tween::killTweensOf(part);
    // With the timeline killed, onClosed() will not come. So the lock is returned below and, if
    // the opening had been announced, the matching HELP_CLOSED is sent from here.
    const bool wasOpen = _announcedOpen;
    _showing = false;
    _announcedOpen = false;
    unlockUI();
    destroyControl(_toggleButton);
    _toggleButton.reset();
    for (const rt::DisplayObjectPtr& item :
         {rt::DisplayObjectPtr(_asset), _addButton, _worryButton})
        if (item) item->clearAccessible();
    // The base takes the root out of whichever layer holds it.
    if (wasOpen)
        dispatcher()->dispatchEvent(AppEvent(
            AppEvent::HELP_CLOSED, EventData{{"view", static_cast<IAppView*>(this)}}, this));
    _panel.reset();
    _bg.reset();
    _addButton.reset();
    _worryButton.reset();
    _owner = nullptr;
    // Drops only this member's reference; the base reaches the root through its own view.
    _asset.reset();
    AppView::release();
}

}  // namespace frettle
