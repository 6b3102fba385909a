#include "src/view/addworry/TextEntry.h"

#include <algorithm>

#include "runtime/Runtime.h"
#include "runtime/a11y/KeyboardFocus.h"
#include "runtime/event/InputEvents.h"
#include "runtime/textinput/NativeTextField.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/textinput/TextInputTypes.h"
#include "runtime/util/Log.h"
#include "src/device/Device.h"
#include "src/event/AppEvent.h"
#include "src/layout/Constraint.h"
#include "src/view/addworry/WorryTextRules.h"

namespace frettle {

namespace {
rt::TextInputService& textEntryInput() { return rt::Runtime::current().textInput(); }
}  // namespace

TextEntry::TextEntry(DispatcherPtr dispatcher, std::string prompt, rt::DisplayContainerPtr footer,
                     std::shared_ptr<Button> okButton, Hooks hooks)
    : _dispatcher(std::move(dispatcher)), _prompt(std::move(prompt)), _footer(std::move(footer)),
      _okButton(std::move(okButton)), _hooks(std::move(hooks)) {
    auto on = [this](const std::string& type, std::function<void()> handler) {
        _appListeners.push_back(
            _dispatcher->connect(type, [handler = std::move(handler)](rt::Event&) { handler(); }));
    };
    on(AppEvent::MENU_OPENING, [this] {
        _menuOpen = true;
        stopFocusTimer();
        setEditing(false);
    });
    on(AppEvent::MENU_CLOSED, [this] {
        _menuOpen = false;
        if (_active && !_appLocked) setEditing(true);
    });
    on(AppEvent::APP_LOCKED, [this] {
        _appLocked = true;
        stopFocusTimer();
        setEditing(false);
    });
    on(AppEvent::APP_UNLOCKED, [this] {
        _appLocked = false;
        if (_active && !_menuOpen) setEditing(true);
    });
    auto& stage = rt::Runtime::current().stage();
    _appListeners.push_back(
        stage.connect(rt::StageEvents::DEACTIVATE, [this](rt::Event&) { _appDeactivated = true; }));
    _appListeners.push_back(
        stage.connect(rt::StageEvents::ACTIVATE, [this](rt::Event&) { _appDeactivated = false; }));
}

TextEntry::~TextEntry() { release(); }

void TextEntry::attach(NativeTextPtr field) {
    _fieldListeners.clear();
    if (_field) _field->clearAccessible();
    _field = std::move(field);
    _firstChange = true;
    if (!_field) return;
    // Named by what the empty field asks; focusing it is what a tap on it does.
    auto& record = _field->makeAccessible(rt::AccessibleRole::TextEntry, _prompt);
    record.addAction(FOCUS_ACTION, [this] { focusField(); });
    record.setText(rt::AccessibleText{
        .read = [this] { return _field ? _field->text() : std::string(); },
        .caret = [this] { return _field ? _field->selectionActiveIndex() : 0; },
        .edit = [this](std::size_t start, std::size_t end,
                       const std::string& text) { return editAsTyped(start, end, text); }});
    validate();
    _fieldListeners.push_back(
        _field->connect(rt::TextInputEvents::CHANGE, [this](rt::Event&) { onTextChange(); }));
    _fieldListeners.push_back(
        _field->connect(rt::TextInputEvents::FOCUS_OUT, [this](rt::Event&) { onFocusOut(); }));
    _fieldListeners.push_back(
        _field->connect(rt::TextInputEvents::SOFT_KEYBOARD_DEACTIVATE,
                        [this](rt::Event& e) { onSoftKeyboardDeactivate(e); }));
}

bool TextEntry::valid() const { return _field && WorryTextRules::isValid(_field->text(), _prompt); }

std::string TextEntry::trimmedText() const {
    return _field ? WorryTextRules::trimmed(_field->text()) : std::string();
}

void TextEntry::validate() {
    if (!_okButton) return;
    _okButton->setEnabled(valid());
    _okButton->setMouseEnabled(true);
}

void TextEntry::onTextChange() {
    if (_firstChange) {
        _firstChange = false;
        if (_hooks.firstChange) _hooks.firstChange();
    }
    validate();
}

void TextEntry::setActive(bool active) {
    _active = active;
    if (!active) {
        _frames.disconnect();
        return;
    }
    if (!_frames.connected())
        _frames = rt::Runtime::current().stage().connect(rt::StageEvents::ENTER_FRAME,
                                                         [this](rt::Event&) { onEnterFrame(); });
    // A menu or the lock screen that came up during the entrance keeps the field still.
    setEditing(!_menuOpen && !_appLocked);
}

void TextEntry::setEditing(bool on) {
    _editing = on;
    if (!_field) return;
    if (on) {
        _field->unfreeze();
        _field->assignFocus();
    } else {
        _field->freeze();
        textEntryInput().clearFocus();
    }
}

void TextEntry::focusField() {
    if (!_field || !_active || _menuOpen || _appLocked) return;
    setEditing(true);
}

bool TextEntry::editAsTyped(std::size_t start, std::size_t end, const std::string& text) {
    focusField();
    if (!_field || !_editing || !_field->nativeField()->focused()) return false;
    // Typing replaces the selection, and Backspace deletes it: the same rules and "change".
    rt::NativeTextField& native = *_field->nativeField();
    native.selectRange(start, end);
    if (!text.empty())
        native.handleTextInput(text);
    else if (native.selectionAnchorIndex() != native.selectionActiveIndex())
        native.handleKeyDown(rt::Keys::BACKSPACE, rt::KeyMod::None);
    return true;
}

void TextEntry::onFocusOut() {
    if (_focusTimer.pending()) return;
    auto& timers = rt::Runtime::current().timers();
    _focusTimer =
        rt::ScopedTimer(timers, timers.setTimeout(FOCUS_DELAY_MS, [this] { onFocusTimer(); }));
}

void TextEntry::onFocusTimer() {
    stopFocusTimer();
    // The focus comes back only to a live field: not under the menu, the lock screen, or once the
    // page is leaving (a hidden field would still raise the keyboard).
    if (_menuOpen || !_editing || !_active || !_field) return;
    // A keyboard user who tabbed on to a button meant to leave the field.
    auto& keyboard = rt::Runtime::current().keyboardFocus();
    if (keyboard.keyboardMode() && keyboard.focused() != _field.get()) return;
    _field->assignFocus();
}

void TextEntry::onSoftKeyboardDeactivate(rt::Event& event) {
    const auto& keyboard = event.as<rt::SoftKeyboardEvent>();
    if (keyboard.trigger != rt::SoftKeyboardTrigger::User || _appDeactivated || !_active) return;
    // On iOS the keyboard's own hide key only hides it; on Android it is the way back.
    if (Device::currentDevice().isIOS()) return;
    // A selection handle drag can drop the keyboard for a moment.
    if (_selectionActive > 0) return;
    rt::log::debug("the keyboard was put away, going back");
    if (_hooks.leave) _hooks.leave();
}

void TextEntry::onEnterFrame() {
    // Android reports the keyboard's height through the same text input service as every other
    // platform here, so one rectangle serves both.
    double k = textEntryInput().softKeyboardRect().y;
    if (k == 0) return;
    if (_footer) _footer->setY(k - _footer->height());
    if (k == _lastKeyboardY) {
        if (_softKeyboardStableCount > 0) --_softKeyboardStableCount;
        if (_softKeyboardStableCount == 0 && !_textViewportValid) fitTextViewport();
    } else {
        _softKeyboardStableCount = SOFT_KEYBOARD_WAIT_FRAMES;
        _textViewportValid = false;
    }
    _lastKeyboardY = k;

    if (_field && _field->selectionActiveIndex() > _field->selectionAnchorIndex())
        _selectionActive = SELECTION_FRAMES;
    else if (_selectionActive > 0)
        --_selectionActive;
}

// Stretches the text area down to the footer.
void TextEntry::fitTextViewport() {
    if (!_field || !_footer) return;
    const auto& native = _field->nativeField();
    rt::Rect viewPort = native->viewPort();
    double top = std::round(_hooks.textTop ? _hooks.textTop() : viewPort.y);
    double height =
        std::max(0.0, std::round(Constraint::read(*_footer, LayoutAttribute::TOP) - top));
    if (viewPort.y != top || viewPort.height != height) {
        viewPort.y = top;
        viewPort.height = height;
        native->setViewPort(viewPort);
    }
    _textViewportValid = true;
}

void TextEntry::release() {
    stopFocusTimer();
    _frames.disconnect();
    _fieldListeners.clear();
    _appListeners.clear();
    _active = false;
    if (_field) _field->clearAccessible();
    _field.reset();
    _okButton.reset();
    _footer.reset();
}

}  // namespace frettle
