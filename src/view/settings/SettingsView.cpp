/*
 * Runs the settings screen as a small state machine over one set of display parts. The constructor
 * wraps the parts, sets the switches from the stored values and hides the rows and the keypad;
 * onViewDisplayed() picks the first mode once the resting x positions are recorded. Keypad presses
 * and the PIN switch go to the current mode, which calls back for slides, PIN checks and mode
 * changes, while the other switches write to the settings themselves. One delayed PIN step at most
 * is waiting at a time, and a mode change, leaving or release() drops it.
 */
#include "src/view/settings/SettingsView.h"

#include <sodium.h>

#include "runtime/Runtime.h"
#include "runtime/alert/NativeAlerts.h"
#include "runtime/event/InputEvents.h"
#include "runtime/tween/MotionPreference.h"
#include "runtime/tween/Tween.h"
#include "runtime/util/Log.h"
#include "src/Version.h"
#include "src/controller/NavigationController.h"
#include "src/core/Assets.h"
#include "src/core/Registries.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/event/TrackingEvent.h"
#include "src/layout/Constraint.h"
#include "src/model/FrettleNotifications.h"
#include "src/model/Settings.h"
#include "src/tracking/FlurryTrackingId.h"
#include "src/tracking/GATrackingId.h"
#include "src/view/settings/PinPadFit.h"

