/*
 * Runs the screen on which the user types an action for a worry. The constructor checks its data,
 * wires the footer buttons and locks the UI; onViewDisplayed then lays a native text field over
 * the placeholder and unlocks it. Back and OK both end in close, which asks navigation to close
 * the view, but OK first passes through submit, which writes the text into the shared action and
 * sends ADD_ACTION. _closing stops either path from running twice, and release gives back the lock
 * if the view still holds it.
 */
#include "src/view/addaction/AddActionView.h"

#include <cmath>
#include <stdexcept>

#include "runtime/Runtime.h"
#include "runtime/event/InputEvents.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/textinput/TextInputTypes.h"
#include "runtime/util/Log.h"
#include "src/core/Assets.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/event/SoundEvent.h"
#include "src/layout/Constraint.h"
#include "src/toolkit/util/TextFitUtil.h"
#include "src/view/CountBadge.h"

namespace frettle {

namespace A = LayoutAttribute;

namespace {

// Missing data and data without a worry end the same way, in an exception, so the constructor can
// use the result without a null check.
WorryPtr requireActionWorry(const std::shared_ptr<const EventData>& data) {
    WorryPtr worry = data ? data->getOr<WorryPtr>("worry", nullptr) : nullptr;
    if (!worry) throw std::invalid_argument("AddActionView expects a Worry object in view data");
    return worry;
}

std::shared_ptr<WorryAction> requireAction(const std::shared_ptr<const EventData>& data) {
    auto action = data ? data->getOr<std::shared_ptr<WorryAction>>("action", nullptr) : nullptr;
    if (!action)
        throw std::invalid_argument("AddActionView expects a WorryAction object in view data");
    return action;
}

}  // namespace

AddActionView::AddActionView(DispatcherPtr dispatcher, std::shared_ptr<const EventData> data)
    : AppView(std::move(dispatcher), assets().create(ASSET)) {
    // Before anything is taken that would have to be given back.
    WorryPtr worry = requireActionWorry(data);
    auto action = requireAction(data);

    _asset = std::static_pointer_cast<rt::DisplayContainer>(view());
    _header = _asset->part<rt::DisplayContainer>("header");
    _worryPanel = _asset->part<rt::DisplayContainer>("worry");
    _actionPanel = _asset->part<rt::DisplayContainer>("action");
    _footer = _asset->part<rt::DisplayContainer>("footer");
    _worryText = _worryPanel->part<rt::TextField>("text");
    _badge = _worryPanel->part<rt::DisplayContainer>("count");
    _placeholder = _actionPanel->part<rt::TextField>("placeholderText");
    _placeholder->setMouseEnabled(false);

    _backButton = wrap("backButton", &AddActionView::onBack);
    _okButton = wrap("okButton", &AddActionView::onOk);
    _okButton->setEnabled(false);
    // A disabled OK still takes the press (and does nothing with it).
    _okButton->setMouseEnabled(true);

    // The hooks capture this, so the entry must not call them once the view is gone; release()
    // shuts the entry down before it drops the panels they read. textTop reads the worry panel's
    // bottom at each call, so it follows the layout.
    _entry = std::make_unique<TextEntry>(
        AppView::dispatcher(), PROMPT, _footer, _okButton,
        TextEntry::Hooks{.textTop = [this] { return Constraint::read(*_worryPanel, A::BOTTOM); },
                         // Once the user has started, the prompt stays away.
                         .firstChange = [this] { _placeholder->setVisible(false); },
                         .leave = [this] { onBack(); }});

    // Read from the artwork's text box before setWorry changes the text, and used there as the
    // width the worry's line must fit.
    _maxWorryTextWidth = _worryText->boxWidth();
    _badge->part<rt::TextField>("text")->setAutoSize(rt::AutoSize::Center);
    addConstraints();
    // Holds the UI until onViewDisplayed has made the text field, so Back and OK are ignored
    // before then.
    lockUI(true);
    _worry = std::move(worry);
    _action = std::move(action);
    setWorry();
    setAction();
    makeRecords();
}

AddActionView::~AddActionView() {
    if (!released()) AddActionView::release();
}

// Buttons act on pointer down, not on release. The connections are kept in _presses, and release()
// clears them before it destroys the buttons.
std::shared_ptr<Button> AddActionView::wrap(const std::string& name,
                                            void (AddActionView::*onPress)()) {
    auto button = Button::create(_footer->part<rt::Clip>(name));
    _presses.push_back(button->connect(rt::PointerEvents::DOWN,
                                       [this, onPress](rt::Event&) { (this->*onPress)(); }));
    return button;
}

// The worry panel hangs from the header and the action panel from the worry panel, so a change in
// height above moves what is below. The footer is tied to the screen's bottom instead.
void AddActionView::addConstraints() {
    auto screen = rt::Runtime::current().stagePtr();
    addConstraint({_header, A::WIDTH, screen, A::WIDTH});
    addConstraint({_worryPanel, A::WIDTH, screen, A::WIDTH});
    addConstraint({_actionPanel, A::WIDTH, screen, A::WIDTH});
    addConstraint({_footer, A::WIDTH, screen, A::WIDTH});
    addConstraint({_worryPanel, A::TOP, _header, A::BOTTOM});
    addConstraint({_actionPanel, A::TOP, _worryPanel, A::BOTTOM});
    addConstraint({_footer, A::BOTTOM, screen, A::BOTTOM});
    // The page behind it all reaches the screen's edges.
    addConstraint({_asset->part("bg"), A::WIDTH, screen, A::WIDTH, LayoutOp::MULT, 1,
                   LayoutAppScaleMode::NONE, false});
    addConstraint({_asset->part("bg"), A::HEIGHT, screen, A::HEIGHT, LayoutOp::MULT, 1,
                   LayoutAppScaleMode::NONE, false});
}

// Cuts the worry to one line by both character count and width. The badge is fitted after its
// count is set, since the number of digits changes.
void AddActionView::setWorry() {
    _worryText->setText(TextFitUtil::fitOneLine(
        _worry->text(), _worryText->format(), _maxWorryTextWidth, MAX_WORRY_CHARS, MAX_FIT_PASSES));
    // Unlike the review's page, the badge shows a count of 0 too.
    _badge->part<rt::TextField>("text")->setText(std::to_string(_worry->worryCount()));
    CountBadge::fit(*_badge);
}

// An action that already has text shows that text in place of the prompt.
void AddActionView::setAction() {
    _placeholder->setText(_action->text().empty() ? PROMPT : _action->text());
}

// Remembers whether this view holds the lock, so repeated calls have no effect. After
// onViewDisplayed has unlocked, the unlock in release() does nothing and cannot enable a UI that
// something else has since disabled.
void AddActionView::lockUI(bool locked) {
    if (locked == _holdsUILock) return;
    _holdsUILock = locked;
    setUIEnabled(!locked);
}

// A repeated call, or one after closing has begun, must not make a second field. The order
// matters: the field is attached before the entry becomes active, and the UI is unlocked last,
// when there is something to type into.
void AddActionView::onViewDisplayed() {
    AppView::onViewDisplayed();
    if (_nativeText || _closing) {
        rt::log::debug("AddActionView displayed again; ignored");
        return;
    }
    createNativeText();
    _entry->setActive(true);
    lockUI(false);
}

// Lays the native field exactly over the placeholder, turning panel units into the asset's and
// rounding to whole units. With the panel at y 300 and scale 0.5, a placeholder at y 40 gives 300
// + 20 = 320. The font size is scaled the same way, so typed text matches the prompt.
void AddActionView::createNativeText() {
    double s = _actionPanel->scaleX();
    auto field = NativeText::create(TEXT_LINES);
    field->setX(std::round(_actionPanel->x() + _placeholder->x() * s));
    field->setY(std::round(_actionPanel->y() + _placeholder->y() * s));
    field->setWidth(std::round(_placeholder->width() * s));
    field->setFontFamily(Device::currentDevice().isIOS() ? "HelveticaNeue-Thin"
                                                         : "sans-serif-thin");
    field->setFontSize(std::round(_placeholder->format().fontSize * s));
    field->setColor(TEXT_COLOR);
    _nativeText = field;
    _entry->attach(field);
    field->setAutoCapitalize(rt::AutoCapitalize::Sentence);
    field->setAutoCorrect(true);
    _fieldKeys =
        field->connect(rt::TextInputEvents::KEY_DOWN, [this](rt::Event& e) { onFieldKeyDown(e); });
    _asset->addChild(field);
}

void AddActionView::onFieldKeyDown(rt::Event& event) {
    if (event.as<rt::KeyEvent>().keyCode != rt::Keys::BACK) return;
    // The field's own back key is this screen's Back, and goes no further.
    event.preventDefault();
    event.stopImmediatePropagation();
    onBack();
}

// Gives the screen, the worry and both buttons their accessibility records. The frame takes its
// name from the header's title, so the header itself is hidden to keep the title from being read
// twice.
void AddActionView::makeRecords() {
    _asset->makeAccessible(
        rt::AccessibleRole::Frame,
        _header->part<rt::DisplayContainer>("title")->part<rt::TextField>("label")->text());
    _header->setAccessibilityHidden(true);
    _worryPanel->makeAccessible(rt::AccessibleRole::Label, _worry ? _worry->text() : "");
    // The records go in release; a copy of an action kept elsewhere finds the token gone.
    std::weak_ptr<int> alive = _recordsAlive;
    // Wraps a handler so that it runs while the token lives. The view is a plain pointer here, so
    // the token must be tested before the pointer is used.
    auto press = [alive](AddActionView* view, void (AddActionView::*handler)()) {
        return [alive, view, handler] {
            if (alive.lock()) (view->*handler)();
        };
    };
    _backButton->makeAccessible(rt::AccessibleRole::PushButton, BACK_NAME)
        .addAction(PRESS_ACTION, press(this, &AddActionView::onBack));
    _okButton->makeAccessible(rt::AccessibleRole::PushButton, OK_NAME)
        .addAction(PRESS_ACTION, press(this, &AddActionView::onOk));
}

// The keyboard's back key takes the same path as the Back button, with the same checks on the lock
// and on closing.
void AddActionView::onKeyboardBack() { onBack(); }

// Leaves without touching the action, so the caller's object keeps the text it came with. The
// field is hidden and the focus cleared before the close event goes out.
void AddActionView::onBack() {
    if (!uiEnabled()) {
        rt::log::debug("AddActionView ignored onBack, uiEnabled false");
        return;
    }
    if (_closing) return;
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    if (_nativeText) _nativeText->setVisible(false);
    // The keyboard goes with the field.
    rt::Runtime::current().textInput().clearFocus();
    _entry->setActive(false);
    close("back");
    if (_entry) _entry->stopFocusTimer();
}

void AddActionView::onOk() {
    if (!uiEnabled()) {
        rt::log::debug("AddActionView ignored onOkButtonClick, uiEnabled false");
        return;
    }
    // The enabled check is needed because a disabled OK still receives presses.
    if (!_okButton->enabled() || _closing) return;
    dispatcher()->dispatchEvent(SoundEvent::play(SoundEvent::BUTTON_TAP));
    _entry->stopFocusTimer();
    submit();
}

// Sends the action if there is a field and its text is valid; otherwise it logs and leaves the
// screen open.
void AddActionView::submit() {
    if (!_nativeText) {
        rt::log::debug("ignoring submit, nativeText is null");
        return;
    }
    if (!_entry->valid()) {
        rt::log::debug("aborting submit - invalid worryText");
        return;
    }
    rt::Runtime::current().textInput().clearFocus();
    _entry->setEditing(false);
    _nativeText->setVisible(false);
    // The page keeps showing what was typed, as typed, while it closes.
    _placeholder->setText(_nativeText->text());
    _placeholder->setColor(TEXT_COLOR);
    _placeholder->setVisible(true);

    // The trimmed text goes into the action while the placeholder keeps the typed form: "  call
    // the bank " is shown with its spaces and saved as "call the bank". The action is shared with
    // the caller, so this changes the caller's object too.
    std::string text = _entry->trimmedText();
    _nativeText->setText(text);
    _action->setText(text);
    _action->timeStamp();
    _entry->setActive(false);

    // A listener to ADD_ACTION may release this view or drop the last outside reference to it. The
    // local pointer keeps the object alive through the dispatch, so released() can still be asked,
    // and a view already released sends no close event.
    auto keep = shared_from_this();
    dispatcher()->dispatchEvent(
        AppEvent(AppEvent::ADD_ACTION, EventData{{"worry", _worry}, {"action", _action}}, this));
    if (released()) return;
    close("OK");
}

// _closing is set before the dispatch, so a Back or OK that arrives while listeners run finds it
// set. It is not cleared again: a view closes once. The event carries a bare IAppView pointer,
// which gives the receiver no ownership.
void AddActionView::close(const std::string& label) {
    _closing = true;
    dispatcher()->dispatchEvent(
        AppEvent(AppEvent::NAV_CLOSE_VIEW,
                 EventData{{"view", static_cast<IAppView*>(this)}, {"label", label}}, this));
}

// The token goes first, so that no accessibility action can reach a view being taken apart. The
// entry is released before the buttons, footer and field it was given.
void AddActionView::release() {
    if (released()) return;
    _recordsAlive.reset();
    if (_asset) _asset->clearAccessible();
    if (_worryPanel) _worryPanel->clearAccessible();
    for (const auto& button : {_backButton, _okButton})
        if (button) button->clearAccessible();
    if (_entry) _entry->release();
    _fieldKeys.disconnect();
    _presses.clear();
    destroyControls({_backButton, _okButton});
    _backButton.reset();
    _okButton.reset();
    if (_nativeText) {
        _nativeText->release();
        _nativeText->removeFromParent();
        _nativeText.reset();
    }
    // Matters when the view is released before it was displayed: the constructor's lock is still
    // held then and would otherwise leave the UI disabled.
    lockUI(false);
    _worry.reset();
    _action.reset();
    _header.reset();
    _worryPanel.reset();
    _actionPanel.reset();
    _footer.reset();
    _badge.reset();
    _worryText.reset();
    _placeholder.reset();
    _asset.reset();
    AppView::release();
}

}  // namespace frettle
