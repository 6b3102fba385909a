#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "runtime/textinput/CharacterFilter.h"
#include "runtime/textinput/TextInputTypes.h"

namespace rt {

// What the user may put into a field.
struct TextEditRules {
    TextInputLines lines = TextInputLines::Single;
    std::size_t maxChars = 0;  // characters; 0: no limit
    CharacterFilter restrict;
};

// The text of a field and what editing does to it, without layout or drawing: the selection,
// typing and pasting under the field's rules, deleting, undo and redo, and an input method's
// composition. Positions are byte offsets into the UTF-8 text, always on character boundaries;
// the char-index functions translate for callers that count characters.
//
// Edits cost what they touch: the text is one string, the character count is kept up to date,
// and undo records hold only what an edit removed and inserted.
class TextEditModel {
public:
    // How text came in: typing groups into words for undo; a paste is undone at once. Either is
    // kept exactly as it came.
    enum class Source { Typed, Pasted };
    enum class Extend { No, Yes };

    TextEditModel() = default;

    const std::string& text() const { return _text; }
    std::size_t charCount() const { return _chars; }
    const TextEditRules& rules() const { return _rules; }
    void setRules(TextEditRules rules);

    // Replaces the text as the program does: no filter or limit, no undo, caret at the end. Line
    // breaks and bad bytes are cleaned as for typed text.
    void setText(const std::string& utf8);

    std::size_t anchor() const { return _anchor; }
    std::size_t active() const { return _active; }
    std::size_t selectionStart() const { return std::min(_anchor, _active); }
    std::size_t selectionEnd() const { return std::max(_anchor, _active); }
    bool hasSelection() const { return _anchor != _active; }
    std::string selectedText() const;
    // Positions outside the text are clamped; inside a character they snap to its start.
    void select(std::size_t anchor, std::size_t active);
    // Moves the active end (and the anchor too unless extending).
    void moveTo(std::size_t pos, Extend extend);
    void selectAll() { select(0, _text.size()); }

    std::size_t charIndex(std::size_t byteOffset) const;
    std::size_t byteOffset(std::size_t charIndex) const;

    // User edits; each returns whether the text changed. They replace the selection.
    bool insert(const std::string& utf8, Source source);
    // Deletes the selection, or else back to `to` (a position before the caret).
    bool deleteBackwardTo(std::size_t to);
    // Deletes the selection, or else forward to `to` (a position after the caret).
    bool deleteForwardTo(std::size_t to);
    bool deleteSelection();
    bool undo();
    bool redo();
    bool canUndo() const { return !_undo.empty(); }
    bool canRedo() const { return !_redo.empty(); }
    // The next typing starts a new undo step (the caret was moved, for one).
    void breakUndoGroup() { _groupOpen = false; }

    // Input method composition: text being composed, shown at the caret but not yet part of the
    // text, with the input method's cursor `cursorChars` characters into it. Starting one over a
    // selection deletes the selection (returns true then).
    bool setComposition(const std::string& utf8, std::size_t cursorChars);
    void cancelComposition();
    bool composing() const { return !_composition.empty(); }
    const std::string& composition() const { return _composition; }
    // Byte offset of the input method's cursor inside the composition.
    std::size_t compositionCursor() const { return _compositionCursor; }
    // Ends the composition with the text the input method commits (typed).
    bool commitComposition(const std::string& utf8);

    static constexpr std::size_t MAX_UNDO_STEPS = 200;
    static constexpr std::size_t MAX_UNDO_BYTES = 4 * 1024 * 1024;

private:
    enum class EditKind { Typing, DeleteBackward, DeleteForward, Other };
    struct Edit {
        std::size_t pos;
        std::string removed;
        std::string inserted;
        std::size_t anchorBefore, activeBefore;
        EditKind kind;
    };

    // Valid UTF-8, line breaks as '\n' (spaces in a single-line field), no control characters.
    std::string clean(const std::string& utf8) const;
    bool replace(std::size_t start, std::size_t end, const std::string& inserted, EditKind kind);
    void record(Edit edit);
    void trimUndo();
    std::size_t clamp(std::size_t pos) const;

    std::string _text;
    std::size_t _chars = 0;
    std::size_t _anchor = 0;
    std::size_t _active = 0;
    TextEditRules _rules;
    std::string _composition;
    std::size_t _compositionCursor = 0;
    std::deque<Edit> _undo;
    std::deque<Edit> _redo;
    std::size_t _undoBytes = 0;
    bool _groupOpen = false;
};

}  // namespace rt