namespace frettle {

namespace A = LayoutAttribute;
namespace Op = LayoutOp;
namespace Scale = LayoutAppScaleMode;

SettingsView::SettingsView(DispatcherPtr dispatcher, std::shared_ptr<const EventData>)
    : AppView(std::move(dispatcher), assets().create("SettingsAsset")) {
    _root = std::static_pointer_cast<rt::DisplayContainer>(view());

    _backButton = Button::create(_root->part<rt::Clip>("backButton"));
    _backClick = _backButton->connect(rt::PointerEvents::CLICK, [this](rt::Event&) { onBack(); });
    _keypad = std::make_unique<PinKeypad>(
        _root->part<rt::DisplayContainer>("keypad"), PinKeypad::BackKey::Wrapped, "Settings",
        [this](const PinKeypad::Press& press) { onKeypadPress(press); });
    wrapSwitch(Switch::PinLock, "pinLock", "pinLockText");
    wrapSwitch(Switch::Notifications, "notifications", "notificationsText");
    wrapSwitch(Switch::Sounds, "sounds", "soundsText");
    wrapSwitch(Switch::ReduceMotion, "reduceMotion", "reduceMotionText");

    // Frame 1 of a switch is off and its last frame is on. Without settings the notification and
    // sound switches stay at off; the PIN switch is left to the modes, which set it through
    // setPinSwitch().
    Settings* s = settings();
    // Both conditions must hold: a reminder the user allows still shows as off while notifications
    // are not registered.
    if (s && !s->disableNotifications() && notificationsRegistered()) {
        for (auto* t : {switchRow(Switch::Notifications).button.get(),
                        switchRow(Switch::Notifications).text.get()})
            t->setFrame(t->totalFrames());
    }
    if (s && !s->muted()) {
        for (auto* t :
             {switchRow(Switch::Sounds).button.get(), switchRow(Switch::Sounds).text.get()})
            t->setFrame(t->totalFrames());
    }
    // Unset, the switch shows what the desktop asks for.
    if (rt::MotionPreference::reduced()) {
        for (auto* t : {switchRow(Switch::ReduceMotion).button.get(),
                        switchRow(Switch::ReduceMotion).text.get()})
            t->setFrame(t->totalFrames());
    }

    auto version = _root->part("version");
    // Appended in order: the same text built from "v" + ... trips a false GCC 12 -O3 warning.
    std::string versionText = "v";
    // A build number of 12 and a user id of 7 give "v12", four spaces, then "7".
    versionText += Version::buildNumber();
    versionText += "    ";
    if (s) versionText += s->userId();
    _root->part<rt::TextField>("version.versionText")->setText(versionText);
    // Moved to the end of the child list, so the version line is drawn above its siblings.
    _root->setChildIndex(version.get(), _root->numChildren() - 1);

    // The order matters: _rowsRestX and _keypadRestX are matched to these lists by index.
    _rows = {_root->part("instructions"), _root->part("pinLock"),      _root->part("notifications"),
             _root->part("sounds"),       _root->part("reduceMotion"), version};
    _keypadParts = {_root->part("keypad"), _root->part("display")};
    // No mode is active yet, so rows and keypad stay hidden until onViewDisplayed() enters one.
    // The version line alone is shown from the start.
    for (const auto& item : _rows) item->setVisible(false);
    version->setVisible(true);
    _display = std::make_unique<PinDisplay>(_root->part<rt::DisplayContainer>("display"));
    _display->hideError();
    for (const auto& item : _keypadParts) item->setVisible(false);
    // Holds on to the display, so it is built after _display, and release() resets it before
    // _display.
    _pinWait = std::make_unique<PinWait>(*_display, s);
    // After the base's own listener, which forgets the panel first.
    _panelClosed = this->dispatcher()->connect(AppEvent::MENU_CLOSED, [this](rt::Event&) {
        // The flag is set only when a delay ran out under an open panel. If the panel closes
        // sooner, the timer simply runs on.
        if (_stepWaitsForPanel) runPinStep();
    });

    // The records take each switch's checked state from its frame, so describeScreen() has to come
    // after the frames are set above.
    addConstraints();
    describeScreen();
}

SettingsView::~SettingsView() {
    // The call is qualified because a destructor does not dispatch to derived overrides. An
    // earlier explicit release() makes it unnecessary.
    if (!released()) SettingsView::release();
}

Settings* SettingsView::settings() const { return modelAs<Settings>(ModelList::SETTINGS); }

bool SettingsView::notificationsRegistered() const {
    auto* n = modelAs<FrettleNotifications>(ModelList::NOTIFICATIONS);
    return n && n->registered();
}

// Looks the button and its word up inside the row, so each row can use the same part name
// "onOffButton". The whole row takes the press, not just the button.
void SettingsView::wrapSwitch(Switch s, const std::string& rowName, const std::string& textName) {
    SwitchRow& r = switchRow(s);
    r.row = _root->part<rt::DisplayContainer>(rowName);
    r.button = TimelineTween::create(r.row->part<rt::Clip>("onOffButton"));
    r.text = TimelineTween::create(r.row->part<rt::Clip>(textName));
    r.press =
        r.row->connect(rt::PointerEvents::DOWN, [this, s](rt::Event&) { onSwitchPressed(s); });
}

// Rows hang in a chain, each top tied to the bottom of the one before, starting at the header. The
// keypad, display, back button and version line are tied upward from the bottom of the screen
// instead.
void SettingsView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    auto part = [this](const char* name) { return _root->part(name); };
    addConstraint({part("bg"), A::WIDTH, screen, A::WIDTH, Op::PLUS, 0, Scale::NONE, false});
    addConstraint({part("bg"), A::HEIGHT, screen, A::HEIGHT, Op::PLUS, 0, Scale::NONE, false});
    for (const char* name : {"header", "instructions", "pinLock", "notifications", "sounds",
                             "reduceMotion", "display", "keypad"})
        addConstraint({part(name), A::WIDTH, screen, A::WIDTH});
    addConstraint({_backButton, A::WIDTH, screen, A::WIDTH});
    addConstraint({part("header"), A::TOP, screen, A::TOP});
    addConstraint({part("instructions"), A::TOP, part("header"), A::BOTTOM});
    addConstraint({part("pinLock"), A::TOP, part("instructions"), A::BOTTOM});
    addConstraint({part("notifications"), A::TOP, part("pinLock"), A::BOTTOM});
    addConstraint({part("sounds"), A::TOP, part("notifications"), A::BOTTOM});
    addConstraint({part("reduceMotion"), A::TOP, part("sounds"), A::BOTTOM});
    addConstraint({_backButton, A::BOTTOM, screen, A::BOTTOM});
    // On a screen 1500 wide the line becomes 1420 wide, and the next constraint centres it.
    addConstraint({part("version"), A::WIDTH, screen, A::WIDTH, Op::MULT, 710.0 / 750.0});
    addConstraint({part("version"), A::CENTER_H, screen, A::CENTER_H});
    addConstraint({part("version"), A::BOTTOM, _backButton, A::TOP, Op::MINUS, 20, Scale::SCALE_X});
    addConstraint({part("keypad"), A::BOTTOM, screen, A::BOTTOM});
    addConstraint({part("display"), A::BOTTOM, part("keypad"), A::TOP});
}

