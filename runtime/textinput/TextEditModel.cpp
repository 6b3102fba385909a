/*
 * Keeps a UTF-8 text, its selection, character count, undo history and pending composition in step
 * with one another. Text from outside passes through clean(), and insert() then filters it and
 * cuts it to the limit. User insertions and deletions end in replace(), which changes the text and
 * hands record() what undo() and redo() need to swap the bytes back and forth. The composition
 * stays apart from the text until commitComposition() inserts the final characters.
 */
#include "runtime/textinput/TextEditModel.h"

#include <algorithm>

#include <glib.h>

#include "runtime/textinput/TextBoundaries.h"
#include "runtime/util/Log.h"

namespace rt {

namespace {

std::size_t utf8Length(const std::string& s) {
    return static_cast<std::size_t>(g_utf8_strlen(s.data(), static_cast<gssize>(s.size())));
}

// The first `n` characters of a UTF-8 text.
std::string firstChars(const std::string& s, std::size_t n) {
    const char* p = s.c_str();
    const char* end = p + s.size();
    for (; n > 0 && p < end; --n) p = g_utf8_next_char(p);
    return s.substr(0, static_cast<std::size_t>(p - s.c_str()));
}

}  // namespace

// Text already in the field stays as it is; the new rules count from the next clean() or insert().
// After maxChars is lowered the text may be longer than the limit, which insert() allows for.
void TextEditModel::setRules(TextEditRules rules) { _rules = std::move(rules); }

std::string TextEditModel::clean(const std::string& utf8) const {
    std::string valid;
    const std::string* src = &utf8;
    // The loop below steps with g_utf8_next_char(), which needs valid input, so the repair comes
    // first. `src` points at the caller's string or at the repaired copy, which saves copying text
    // that is already valid.
    if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
        log::debug("text input: invalid UTF-8 in the input; bad bytes become replacement marks");
        gchar* fixed = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
        valid = fixed;
        g_free(fixed);
        src = &valid;
    }
    bool multi = _rules.lines == TextInputLines::Multi;
    std::string out;
    out.reserve(src->size());
    const char* p = src->c_str();
    const char* end = p + src->size();
    while (p < end) {
        gunichar c = g_utf8_get_char(p);
        const char* next = g_utf8_next_char(p);
        if (c == '\r' || c == '\n' || c == 0x2028 || c == 0x2029) {
            // CR LF counts as one break: "a\r\nb" becomes "a\nb" in a multi-line field and "a b"
            // in a single-line one.
            if (c == '\r' && next < end && *next == '\n') ++next;
            out += multi ? '\n' : ' ';
        } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
            // Control characters have no place in a text someone types.
        } else {
            out.append(p, static_cast<std::size_t>(next - p));
        }
        p = next;
    }
    return out;
}

void TextEditModel::setText(const std::string& utf8) {
    // A program may set any text; it is kept as the field can show it: valid UTF-8, '\n' for
    // every kind of line break (spaces on one line), no control characters.
    _text = clean(utf8);
    _chars = utf8Length(_text);
    _anchor = _active = _text.size();
    _composition.clear();
    _compositionCursor = 0;
    // Recorded edits hold byte offsets into the old text and would cut the new one in the wrong
    // places.
    _undo.clear();
    _redo.clear();
    _undoBytes = 0;
    _groupOpen = false;
}

std::string TextEditModel::selectedText() const {
    return _text.substr(selectionStart(), selectionEnd() - selectionStart());
}

// In the two-byte text "é", 9 is first limited to 2 and stays there, while 1 lies inside the
// character and becomes 0.
std::size_t TextEditModel::clamp(std::size_t pos) const {
    return textbounds::snapToCharacter(_text, std::min(pos, _text.size()));
}

void TextEditModel::select(std::size_t anchor, std::size_t active) {
    _anchor = clamp(anchor);
    _active = clamp(active);
}

void TextEditModel::moveTo(std::size_t pos, Extend extend) {
    _active = clamp(pos);
    if (extend == Extend::No) _anchor = _active;
}

// Counts from the start of the text, so the cost grows with the offset. In "éa", byte offset 2
// gives character index 1.
std::size_t TextEditModel::charIndex(std::size_t byteOffset) const {
    byteOffset = clamp(byteOffset);
    return static_cast<std::size_t>(
        g_utf8_pointer_to_offset(_text.c_str(), _text.c_str() + byteOffset));
}

