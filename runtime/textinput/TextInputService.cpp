/*
 * Routes a host's keys, typed text, compositions and presses to native text fields and keeps the
 * platform's text input session in step with the focus. setFocus() is the hub: it tells the old
 * and new field, then starts or stops the session and hands over typing held while no field was
 * there. Keys and text follow the focus, while pointer moves and releases follow the field that
 * took the press. Fields are held weakly, so a pointer is locked before use. Listeners can call
 * back in the middle of a step, which is why state is set before they run and checked again
 * afterwards.
 */
#include "runtime/textinput/TextInputService.h"

#include <algorithm>
#include <cmath>

#include "runtime/display/Stage.h"
#include "runtime/event/InputEvents.h"
#include "runtime/textinput/NativeTextField.h"
#include "runtime/textinput/ScriptedTextPlatform.h"
#include "runtime/time/Clock.h"
#include "runtime/util/Log.h"

namespace rt {

TextInputService::TextInputService(Stage& stage, Timers& timers, const Clock& clock)
    : _stage(stage), _timers(timers), _clock(clock),
      _ownPlatform(std::make_unique<ScriptedTextPlatform>(*this)), _platform(_ownPlatform.get()) {}

TextInputService::~TextInputService() {
    // Fields may outlive the runtime in app code: they leave the screen now, quietly, so no timer
    // or callback of theirs runs later.
    _quiet = true;
    // The timer's callback captures this object, so it must not outlive it.
    _timers.cancel(_typeAheadTimer);
    // From here on, a stopInput() reached while fields are disposed goes to the own platform, not
    // the host's.
    _platform = _ownPlatform.get();
    _keyboardOwner.reset();
    for (auto& field : fields()) field->dispose();
}

void TextInputService::setPlatform(ITextInputPlatform* platform) {
    ITextInputPlatform* next = platform ? platform : _ownPlatform.get();
    if (next == _platform) return;
    // Hosts change platforms as they start and end; fields hear nothing of the keyboards'
    // coming and going meanwhile.
    _quiet = true;
    bool started = _inputStarted;
    // The old platform is stopped before the pointer moves on. _inputStarted stays true, so the
    // session continues on the new platform with the same hints.
    if (started) _platform->stopTextInput();
    _platform = next;
    _keyboardUp = false;
    _keyboardRect = {};
    if (started) {
        _platform->startTextInput(_startedHints);
        if (auto f = focusedField()) _platform->setTextInputRect(f->caretStageRect());
    }
    _quiet = false;
}

// Locks the fields in the order they were attached. The returned list keeps them alive and is a
// copy, so callers can loop over it while a field attaches or detaches.
std::vector<std::shared_ptr<NativeTextField>> TextInputService::fields() const {
    std::vector<std::shared_ptr<NativeTextField>> out;
    out.reserve(_fields.size());
    for (const auto& w : _fields)
        if (auto f = w.lock()) out.push_back(std::move(f));
    return out;
}

// A field already in the list keeps its place in the drawing order; attaching it again does not
// raise it.
void TextInputService::attach(const std::shared_ptr<NativeTextField>& field) {
    std::erase_if(_fields, [](const std::weak_ptr<NativeTextField>& w) { return w.expired(); });
    for (const auto& w : _fields)
        if (w.lock() == field) return;
    _fields.push_back(field);
}

// An expired pointer is treated like the field itself. This also covers a call from a field's
// destructor, where lock() already gives null.
void TextInputService::detach(NativeTextField* field) {
    std::erase_if(_fields, [field](const std::weak_ptr<NativeTextField>& w) {
        auto f = w.lock();
        return !f || f.get() == field;
    });
    auto owner = _keyboardOwner.lock();
    if (!owner || owner.get() == field) _keyboardOwner.reset();
    auto pointer = _pointerField.lock();
    if (!pointer || pointer.get() == field) _pointerField.reset();
    auto focused = _focused.lock();
    // The focus is dropped here without a focusChanged(false) call to the field.
    if (!focused || focused.get() == field) {
        _focused.reset();
        _consumedKeys.clear();
        stopInput();
    }
}

void TextInputService::setFocus(const std::shared_ptr<NativeTextField>& field) {
    auto old = _focused.lock();
    if (old == field) return;
    if (field && (field->disposed() || !field->attached())) {
        log::debug("text input: focus refused for a field that is not on the screen");
        return;
    }
    // Set before the listeners run, so that they see the new focus and a nested setFocus() can be
    // noticed below.
    _focused = field;
    _consumedKeys.clear();
    if (old) old->focusChanged(false);
    // A focus listener may have moved the focus on; that move has done the rest.
    if (_focused.lock() != field) return;
    if (field) field->focusChanged(true);
    if (_focused.lock() != field) return;
    // Only an editable field starts input and receives held typing. Otherwise the session stops,
    // unless typing is being held and still needs it.
    if (field && field->editable()) {
        startInputFor(field.get());
        if (_holding) handOverTypeAhead(field);
    } else if (!_holding) {
        stopInput();
    }
}

// Calling this again while holding empties what was kept and restarts the timeout.
void TextInputService::holdTypingForNextField(const TextInputHints& hints) {
    if (_platform->hasSoftKeyboard() || focusedField()) return;
    _holding = true;
    _typeAhead.clear();
    // The session must run before a field exists, or the platform may deliver no text.
    // startInputFor() restarts it later only if the field's hints differ.
    if (!_inputStarted) {
        _inputStarted = true;
        _startedHints = hints;
        _platform->startTextInput(hints);
    }
    _timers.cancel(_typeAheadTimer);
    _typeAheadTimer = _timers.setTimeout(TYPE_AHEAD_MS, [this] {
        _typeAheadTimer = 0;
        if (!_typeAhead.empty())
            log::debug("text input: no field came for {} typed pieces; dropped", _typeAhead.size());
        cancelTypeAhead();
    });
}

void TextInputService::cancelTypeAhead() {
    _timers.cancel(_typeAheadTimer);
    _typeAheadTimer = 0;
    if (!_holding) return;
    _holding = false;
    _typeAhead.clear();
    if (!focusedField()) stopInput();
}

void TextInputService::handOverTypeAhead(const std::shared_ptr<NativeTextField>& field) {
    // The queue is taken out and the holding state ended before delivery, so a listener that
    // starts holding again does not disturb the list being walked.
    std::vector<Typed> typed = std::move(_typeAhead);
    _typeAhead.clear();
    _holding = false;
    _timers.cancel(_typeAheadTimer);
    _typeAheadTimer = 0;
    for (const Typed& t : typed) {
        // A listener may move the focus away; the rest is then the new field's no more.
        if (focusedField() != field || !field->attached()) return;
        if (!t.text.empty()) {
            field->handleTextInput(t.text);
        } else {
            // Only the press was queued, so the release is delivered right behind it.
            field->handleKeyDown(t.keyCode, t.mods);
            field->handleKeyUp(t.keyCode, t.mods);
        }
    }
}

void TextInputService::focusedFieldChanged(NativeTextField* field) {
    auto focused = _focused.lock();
    if (!focused || focused.get() != field) return;
    if (field->editable())
        startInputFor(field);
    else
        stopInput();
}

void TextInputService::startInputFor(NativeTextField* field) {
    TextInputHints hints = field->hints();
    if (!_inputStarted || hints != _startedHints) {
        _inputStarted = true;
        _startedHints = hints;
        // The owner is set before the start because the platform may report its keyboard during
        // that call. It is set again below for when no start was needed or such a report cleared
        // it.
        _keyboardOwner = field->shared_from_this();
        _platform->startTextInput(hints);
    }
    _keyboardOwner = field->shared_from_this();
    Rect caret = field->caretStageRect();
    // A caret from y 90 to 110 in a view port ending at 100 is reported as 90 to 100. One wholly
    // outside is reported uncut.
    Rect shown = caret.intersected(field->viewPort());
    _platform->setTextInputRect(shown.isEmpty() ? caret : shown);
}

void TextInputService::stopInput() {
    if (!_inputStarted) return;
    // Cleared before the call, so a nested stop does nothing. The keyboard owner stays, so that a
    // later deactivation report still reaches it.
    _inputStarted = false;
    _platform->stopTextInput();
}

Rect TextInputService::softKeyboardRect() const {
    if (!_platform->hasSoftKeyboard())
        return {0, double(_stage.stageHeight()), double(_stage.stageWidth()), 0};
    return _keyboardRect;
}

void TextInputService::dispatchKeyboardEvent(const std::string& type, SoftKeyboardTrigger trigger) {
    if (_quiet) return;
    // The owner comes before the focus, which may have moved on by the time the keyboard reports.
    auto owner = _keyboardOwner.lock();
    if (!owner) owner = _focused.lock();
    if (owner) owner->dispatchSoftKeyboard(type, trigger);
}

void TextInputService::softKeyboardActivating(const Rect&) {
    _keyboardUp = true;
    // It rises from the bottom edge.
    _keyboardRect = {0, double(_stage.stageHeight()), double(_stage.stageWidth()), 0};
    dispatchKeyboardEvent(TextInputEvents::SOFT_KEYBOARD_ACTIVATING, SoftKeyboardTrigger::Content);
}

void TextInputService::softKeyboardMoved(const Rect& rect) {
    if (!rect.isFinite()) {
        log::debug("text input: keyboard rectangle is not finite; ignored");
        return;
    }
    _keyboardRect = rect;
}

void TextInputService::softKeyboardActivated(const Rect& rect) {
    _keyboardUp = true;
    // A rectangle that is not finite leaves the last one in place, but the event still goes out.
    if (rect.isFinite()) _keyboardRect = rect;
    dispatchKeyboardEvent(TextInputEvents::SOFT_KEYBOARD_ACTIVATE, SoftKeyboardTrigger::Content);
}

void TextInputService::softKeyboardDeactivated(SoftKeyboardTrigger trigger) {
    _keyboardUp = false;
    _keyboardRect = {};
    dispatchKeyboardEvent(TextInputEvents::SOFT_KEYBOARD_DEACTIVATE, trigger);
    _keyboardOwner.reset();
    if (trigger == SoftKeyboardTrigger::User && !_quiet) {
        // The platform has stopped giving text already.
        _inputStarted = false;
        clearFocus();
    }
}

bool TextInputService::keyDown(int keyCode, KeyMod mods) {
    auto field = focusedField();
    // Of the keys, only these two are held; others are left to the stage. Marking them consumed
    // makes keyUp() claim their release too.
    if (!field && _holding && (keyCode == Keys::BACKSPACE || keyCode == Keys::ENTER)) {
        _typeAhead.push_back({{}, keyCode, mods});
        _consumedKeys.insert(keyCode);
        return true;
    }
    if (!field || !field->attached()) return false;
    bool consumed = field->handleKeyDown(keyCode, mods);
    if (consumed) _consumedKeys.insert(keyCode);
    return consumed;
}

bool TextInputService::keyUp(int keyCode, KeyMod mods) {
    // The answer follows the press, so the stage sees both halves of a key stroke or neither,
    // unless the focus changed between them.
    bool consumed = _consumedKeys.erase(keyCode) > 0;
    if (auto field = focusedField(); field && field->attached()) field->handleKeyUp(keyCode, mods);
    return consumed;
}

bool TextInputService::textInput(const std::string& utf8) {
    auto field = focusedField();
    if (!field && _holding) {
        // Empty text is taken but not queued, since an empty string marks a key in the queue.
        if (!utf8.empty()) _typeAhead.push_back({utf8});
        return true;
    }
    if (!field || !field->attached()) {
        log::debug("text input: typed text with no field in focus is dropped");
        return false;
    }
    field->handleTextInput(utf8);
    return true;
}

bool TextInputService::composition(const std::string& utf8, int cursor) {
    auto field = focusedField();
    if (!field || !field->attached()) return false;
    field->handleComposition(utf8, cursor);
    return true;
}

std::shared_ptr<NativeTextField> TextInputService::fieldAt(Point p) const {
    auto all = fields();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->shown() && (*it)->viewPort().contains(p.x, p.y)) return *it;
    return nullptr;
}

