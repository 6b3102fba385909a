/*
 * Runs an editable text field: keys, typed text, compositions and pointer gestures become edits or
 * selections in _model, which _layout turns into lines, caret positions and scrolling. Edits and
 * caret moves end in afterEdit(), which brings layout, scroll, blink and damage up to date and
 * sends CHANGE for the user's edits. Setters store their value in _format, _rules or _hints and
 * pass it on. The field reaches clock, timers, clipboard and screen through the TextInputService
 * it is attached to, so _service is null while it is off the stage. It has to be owned by a
 * shared_ptr, as create() makes it, because attaching and event dispatch call shared_from_this().
 */
#include "runtime/textinput/NativeTextField.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>
#include <glib.h>

#include "runtime/event/InputEvents.h"
#include "runtime/text/FontSetup.h"
#include "runtime/textinput/TextInputService.h"
#include "runtime/time/Clock.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

// The twelve function keys have consecutive codes, so one range test covers them.
constexpr int F1 = 0x4000003A;
constexpr int F12 = 0x40000045;

bool isFunctionKey(int code) { return code >= F1 && code <= F12; }

double distance(Point a, Point b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

std::shared_ptr<NativeTextField> NativeTextField::create(TextInputLines lines) {
    // The local subclass gives make_shared a constructor that it can call.
    struct Made : NativeTextField {
        explicit Made(TextInputLines l) : NativeTextField(l) {}
    };
    return std::make_shared<Made>(lines);
}

NativeTextField::NativeTextField(TextInputLines lines) : _lines(lines), _layout(_model) {
    // A platform field's defaults: the system's sans-serif, small and black.
    _format.fontFamily = "sans-serif";
    _format.fontSize = 12;
    _format.color = 0x000000;
    _rules.lines = lines;
    _model.setRules(_rules);
    _hints.multiline = lines == TextInputLines::Multi;
    _layout.setLines(lines);
    _layout.setFormat(_format);
}

NativeTextField::~NativeTextField() {
    // The timer callbacks capture this, so they must be gone before the object is.
    _blinkTimer.cancel();
    _longPress.cancel();
    if (_service) {
        TextInputService* s = _service;
        // Cleared before detach(), so that the field already counts as off the stage during the
        // call. A raw pointer is passed because shared_from_this() no longer works in a
        // destructor.
        _service = nullptr;
        s->detach(this);
    }
}

void NativeTextField::attach(TextInputService& service) {
    if (_disposed) {
        log::debug("text input: a disposed field cannot be put on the screen again");
        return;
    }
    if (_service == &service) return;
    if (_service) {
        TextInputService* old = _service;
        // Has to come while _service is still set: it marks the area on the old stage that the
        // field leaves behind.
        redraw();
        _service = nullptr;
        old->detach(this);
    }
    _service = &service;
    service.attach(shared_from_this());
    _layout.clampScroll();
    redraw();
}

// Ends the field's life on the stage for good, since attach() refuses it afterwards. Calling it
// again does nothing.
void NativeTextField::dispose() {
    if (_disposed) return;
    _disposed = true;
    _blinkTimer.cancel();
    _longPress.cancel();
    _drag = Drag::None;
    if (_service) {
        // The damage goes through _service, so it is requested before the pointer is cleared.
        redraw();
        TextInputService* s = _service;
        _service = nullptr;
        s->detach(this);
    }
    // With _disposed already set, focusChanged() dispatches nothing, so no FOCUS_OUT is sent even
    // if the focus is taken away during detach().
    _focused = false;
}

void NativeTextField::setViewPort(const Rect& viewPort) {
    if (!viewPort.isFinite() || viewPort.width < 0 || viewPort.height < 0) {
        log::debug("text input: view port {},{} {}x{} refused", viewPort.x, viewPort.y,
                   viewPort.width, viewPort.height);
        return;
    }
    if (viewPort == _viewPort) return;
    // Damages the old rectangle; afterEdit() below damages the new one. Leaving out either would
    // keep stale pixels on the stage when the field moves.
    redraw();
    _viewPort = viewPort;
    _layout.setViewSize(viewPort.width, viewPort.height);
    afterEdit(false, false);
}

void NativeTextField::setVisible(bool visible) {
    if (visible == _visible) return;
    redraw();
    _visible = visible;
    if (!visible) _drag = Drag::None;
    // A hidden field does not want to blink, so this cancels the timer on hiding and starts it
    // again on showing if the field has the focus.
    restartBlink();
    redraw();
}

void NativeTextField::setText(const std::string& text) {
    _model.setText(text);
    _layout.textChanged();
    // The second argument marks this as a change by the program, so no CHANGE event is sent.
    afterEdit(true, false);
}

void NativeTextField::formatChanged() {
    _layout.setFormat(_format);
    // A new font or alignment can move the caret and alter the text's height, so the scroll
    // position is worked out again although the text is the same.
    afterEdit(false, false);
}

void NativeTextField::setFontFamily(const std::string& family) {
    if (family == _format.fontFamily) return;
    _format.fontFamily = family;
    formatChanged();
}

void NativeTextField::setFontSize(double size) {
    if (!std::isfinite(size) || size <= 0) {
        log::debug("text input: font size {} refused", size);
        return;
    }
    if (size == _format.fontSize) return;
    _format.fontSize = size;
    formatChanged();
}

void NativeTextField::setFontWeight(FontWeight weight) {
    if (weight == _format.weight) return;
    _format.weight = weight;
    formatChanged();
}

void NativeTextField::setFontPosture(FontPosture posture) {
    if (posture == _format.posture) return;
    _format.posture = posture;
    formatChanged();
}

void NativeTextField::setColor(std::uint32_t rgb) {
    // Only the low 24 bits count: 0xFF112233 and 0x112233 are the same colour and the second is no
    // change.
    rgb &= 0xFFFFFF;
    if (rgb == _format.color) return;
    _format.color = rgb;
    // Colour moves no glyph, so a repaint is enough and the scroll position is left alone.
    _layout.setFormat(_format);
    redraw();
}

void NativeTextField::setTextAlign(TextAlign align) {
    if (align == _format.align) return;
    _format.align = align;
    formatChanged();
}

// Setters that only touch _hints come through here as well, because this is where the service
// learns that the focused field has changed.
void NativeTextField::rulesChanged() {
    _model.setRules(_rules);
    if (_service && _focused) _service->focusedFieldChanged(this);
}

// Only a hint for a soft keyboard, which the user can override there; the field itself never
// changes what was typed.
void NativeTextField::setAutoCapitalize(AutoCapitalize mode) {
    _hints.autoCapitalize = mode;
    rulesChanged();
}

void NativeTextField::setAutoCorrect(bool on) {
    _hints.autoCorrect = on;
    rulesChanged();
}

void NativeTextField::setDisplayAsPassword(bool on) {
    if (on == _password) return;
    _password = on;
    _hints.password = on;
    _layout.setPassword(on);
    rulesChanged();
    afterEdit(false, false);
}

void NativeTextField::setEditable(bool on) {
    if (on == _editable) return;
    _editable = on;
    // A composition must end here: once the field is read-only, handleComposition() and
    // handleTextInput() return at once and could no longer finish it.
    if (!on && _model.composing()) {
        _model.cancelComposition();
        _layout.textChanged();
    }
    rulesChanged();
    afterEdit(false, false);
}

void NativeTextField::setMaxChars(std::size_t chars) {
    _rules.maxChars = chars;
    rulesChanged();
}

void NativeTextField::setRestrict(std::optional<std::string> pattern) {
    // No value lifts the restriction, while an empty pattern refuses every character.
    _rules.restrict = CharacterFilter(std::move(pattern));
    rulesChanged();
}

void NativeTextField::setLocale(const std::string& locale) {
    _hints.locale = locale;
    _layout.setLocale(locale);
    rulesChanged();
    afterEdit(false, false);
}

void NativeTextField::setReturnKeyLabel(const std::string& label) {
    _hints.returnKeyLabel = label;
    rulesChanged();
}

void NativeTextField::setSoftKeyboardType(const std::string& type) {
    _hints.softKeyboardType = type;
    rulesChanged();
}

TextInputHints NativeTextField::hints() const { return _hints; }

void NativeTextField::selectRange(std::size_t anchorIndex, std::size_t activeIndex) {
    // Cancelled first because the composition is part of the text, and the character indexes below
    // are converted to byte offsets in the text that remains.
    if (_model.composing()) {
        _model.cancelComposition();
        _layout.textChanged();
    }
    _model.select(_model.byteOffset(anchorIndex), _model.byteOffset(activeIndex));
    _model.breakUndoGroup();
    _desiredX.reset();
    afterEdit(false, false);
}

void NativeTextField::assignFocus() {
    if (!_service) {
        log::debug("text input: a field that is not on the screen cannot take the focus");
        return;
    }
    _service->setFocus(shared_from_this());
}

bool NativeTextField::focused() const { return _focused; }

void NativeTextField::focusChanged(bool focused) {
    if (focused == _focused) return;
    // A listener may drop the last outside reference to the field; this one keeps it alive until
    // the function returns.
    auto keep = shared_from_this();
    _focused = focused;
    if (!focused) {
        _drag = Drag::None;
        _longPress.cancel();
        // Without the focus the input method has nothing left to finish, so the unfinished text is
        // dropped rather than kept.
        if (_model.composing()) {
            _model.cancelComposition();
            _layout.textChanged();
        }
    }
    restartBlink();
    redraw();
    // Checked after the state is updated, so a disposed field still loses its focus flag but sends
    // no event.
    if (_disposed) return;
    Event e(focused ? TextInputEvents::FOCUS_IN : TextInputEvents::FOCUS_OUT);
    dispatchEvent(e);
}

void NativeTextField::dispatchSoftKeyboard(const std::string& type, SoftKeyboardTrigger trigger) {
    if (_disposed) return;
    auto keep = shared_from_this();
    SoftKeyboardEvent e(type, trigger);
    dispatchEvent(e);
}

// Returns true only when the selection went to the clipboard, which cut() relies on.
bool NativeTextField::copy() {
    if (!_service || !_model.hasSelection()) return false;
    if (_password) {
        log::debug("text input: a password is not copied");
        return false;
    }
    _service->platform().setClipboardText(_model.selectedText());
    return true;
}

bool NativeTextField::cut() {
    if (!_editable || _password || !_model.hasSelection()) return false;
    // The selection is deleted only after it has reached the clipboard, so a cut that cannot copy
    // loses no text.
    if (!copy()) return false;
    bool changed = _model.deleteSelection();
    afterEdit(changed, true);
    return changed;
}

bool NativeTextField::paste() {
    if (!_service || !_editable) return false;
    std::string clip = _service->platform().clipboardText();
    // Tested before the composition is cancelled, so pasting from an empty clipboard leaves the
    // composition as it is.
    if (clip.empty()) return false;
    if (_model.composing()) {
        _model.cancelComposition();
        _layout.textChanged();
    }
    bool changed = _model.insert(clip, TextEditModel::Source::Pasted);
    afterEdit(changed, true);
    return changed;
}

bool NativeTextField::undo() {
    if (!_editable) return false;
    bool changed = _model.undo();
    _layout.textChanged();
    afterEdit(changed, true);
    return changed;
}

bool NativeTextField::redo() {
    if (!_editable) return false;
    bool changed = _model.redo();
    _layout.textChanged();
    afterEdit(changed, true);
    return changed;
}

void NativeTextField::selectAll() {
    _model.selectAll();
    _model.breakUndoGroup();
    afterEdit(false, false);
}

// The order matters: the layout must know the new text before the caret rectangle is read, and the
// scroll position is clamped before it is moved to show the caret. The event goes last because a
// listener may edit or dispose the field. Pass userEdit as true only for the user's own changes;
// the program's changes send no CHANGE.
void NativeTextField::afterEdit(bool textChanged, bool userEdit) {
    if (textChanged) _layout.textChanged();
    _layout.clampScroll();
    Rect caret = _layout.activeCaretRect();
    // The caret's width grows with the font between 1 and 3 px: size 12 gives 1, 32 gives 2 and 64
    // gives 3. The rectangle reaches that far to both sides, so the whole bar scrolls into view
    // and not just its edge.
    double w = std::clamp(_format.fontSize / 16, 1.0, 3.0);
    _layout.scrollToShow({caret.x - w, caret.y, 2 * w, caret.height});
    restartBlink();
    redraw();
    if (_service && _focused) _service->focusedFieldChanged(this);
    if (textChanged && userEdit && !_disposed) {
        auto keep = shared_from_this();
        Event e(TextInputEvents::CHANGE);
        dispatchEvent(e);
    }
}

void NativeTextField::moveCaret(std::size_t pos, bool extend) {
    _model.moveTo(pos, extend ? TextEditModel::Extend::Yes : TextEditModel::Extend::No);
    _model.breakUndoGroup();
    // Forgets the column kept for moves by line; a vertical move puts it back after calling this.
    _desiredX.reset();
    afterEdit(false, false);
}

// A read-only field shows no caret, and an empty view port has nowhere to show one. Since _service
// is tested here, restartBlink() can use it without a further check.
bool NativeTextField::wantsBlink() const {
    return _service && _focused && _visible && _editable && !_viewPort.isEmpty();
}

bool NativeTextField::caretVisible() const { return wantsBlink() && _caretOn; }

void NativeTextField::restartBlink() {
    // Any input turns the caret on at once, so it does not vanish in the middle of typing.
    _caretOn = true;
    if (!wantsBlink()) {
        _blinkTimer.cancel();
        return;
    }
    // Restarts the idle period that the callback below measures on each tick.
    _lastInputMs = _service->clock().monotonicMs();
    Timers& timers = _service->timers();
    _blinkTimer = ScopedTimer(timers, timers.setInterval(BLINK_MS, [this] {
        if (!_service) return;
        if (_service->clock().monotonicMs() - _lastInputMs >= BLINK_IDLE_MS) {
            // Long left alone: the caret stays on and the app may sleep.
            _blinkTimer.cancel();
            // The idle period can run out in the dark half of a blink; the caret is then lit and
            // repainted once before the timer rests.
            if (!_caretOn) {
                _caretOn = true;
                redrawCaret();
            }
            return;
        }
        _caretOn = !_caretOn;
        redrawCaret();
    }));
}

void NativeTextField::redraw() {
    if (shown()) _service->damage(_viewPort);
}

void NativeTextField::redrawCaret() {
    if (!shown()) return;
    Rect c = caretStageRect();
    // Damages a narrow strip and not the whole field. For size 12 the reach is 1 + 1 = 2 px to
    // each side, so 4 px in all, and the intersection keeps a caret that is scrolled out of view
    // from damaging its surroundings.
    double w = std::clamp(_format.fontSize / 16, 1.0, 3.0) + 1;
    _service->damage(Rect{c.x - w, c.y, 2 * w, c.height}.intersected(_viewPort));
}

Rect NativeTextField::caretStageRect() const {
    Rect c = _layout.activeCaretRect();
    return {_viewPort.x + c.x, _viewPort.y + c.y, c.width, c.height};
}

Point NativeTextField::toView(Point stagePoint) const {
    return {stagePoint.x - _viewPort.x, stagePoint.y - _viewPort.y};
}

bool NativeTextField::dispatchKey(const std::string& type, int keyCode, KeyMod mods) {
    if (_disposed) return false;
    KeyEvent e(type, keyCode);
    e.shift = has(mods, KeyMod::Shift);
    e.ctrl = has(mods, KeyMod::Ctrl);
    e.alt = has(mods, KeyMod::Alt);
    return dispatchEvent(e);
}

// Returns true when the key ends here and false when the stage may act on it. Listeners get
// KEY_DOWN first in either case.
bool NativeTextField::handleKeyDown(int keyCode, KeyMod mods) {
    auto keep = shared_from_this();
    // A listener that cancels the key stops it here: neither the field nor the stage acts.
    if (!dispatchKey(TextInputEvents::KEY_DOWN, keyCode, mods)) return true;
    // The listener may have disposed the field or moved the focus; the key is then used up and
    // must not edit this field.
    if (_disposed || !_focused) return true;
    // These keys are left to the stage. Enter is among them in a single-line field, where it
    // cannot insert a line break.
    if (keyCode == Keys::BACK || keyCode == Keys::ESCAPE || keyCode == EditKeys::TAB ||
        isFunctionKey(keyCode) || (keyCode == Keys::ENTER && !multiline()))
        return false;
    // While composing, keys belong to the input method.
    if (_model.composing()) return true;

    bool shift = has(mods, KeyMod::Shift), ctrl = has(mods, KeyMod::Ctrl);
    // Read after the dispatch, since a KEY_DOWN listener may have changed the text or moved the
    // caret.
    const std::string& text = _model.text();
    std::size_t active = _model.active();
    // Moves the caret by whole lines, negative for up. In a single-line field up goes to the start
    // of the text and down to its end.
    auto vertical = [&](int lines) {
        if (!multiline()) {
            moveCaret(lines < 0 ? 0 : text.size(), shift);
            return;
        }
        // The column is remembered across a run of vertical moves: starting at x 80 and passing a
        // line only 30 px wide, the caret returns to 80 on the next long line.
        double x = _desiredX.value_or(_layout.caretRect(active).x);
        moveCaret(_layout.verticalMove(active, lines, x), shift);
        // Set again because moveCaret() has just cleared it.
        _desiredX = x;
    };
    switch (keyCode) {
        // Without Shift, a selection collapses to its start on Left and to its end on Right, and
        // the caret goes no further. With Shift or without a selection the active end moves by one
        // cursor position, or by a word with Ctrl.
        case EditKeys::LEFT:
            if (_model.hasSelection() && !shift)
                moveCaret(_model.selectionStart(), false);
            else
                moveCaret(ctrl ? textbounds::previousWordStart(text, active)
                               : textbounds::previousCursorPosition(text, active),
                          shift);
            break;
        case EditKeys::RIGHT:
            if (_model.hasSelection() && !shift)
                moveCaret(_model.selectionEnd(), false);
            else
                moveCaret(ctrl ? textbounds::nextWordEnd(text, active)
                               : textbounds::nextCursorPosition(text, active),
                          shift);
            break;
        case EditKeys::UP:
            vertical(-1);
            break;
        case EditKeys::DOWN:
            vertical(1);
            break;
        case EditKeys::PAGE_UP:
            vertical(-_layout.visibleLineCount());
            break;
        case EditKeys::PAGE_DOWN:
            vertical(_layout.visibleLineCount());
            break;
        case EditKeys::HOME:
            moveCaret(ctrl ? 0 : _layout.lineStart(active), shift);
            break;
        case EditKeys::END:
            moveCaret(ctrl ? text.size() : _layout.lineEnd(active), shift);
            break;
        case Keys::BACKSPACE:
            if (_editable) {
                // The target is a position found in the text and not active - 1, because a UTF-8
                // character can take up to 4 bytes.
                std::size_t to = ctrl ? textbounds::previousWordStart(text, active)
                                      : textbounds::previousCursorPosition(text, active);
                afterEdit(_model.deleteBackwardTo(to), true);
            }
            break;
        case EditKeys::DELETE:
            // Shift+Delete cuts, and with Ctrl+Insert for copy and Shift+Insert for paste below it
            // forms the older set of clipboard keys.
            if (shift) {
                cut();
            } else if (_editable) {
                std::size_t to = ctrl ? textbounds::nextWordEnd(text, active)
                                      : textbounds::nextCursorPosition(text, active);
                afterEdit(_model.deleteForwardTo(to), true);
            }
            break;
        case Keys::ENTER:
            // Only multiline fields get here, as the test further up has sent a single-line
            // field's Enter to the stage.
            if (_editable) afterEdit(_model.insert("\n", TextEditModel::Source::Typed), true);
            break;
        case EditKeys::INSERT:
            if (ctrl)
                copy();
            else if (shift)
                paste();
            break;
        default:
            // Alt is excluded because some keyboards report AltGr as Ctrl+Alt, and AltGr with a
            // letter types a character.
            if (ctrl && !has(mods, KeyMod::Alt)) {
                switch (keyCode) {
                    case 'a':
                    case 'A':
                        selectAll();
                        break;
                    case 'c':
                    case 'C':
                        copy();
                        break;
                    case 'x':
                    case 'X':
                        cut();
                        break;
                    case 'v':
                    case 'V':
                        paste();
                        break;
                    case 'z':
                    case 'Z':
                        shift ? redo() : undo();
                        break;
                    case 'y':
                    case 'Y':
                        redo();
                        break;
                    default:
                        break;
                }
            }
            // Printable keys come as text input; their key presses stop here.
            break;
    }
    // A key that had no effect, such as Backspace in a read-only field, also counts as handled, so
    // the stage does not react to it while the field has the focus.
    return true;
}

void NativeTextField::handleKeyUp(int keyCode, KeyMod mods) {
    auto keep = shared_from_this();
    dispatchKey(TextInputEvents::KEY_UP, keyCode, mods);
}

void NativeTextField::handleTextInput(const std::string& utf8) {
    if (!_editable) return;
    bool wasComposing = _model.composing();
    // Text that arrives during a composition is its final form and takes its place; otherwise it
    // goes in at the selection like any typed text.
    bool changed = wasComposing ? _model.commitComposition(utf8)
                                : _model.insert(utf8, TextEditModel::Source::Typed);
    // The composed text was on display, so the layout is refreshed even when the commit reports no
    // change.
    if (wasComposing) _layout.textChanged();
    afterEdit(changed, true);
}

void NativeTextField::handleComposition(const std::string& utf8, int cursorChars) {
    if (!_editable) return;
    // An empty composition means nothing when none is open. When one is open it goes on to the
    // model, since the input method has emptied it.
    if (utf8.empty() && !_model.composing()) return;
    // A negative cursor is raised to 0 before the cast, which would turn -1 into a huge index.
    bool changed = _model.setComposition(utf8, static_cast<std::size_t>(std::max(0, cursorChars)));
    _layout.textChanged();
    afterEdit(changed, true);
}

void NativeTextField::selectUnit(Drag unit, std::size_t pos) {
    const std::string& text = _model.text();
    _dragOrigin = unit == Drag::Paragraphs ? textbounds::paragraphAt(text, pos)
                                           : textbounds::wordAt(text, pos);
    // Leaves the gesture in this mode, so that later pointer moves extend the selection by the
    // same unit through extendByUnit().
    _drag = unit;
    _model.select(_dragOrigin.start, _dragOrigin.end);
    _model.breakUndoGroup();
    _desiredX.reset();
    afterEdit(false, false);
}

void NativeTextField::extendByUnit(std::size_t pos) {
    const std::string& text = _model.text();
    textbounds::Range r = _drag == Drag::Paragraphs ? textbounds::paragraphAt(text, pos)
                                                    : textbounds::wordAt(text, pos);
    // The unit first pressed stays selected whichever way the drag goes. In "one two three" with
    // "two" pressed, the origin is 4 to 7: dragging onto "one" selects from 7 back to 0, and onto
    // "three" from 4 to 13. The active end follows the pointer in both cases.
    if (r.start < _dragOrigin.start)
        _model.select(_dragOrigin.end, r.start);
    else
        _model.select(_dragOrigin.start, std::max(r.end, _dragOrigin.end));
    afterEdit(false, false);
}

void NativeTextField::handlePointerDown(Point stagePoint, PointerKind kind, KeyMod mods,
                                        int clickCount) {
    auto keep = shared_from_this();
    Point p = toView(stagePoint);
    _pressAt = _lastTouch = p;
    if (_model.composing()) {
        // A press ends what the input method was composing.
        _model.cancelComposition();
        _layout.textChanged();
    }
    // Looked up after the composition is gone, because cancelling it shifts the text under the
    // pointer.
    std::size_t pos = _layout.positionAt(p);
    _pressPos = pos;
    if (kind == PointerKind::Mouse) {
        if (clickCount >= 3) {
            selectUnit(Drag::Paragraphs, pos);
        } else if (clickCount == 2) {
            selectUnit(Drag::Words, pos);
        } else {
            moveCaret(pos, has(mods, KeyMod::Shift));
            _drag = Drag::Characters;
        }
        return;
    }
    if (clickCount >= 2) {
        selectUnit(Drag::Words, pos);
        return;
    }
    // A single touch does nothing yet. It becomes a tap on release, a word selection when the
    // long-press timer fires, or a scroll once the finger moves far enough.
    _drag = Drag::TouchPending;
    if (!_service) return;
    Timers& timers = _service->timers();
    _longPress = ScopedTimer(timers, timers.setTimeout(LONG_PRESS_MS, [this] {
        // The state is tested again so that only a touch still waiting selects a word. It then
        // turns into a word drag, and moving the finger extends the selection instead of
        // scrolling.
        if (_drag == Drag::TouchPending && !_disposed) selectUnit(Drag::Words, _pressPos);
    }));
}

void NativeTextField::handlePointerMove(Point stagePoint) {
    Point p = toView(stagePoint);
    switch (_drag) {
        case Drag::None:
            break;
        case Drag::Characters:
            _model.moveTo(_layout.positionAt(p), TextEditModel::Extend::Yes);
            afterEdit(false, false);
            break;
        case Drag::Words:
        case Drag::Paragraphs:
            extendByUnit(_layout.positionAt(p));
            break;
        case Drag::TouchPending:
            // Small movements still count as a tap. _lastTouch follows them all the same, so when
            // scrolling begins it covers only the latest step and the text does not jump by the
            // whole distance.
            if (distance(p, _pressAt) <= TOUCH_SLOP) break;
            _longPress.cancel();
            _drag = Drag::TouchScroll;
            [[fallthrough]];
        case Drag::TouchScroll:
            // Previous point minus new point: a finger that moves 5 px up scrolls by +5, so the
            // text follows the finger.
            if (_layout.scrollBy(_lastTouch.x - p.x, _lastTouch.y - p.y)) redraw();
            break;
    }
    _lastTouch = p;
}

void NativeTextField::handlePointerUp(Point stagePoint) {
    // A tap places the caret where the finger lifts, not where it landed. This has to be tested
    // before _drag is reset on the next line.
    if (_drag == Drag::TouchPending) moveCaret(_layout.positionAt(toView(stagePoint)), false);
    _drag = Drag::None;
    _longPress.cancel();
}

void NativeTextField::handleWheel(double dx, double dy) {
    // A notch scrolls by about two lines.
    double step = _format.fontSize * 2.4;
    // With the default size of 12 one notch comes to 28.8 px.
    if (_layout.scrollBy(dx * step, dy * step)) redraw();
}

void NativeTextField::paint(cairo_t* cr, double contentScale) const {
    if (!shown()) return;
    // Nothing to do outside this frame's damage.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // The context is not scaled yet, so its clip is in device pixels and the view port is
    // converted to match: at scale 2 a field at 10,10 of 100x20 becomes 20,20 of 200x40.
    Rect device{_viewPort.x * contentScale, _viewPort.y * contentScale,
                _viewPort.width * contentScale, _viewPort.height * contentScale};
    if (!device.intersects({x1, y1, x2 - x1, y2 - y1})) return;
    cairo_save(cr);
    cairo_scale(cr, contentScale, contentScale);
    // Comes after the scale, so the offset counts in stage pixels. The layout can then paint from
    // its own origin.
    cairo_translate(cr, _viewPort.x, _viewPort.y);
    TextInputLayout::Paint what;
    what.caret = _focused && _editable && _caretOn;
    what.caretWidth = std::clamp(_format.fontSize / 16, 1.0, 3.0);
    _layout.paint(cr, what);
    cairo_restore(cr);
}

void NativeTextField::drawViewPortToBitmapData(BitmapData& target) const {
    // An empty bitmap has nothing to draw on, so no context is made for it.
    if (target.width() == 0 || target.height() == 0) return;
    cairo_t* cr = cairo_create(target.surface());
    // A new context starts with cairo's default font options; these make the text look as it does
    // on the stage.
    cairo_set_font_options(cr, text::FontSetup::fontOptions());
    TextInputLayout::Paint what;
    // The picture is of the text alone, so it does not depend on the blink phase or the focus. It
    // is drawn from the bitmap's corner at scale 1, without the view port's offset.
    what.caret = false;
    _layout.paint(cr, what);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
        log::debug("text input: drawing the view port failed: {}",
                   cairo_status_to_string(cairo_status(cr)));
    cairo_destroy(cr);
    // Finishes pending drawing, so that code reading the bitmap's memory directly sees the result.
    cairo_surface_flush(target.surface());
}

}  // namespace rt