// Runs the two fits that plain constraints do not cover: the keypad with its display below the
// header, and the rows between the header and the version line.
void SettingsView::onLayout() {
    // Measured in the root's coordinates, so that the header's lower edge and the version line's
    // top can be compared directly.
    rt::Rect header = _root->part("header")->getBounds(_root.get());
    const rt::Stage& stage = rt::Runtime::current().stage();
    fitPinPad(*_root->part("display"), *_root->part("keypad"), header.y + header.height,
              stage.stageWidth(), stage.stageHeight());
    // The switches keep clear of the version line above the back button.
    rt::Rect version = _root->part("version")->getBounds(_root.get());
    // Turns design pixels into stage pixels: a stage twice the design width keeps a gap of 24.
    double gap = VERSION_GAP * stage.stageWidth() / Device::DESIGN_WIDTH;
    fitRowsBetween({_root->part("instructions").get(), _root->part("pinLock").get(),
                    _root->part("notifications").get(), _root->part("sounds").get(),
                    _root->part("reduceMotion").get()},
                   header.y + header.height, version.y - gap, stage.stageWidth());
}

// Must run while the items stand at their laid-out places. Recorded in the middle of a slide, the
// shifted x would become the place that later slides return to.
void SettingsView::rememberRestingPlaces() {
    _rowsRestX.clear();
    _keypadRestX.clear();
    for (const auto& item : _rows) _rowsRestX.push_back(item->x());
    for (const auto& item : _keypadParts) _keypadRestX.push_back(item->x());
}

void SettingsView::onViewDisplayed() {
    AppView::onViewDisplayed();
    // Comes before the first mode is entered, because showing and sliding items reads these
    // positions.
    rememberRestingPlaces();
    // Without settings there is no PIN to ask for, so the screen opens unlocked.
    Settings* s = settings();
    setSettingsState(s && s->secured() ? static_cast<ISettingsState*>(&_stateLocked)
                                       : static_cast<ISettingsState*>(&_stateUnlocked));
    dispatcher()->dispatchEvent(TrackingEvent::flurryEvent(FlurryTrackingId::SETTINGS_SCREEN));
}

void SettingsView::setSettingsState(ISettingsState* state) {
    if (!state) return;
    // Asking for the current mode changes nothing, and since this returns before cancelPinStep(),
    // a step still waiting survives it.
    if (state == _settingsState) {
        rt::log::debug(
            "WARNING: SettingsView ignored request to change to same settings state ({})",
            state->description());
        return;
    }
    // A step that waited on the old mode's digits no longer applies.
    cancelPinStep();
    ISettingsState* old = _settingsState;
    // The old mode leaves before the new one enters, and each is told of the other so that it can
    // choose the slide's direction. _settingsState changes last, so settingsState() still gives
    // the old mode during both calls. On the first call old is null, and the unlocked mode, for
    // one, then shows its rows without a slide.
    if (old) old->onExit(state);
    state->onEnter(old);
    _settingsState = state;
}

bool SettingsView::savePin(const std::string& pin) {
    Settings* s = settings();
    return s && s->setPin(pin);
}

// Without settings the answer is false, so the unlock mode treats any input as a wrong PIN.
bool SettingsView::testPin(const std::string& pin) const {
    Settings* s = settings();
    return s && s->testPin(pin);
}

void SettingsView::recordWrongPin() {
    if (Settings* s = settings()) s->recordPinFailure(rt::Runtime::current().clock().epochMs());
}

void SettingsView::setEnteredPin(const std::string& pin) {
    // Overwrites the old digits first, as assigning a new string need not clear the bytes of the
    // old one. Passing an empty string therefore wipes the PIN.
    sodium_memzero(_enteredPin.data(), _enteredPin.size());
    _enteredPin = pin;
}

void SettingsView::afterPinStep(std::int64_t ms, std::function<void()> step) {
    // Stops the earlier timer before the new step is stored; otherwise the old delay could run the
    // new step too soon.
    cancelPinStep();
    _pendingStep = std::move(step);
    auto& timers = rt::Runtime::current().timers();
    _pinStep = rt::ScopedTimer(timers, timers.setTimeout(ms, [this] { runPinStep(); }));
}