bool TextInputService::pointerDown(Point stagePoint, PointerKind kind, KeyMod mods) {
    auto field = fieldAt(stagePoint);
    if (!field) return false;
    std::int64_t now = _clock.monotonicMs();
    // Time and distance are measured from the previous press, not the first. Presses on one spot
    // at 0, 300, 600 and 900 ms count 1, 2, 3 and 1 again.
    bool again = _lastClickField.lock() == field && _lastClickMs >= 0 &&
                 now - _lastClickMs <= MULTI_CLICK_MS &&
                 std::hypot(stagePoint.x - _lastClickAt.x, stagePoint.y - _lastClickAt.y) <=
                     MULTI_CLICK_DISTANCE;
    _clickCount = again ? _clickCount % 3 + 1 : 1;
    _lastClickField = field;
    _lastClickMs = now;
    _lastClickAt = stagePoint;
    // Set before the focus moves, so that a field detached by a focus listener is also released as
    // the pointer's target.
    _pointerField = field;
    setFocus(field);
    if (!field->attached()) return true;
    field->handlePointerDown(stagePoint, kind, mods, _clickCount);
    return true;
}

bool TextInputService::pointerMove(Point stagePoint) {
    auto field = _pointerField.lock();
    if (!field) return false;
    field->handlePointerMove(stagePoint);
    return true;
}