std::size_t TextEditModel::byteOffset(std::size_t charIndex) const {
    // Answered from the stored count, so that the walk below does not step past the terminating
    // zero.
    if (charIndex >= _chars) return _text.size();
    return static_cast<std::size_t>(
        g_utf8_offset_to_pointer(_text.c_str(), static_cast<glong>(charIndex)) - _text.c_str());
}

// Nothing is checked here: `start` and `end` must be character boundaries with start <= end, and
// `inserted` must be clean already. An edit that would change nothing returns false before
// record() is reached, so it leaves no empty step and keeps the redo list.
bool TextEditModel::replace(std::size_t start, std::size_t end, const std::string& inserted,
                            EditKind kind) {
    if (start == end && inserted.empty()) return false;
    // Built before the text changes, because it takes the removed bytes and the selection as they
    // were.
    Edit edit{start, _text.substr(start, end - start), inserted, _anchor, _active, kind};
    _chars = _chars - utf8Length(edit.removed) + utf8Length(inserted);
    _text.replace(start, end - start, inserted);
    _anchor = _active = start + inserted.size();
    record(std::move(edit));
    return true;
}

// Joins the edit to the last step when both are of one kind and touch each other, or else pushes a
// new step. A merged step keeps the selection saved by its first edit, so undo puts the caret back
// where the run began. The redo list is dropped because its offsets assume the text before this
// edit.
void TextEditModel::record(Edit edit) {
    _redo.clear();
    if (_groupOpen && !_undo.empty()) {
        Edit& last = _undo.back();
        bool merged = false;
        if (edit.kind == EditKind::Typing && last.kind == EditKind::Typing &&
            edit.removed.empty() && edit.pos == last.pos + last.inserted.size()) {
            // A new word starts a new step: "one two" undoes "two" first.
            bool lastEndsInSpace =
                !last.inserted.empty() &&
                g_unichar_isspace(g_utf8_get_char(g_utf8_find_prev_char(
                    last.inserted.c_str(), last.inserted.c_str() + last.inserted.size())));
            bool startsWord = !edit.inserted.empty() &&
                              !g_unichar_isspace(g_utf8_get_char(edit.inserted.c_str()));
            // The space after "one" still joins the step, as it starts no word. The "t" of "two"
            // then meets a step ending in a space and opens a new one.
            if (!(lastEndsInSpace && startsWord)) {
                last.inserted += edit.inserted;
                merged = true;
            }
        } else if (edit.kind == EditKind::DeleteBackward && last.kind == EditKind::DeleteBackward &&
                   edit.inserted.empty() && edit.pos + edit.removed.size() == last.pos) {
            // Backspacing runs leftwards, so the newer removal goes in front: in "abc", removing
            // "c" at 2 and then "b" at 1 leaves pos 1 and removed "bc".
            last.removed = edit.removed + last.removed;
            last.pos = edit.pos;
            merged = true;
        } else if (edit.kind == EditKind::DeleteForward && last.kind == EditKind::DeleteForward &&
                   edit.inserted.empty() && edit.pos == last.pos) {
            last.removed += edit.removed;
            merged = true;
        }
        if (merged) {
            _undoBytes += edit.removed.size() + edit.inserted.size();
            trimUndo();
            return;
        }
    }
    // Counted before the move below, which takes the strings away.
    _undoBytes += edit.removed.size() + edit.inserted.size();
    _groupOpen = edit.kind != EditKind::Other;
    _undo.push_back(std::move(edit));
    trimUndo();
}

void TextEditModel::trimUndo() {
    // The newest step stays even when it alone is over the byte limit, so a huge edit can still be
    // undone.
    while (_undo.size() > 1 && (_undo.size() > MAX_UNDO_STEPS || _undoBytes > MAX_UNDO_BYTES)) {
        _undoBytes -= _undo.front().removed.size() + _undo.front().inserted.size();
        _undo.pop_front();
    }
}