void SettingsView::runPinStep() {
    // A screen change under way takes this screen away: what was typed is left behind.
    auto* nav = controllerAs<NavigationController>(ControllerList::ROOT_NAV);
    if (nav && !nav->navEnabled()) {
        cancelPinStep();
        return;
    }
    // The step is kept although its delay is over. The MENU_CLOSED listener then calls this method
    // again, which repeats both checks.
    if (openMenuView()) {
        _stepWaitsForPanel = true;
        return;
    }
    // Taken out before the cancel, which empties _pendingStep. The step may itself change the mode
    // or queue a follow-up, and both cancel what is pending; running from a local copy, it is not
    // destroyed under its own feet.
    auto step = std::move(_pendingStep);
    cancelPinStep();
    if (step) step();
}

void SettingsView::cancelPinStep() {
    _pinStep.cancel();
    _pendingStep = nullptr;
    _stepWaitsForPanel = false;
}

void SettingsView::onBack() {
    // Leaving: nothing typed takes effect any more.
    cancelPinStep();
    auto& d = *dispatcher();
    d.dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    d.dispatchEvent(TrackingEvent::gaEvent({.category = GATrackingId::SETTINGS_SCREEN,
                                            .action = std::string("Tapped"),
                                            .label = std::string("Back")}));
    d.dispatchEvent(AppEvent(AppEvent::NAV_HOME, nullptr, this));
}

void SettingsView::onKeyboardBack() {
    // Before the screen is first displayed and after release() there is no mode, and the key does
    // nothing here.
    if (_settingsState) _settingsState->onKeyboardBack();
}

// ---- Slides

void SettingsView::showRows() {
    for (std::size_t i = 0; i < _rows.size(); ++i) {
        // A slide still running would keep moving the item and, if it was going out, hide it at
        // the end. It is killed before the item is put back in place.
        rt::Tween::killTweensOf(_rows[i]);
        // Positions are missing until the screen has been displayed once; the item then keeps its
        // current x.
        if (i < _rowsRestX.size()) _rows[i]->setX(_rowsRestX[i]);
        _rows[i]->setVisible(true);
    }
}

void SettingsView::showKeypad() {
    for (std::size_t i = 0; i < _keypadParts.size(); ++i) {
        rt::Tween::killTweensOf(_keypadParts[i]);
        if (i < _keypadRestX.size()) _keypadParts[i]->setX(_keypadRestX[i]);
        _keypadParts[i]->setVisible(true);
    }
}

void SettingsView::slideRowsIn(Side from) { slide(_rows, true, from); }
void SettingsView::slideRowsOut(Side to) { slide(_rows, false, to); }
void SettingsView::slideKeypadIn(Side from) { slide(_keypadParts, true, from); }
void SettingsView::slideKeypadOut(Side to) { slide(_keypadParts, false, to); }

void SettingsView::slide(const std::vector<rt::DisplayObjectPtr>& items, bool in, Side side) {
    // Compares addresses, not contents: callers must pass _rows or _keypadParts itself. A copy of
    // _rows would be given the keypad's positions.
    const auto& rest = &items == &_rows ? _rowsRestX : _keypadRestX;
    double width = rt::Runtime::current().stage().stageWidth();
    // With a width of 750 and a home of 20, sliding in from the right starts at 770 and ends at
    // 20; sliding out to the left ends at -730.
    double offset = side == Side::Right ? width : -width;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        double home = i < rest.size() ? rest[i] : 0;
        // Two slides on one item would fight over its x, so the newer one replaces the older.
        rt::Tween::killTweensOf(item);
        rt::TweenOptions options{.ease = rt::Ease::cubicInOut()};
        if (in) {
            item->setVisible(true);
            item->setX(home + offset);
            rt::Tween::to(item, TRANSITION_DURATION, {rt::Prop::x(home)}, options);
        } else {
            // The weak pointer keeps the tween's callback from holding the item alive after the
            // screen has let it go.
            std::weak_ptr<rt::DisplayObject> weak = item;
            options.onComplete = [weak, home] {
                if (auto i = weak.lock()) {
                    i->setVisible(false);
                    // Put back home once hidden, so the item does not stay a screen width off to
                    // the side.
                    i->setX(home);
                }
            };
            rt::Tween::to(item, TRANSITION_DURATION, {rt::Prop::x(home + offset)}, options);
        }
    }
}