bool TextInputService::pointerUp(Point stagePoint) {
    auto field = _pointerField.lock();
    if (!field) return false;
    // Released first, so pointerCaptured() is already false while the field handles the release.
    _pointerField.reset();
    field->handlePointerUp(stagePoint);
    return true;
}

bool TextInputService::wheel(Point stagePoint, double dx, double dy) {
    auto field = fieldAt(stagePoint);
    if (!field) return false;
    field->handleWheel(dx, dy);
    return true;
}

void TextInputService::damage(const Rect& stageRect) {
    if (stageRect.isEmpty() || !stageRect.isFinite()) return;
    // Stage units become pixels: at scale 2, x 10 and width 20 give x 19 and width 42, which is 20
    // to 60 with a pixel on each side. An unusable scale counts as 1.
    double s = _stage.contentScale();
    if (!(std::isfinite(s) && s > 0)) s = 1;
    // A pixel more on each side for antialiased edges.
    _stage.addDamage({stageRect.x * s - 1, stageRect.y * s - 1, stageRect.width * s + 2,
                      stageRect.height * s + 2});
}

void TextInputService::paintOverlay(cairo_t* cr, double contentScale) const {
    // Bottom first, so the last attached field is drawn on top, matching the reverse search in
    // fieldAt().
    for (const auto& field : fields()) field->paint(cr, contentScale);
}

}  // namespace rt