bool TextEditModel::insert(const std::string& utf8, Source source) {
    std::string cleaned = clean(utf8);
    std::string text;
    text.reserve(cleaned.size());
    const char* p = cleaned.c_str();
    const char* endp = p + cleaned.size();
    while (p < endp) {
        const char* next = g_utf8_next_char(p);
        gunichar c = g_utf8_get_char(p);
        // Line breaks belong to multi-line fields and pass any filter.
        if (c == '\n' || _rules.restrict.accepts(c))
            text.append(p, static_cast<std::size_t>(next - p));
        p = next;
    }
    std::size_t start = selectionStart(), end = selectionEnd();
    if (_rules.maxChars > 0) {
        std::size_t selected = utf8Length(_text.substr(start, end - start));
        // The selection is about to go, so its characters free room: with a limit of 10, 8
        // characters and 3 of them selected, 5 are kept and 5 more fit. A text already over the
        // limit gives room 0 instead of wrapping around.
        std::size_t kept = _chars - selected;
        std::size_t room = kept < _rules.maxChars ? _rules.maxChars - kept : 0;
        std::size_t incoming = utf8Length(text);
        if (incoming > room) {
            log::debug("text input: {} of {} characters fit under the limit of {}", room, incoming,
                       _rules.maxChars);
            text = firstChars(text, room);
        }
    }
    // When the filter or the limit leaves nothing, the selection is not deleted either.
    if (text.empty()) return false;
    EditKind kind = source == Source::Typed ? EditKind::Typing : EditKind::Other;
    // This keeps the edit from joining the step before it. record() opens the group again for
    // typed text, so the letters typed next join the replacement.
    if (start != end) _groupOpen = false;  // replacing a selection is a step of its own
    return replace(start, end, text, kind);
}

bool TextEditModel::deleteSelection() {
    if (!hasSelection()) return false;
    _groupOpen = false;
    return replace(selectionStart(), selectionEnd(), {}, EditKind::Other);
}

bool TextEditModel::deleteBackwardTo(std::size_t to) {
    if (hasSelection()) return deleteSelection();
    to = clamp(to);
    if (to >= _active) return false;
    return replace(to, _active, {}, EditKind::DeleteBackward);
}

bool TextEditModel::deleteForwardTo(std::size_t to) {
    if (hasSelection()) return deleteSelection();
    to = clamp(to);
    if (to <= _active) return false;
    return replace(_active, to, {}, EditKind::DeleteForward);
}

// Steps are taken back newest first, so the text is just as the edit left it and its offsets fit.
// The saved selection is clamped after the swap, since it refers to the restored text.
bool TextEditModel::undo() {
    cancelComposition();
    if (_undo.empty()) return false;
    Edit e = std::move(_undo.back());
    _undo.pop_back();
    _undoBytes -= e.removed.size() + e.inserted.size();
    _chars = _chars - utf8Length(e.inserted) + utf8Length(e.removed);
    _text.replace(e.pos, e.inserted.size(), e.removed);
    _anchor = clamp(e.anchorBefore);
    _active = clamp(e.activeBefore);
    _redo.push_back(std::move(e));
    _groupOpen = false;
    return true;
}

bool TextEditModel::redo() {
    cancelComposition();
    if (_redo.empty()) return false;
    Edit e = std::move(_redo.back());
    _redo.pop_back();
    _chars = _chars - utf8Length(e.removed) + utf8Length(e.inserted);
    _text.replace(e.pos, e.removed.size(), e.inserted);
    _anchor = _active = e.pos + e.inserted.size();
    _undoBytes += e.removed.size() + e.inserted.size();
    // Pushed directly, because record() would clear the remaining redo steps and might merge this
    // one into its neighbour.
    _undo.push_back(std::move(e));
    _groupOpen = false;
    return true;
}

bool TextEditModel::setComposition(const std::string& utf8, std::size_t cursorChars) {
    std::string text = clean(utf8);
    // A composition is one line; a line break would be the commit's to make.
    std::replace(text.begin(), text.end(), '\n', ' ');
    bool changed = false;
    // Tested before the new composition is stored: only the first non-empty update finds
    // _composition empty, so later updates leave the text alone.
    if (!text.empty() && _composition.empty() && hasSelection()) changed = deleteSelection();
    _composition = std::move(text);
    std::size_t cursor = 0;
    for (std::size_t i = 0; i < cursorChars && cursor < _composition.size(); ++i)
        cursor = static_cast<std::size_t>(g_utf8_next_char(_composition.c_str() + cursor) -
                                          _composition.c_str());
    _compositionCursor = std::min(cursor, _composition.size());
    return changed;
}

void TextEditModel::cancelComposition() {
    _composition.clear();
    _compositionCursor = 0;
}

// The filter and the length limit apply here, not while composing. An empty commit just ends the
// composition and returns false.
bool TextEditModel::commitComposition(const std::string& utf8) {
    cancelComposition();
    return insert(utf8, Source::Typed);
}

}  // namespace rt