// ---- Keypad and switches

void SettingsView::onKeypadPress(const PinKeypad::Press& press) {
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    // The tap sound comes first, so a key clicks even when no mode is there to act on it.
    if (!_settingsState) return;
    switch (press.key) {
        case PinKeypad::Key::Digit:
            _settingsState->onKeypadNum(press.digit);
            break;
        case PinKeypad::Key::Delete:
            _settingsState->onKeypadDelete();
            break;
        case PinKeypad::Key::Back:
            _settingsState->onKeypadBack();
            break;
    }
}

void SettingsView::setPinSwitch(bool on) {
    SwitchRow& r = switchRow(Switch::PinLock);
    // Jumps straight to the frame without turn(), so the mode's onPinSwitchOn() or
    // onPinSwitchOff() is not triggered by a mode setting its own switch.
    for (auto* t : {r.button.get(), r.text.get()}) t->setFrame(on ? t->totalFrames() : 1);
    noteSwitchChecked(Switch::PinLock, on);
}

void SettingsView::turn(Switch s, bool on, std::function<void()> then) {
    SwitchRow& r = switchRow(s);
    // Recorded at the start of the animation, so assistive tools hear the new value without
    // waiting for the last frame.
    noteSwitchChecked(s, on);
    if (on) {
        r.text->animateIn();
        // Only the button gets the callback. Giving it to the word as well would run the effect
        // twice.
        r.button->animateIn(std::move(then));
    } else {
        r.text->animateOut();
        r.button->animateOut(std::move(then));
    }
}

void SettingsView::trackSwitch(const std::string& action, bool turningOn) {
    dispatcher()->dispatchEvent(
        TrackingEvent::gaEvent({.category = GATrackingId::SETTINGS_SCREEN,
                                .action = action,
                                .label = std::string(turningOn ? "ON" : "OFF")}));
}

void SettingsView::onSwitchPressed(Switch s) {
    SwitchRow& r = switchRow(s);
    auto& d = *dispatcher();
    // The sound switch is left out here and handled in its own case: it clicks when turned on and
    // stays silent when turned off.
    if (s != Switch::Sounds) d.dispatchEvent(SoundEvent::play(SoundEvent::SETTINGS_SWITCH));
    // A press in the middle of an animation is dropped, since the frame then stands for neither
    // off nor on.
    if (r.button->animating()) return;
    // Frame 1 is off, so atStart also means "turning on". The callbacks capture it by value,
    // because the frame has moved on by the time they run.
    bool atStart = r.button->frame() == 1;
    switch (s) {
        case Switch::PinLock:
            // The mode hears of the press only after the animation, so the switch finishes moving
            // before the rows slide away.
            turn(s, atStart, [this, atStart] {
                if (!_settingsState) return;
                if (atStart)
                    _settingsState->onPinSwitchOn();
                else
                    _settingsState->onPinSwitchOff();
            });
            trackSwitch("Set Pin Lock", atStart);
            break;
        case Switch::Notifications:
            turn(s, atStart, [this, atStart] {
                Settings* settings = this->settings();
                if (!settings) return;
                // The setting is stored as a negative: turning the switch on (atStart true) stores
                // false. The sound switch does the same with setMuted().
                settings->setDisableNotifications(!atStart);
                // The choice is stored even when notifications are not registered; the alert then
                // tells the user what else has to be enabled.
                if (atStart && !notificationsRegistered())
                    rt::NativeAlerts::current()->show(
                        {NOTIFICATIONS_ALERT_ID,
                         "Notifications are disabled",
                         "Please enable notifications for Frettle in device settings",
                         "OK",
                         {}});
            });
            trackSwitch("Set Notifications", atStart);
            break;
        case Switch::Sounds:
            // Sent while the sound is still muted, so that it is heard once unmuted.
            if (atStart) d.dispatchEvent(SoundEvent::play(SoundEvent::SETTINGS_SWITCH));
            turn(s, atStart, [this, atStart] {
                if (Settings* settings = this->settings()) settings->setMuted(!atStart);
            });
            trackSwitch("Set Sound", atStart);
            break;
        case Switch::ReduceMotion:
            turn(s, atStart, [this, atStart] {
                // Stored as it stands, unlike the two switches above, because this setting is a
                // positive one.
                if (Settings* settings = this->settings()) settings->setReduceMotion(atStart);
            });
            trackSwitch("Set Reduce Motion", atStart);
            break;
    }
}

// ---- Records

void SettingsView::describeScreen() {
    _root->makeAccessible(rt::AccessibleRole::Frame,
                          _root->part<rt::TextField>("header.title")->text());
    // Relies on the enumerators running from 0 to SWITCH_COUNT - 1, the same numbering that
    // indexes _switches. A new switch needs the count raised and a wrapSwitch() call in the
    // constructor.
    for (int i = 0; i < SWITCH_COUNT; ++i) describeSwitch(static_cast<Switch>(i));
    auto& back = _backButton->makeAccessible(
        rt::AccessibleRole::PushButton, _backButton->clip()->part<rt::TextField>("label")->text());
    back.addAction("Press", [this] { onBack(); });
    _root->part("instructions")
        ->makeAccessible(rt::AccessibleRole::Label,
                         _root->part<rt::TextField>("instructions.text")->text());
    _root->part("version")->makeAccessible(rt::AccessibleRole::Label, versionText());
}

void SettingsView::describeSwitch(Switch s) {
    SwitchRow& r = switchRow(s);
    auto& record = r.row->makeAccessible(rt::AccessibleRole::ToggleButton,
                                         r.row->part<rt::TextField>("title")->text());
    record.setDescription(r.row->part<rt::TextField>("line")->text());
    // Goes through the same handler as a pointer press, so sound, tracking and the animation guard
    // apply here too.
    record.addAction("Press", [this, s] { onSwitchPressed(s); });
    noteSwitchChecked(s, r.button->frame() == r.button->totalFrames());
}

void SettingsView::noteSwitchChecked(Switch s, bool on) {
    // The record is missing until describeSwitch() makes it, so a change noted without one is
    // ignored.
    if (auto* record = switchRow(s).row->accessible()) record->setChecked(on);
}

// ---- For tests

const std::shared_ptr<TimelineTween>& SettingsView::switchTween(Switch s) const {
    return switchRow(s).button;
}
const std::shared_ptr<TimelineTween>& SettingsView::switchTextTween(Switch s) const {
    return switchRow(s).text;
}
rt::DisplayContainerPtr SettingsView::row(Switch s) const { return switchRow(s).row; }

std::string SettingsView::versionText() const {
    return _root->part<rt::TextField>("version.versionText")->text();
}

void SettingsView::release() {
    // Makes a second call harmless, which matters because the destructor and an explicit caller
    // can both get here.
    if (released()) return;
    // The waiting step, the panel listener and the PIN wait go first, as each could otherwise call
    // into parts that are taken down below.
    cancelPinStep();
    _panelClosed.disconnect();
    if (_pinWait) _pinWait->stop();
    _backClick.disconnect();
    if (_root) {
        _root->clearAccessible();
        // These two have records of their own, made in describeScreen(), and are looked up by name
        // while _root still exists.
        for (const char* name : {"instructions", "version"}) _root->part(name)->clearAccessible();
    }
    if (_backButton) _backButton->clearAccessible();
    for (auto& r : _switches) {
        if (r.row) r.row->clearAccessible();
        r.press.disconnect();
        // Both timelines are stopped before they are detached and dropped, since a callback handed
        // to turn() holds a pointer to this view.
        if (r.button) r.button->stop();
        if (r.text) r.text->stop();
        if (r.button) r.button->removeFromParent();
        if (r.text) r.text->removeFromParent();
        r.button.reset();
        r.text.reset();
        r.row.reset();
    }
    // Slides are killed while the lists still hold their items; once the lists are cleared,
    // nothing here could find them.
    for (const auto& item : _rows) rt::Tween::killTweensOf(item);
    for (const auto& item : _keypadParts) rt::Tween::killTweensOf(item);
    if (_keypad) _keypad->release();
    _settingsState = nullptr;
    // Wipes the typed PIN from memory rather than leaving it to the string's destructor.
    setEnteredPin("");
    destroyControl(_backButton);
    _backButton.reset();
    _rows.clear();
    _keypadParts.clear();
    _pinWait.reset();
    _display.reset();
    _keypad.reset();
    _root.reset();
    // The base is released last, after the parts built on its view are gone.
    AppView::release();
}

}  // namespace frettle
