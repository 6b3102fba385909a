/*
 * Finds where a caret may stop and where words and paragraphs begin and end in UTF-8 text.
 * Positions are byte offsets, and each public function first snaps its argument to the start of a
 * character, because the helpers decode from there. Caret steps ask Pango about a limited window
 * around the position, which keeps their cost independent of the text's length. Words follow the
 * character tests here instead, and paragraphs are split at '\n'.
 */
#include "runtime/textinput/TextBoundaries.h"

#include <vector>

#include <glib.h>
#include <pango/pango.h>

namespace rt::textbounds {

namespace {

// Characters examined on either side when looking for a cluster boundary; far longer than any
// real cluster.
constexpr int WINDOW_CHARS = 64;

// pos must be the first byte of a character; the string's terminator reads as 0 at the end.
gunichar charAt(const std::string& text, std::size_t pos) {
    return g_utf8_get_char(text.c_str() + pos);
}

std::size_t nextChar(const std::string& text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    return static_cast<std::size_t>(g_utf8_next_char(text.c_str() + pos) - text.c_str());
}

std::size_t prevChar(const std::string& text, std::size_t pos) {
    if (pos == 0) return 0;
    return static_cast<std::size_t>(g_utf8_find_prev_char(text.c_str(), text.c_str() + pos) -
                                    text.c_str());
}

// Marks count, so a letter followed by a combining accent doesn't break its word.
bool isWordChar(gunichar c) { return g_unichar_isalnum(c) || g_unichar_ismark(c) || c == '_'; }
bool isApostrophe(gunichar c) { return c == '\'' || c == 0x2019; }

// Word characters, and an apostrophe between two of them ("don't" is one word).
bool inWord(const std::string& text, std::size_t pos) {
    if (pos >= text.size()) return false;
    gunichar c = charAt(text, pos);
    if (isWordChar(c)) return true;
    // An apostrophe needs a word character on both sides: the one in "don't" is inside the word,
    // the last one in "dogs'" is not.
    if (!isApostrophe(c) || pos == 0) return false;
    std::size_t after = nextChar(text, pos);
    return after < text.size() && isWordChar(charAt(text, prevChar(text, pos))) &&
           isWordChar(charAt(text, after));
}

bool isSpace(gunichar c) { return g_unichar_isspace(c) && c != '\n'; }

// Cursor positions (byte offsets) of the window [from, to), from Pango's segmentation.
std::vector<std::size_t> cursorStops(const std::string& text, std::size_t from, std::size_t to) {
    const char* start = text.c_str() + from;
    int len = static_cast<int>(to - from);
    int chars = static_cast<int>(g_utf8_strlen(start, len));
    // Pango describes the positions between characters, including both ends, so three characters
    // need four entries.
    std::vector<PangoLogAttr> attrs(static_cast<std::size_t>(chars) + 1);
    pango_get_log_attrs(start, len, -1, pango_language_get_default(), attrs.data(), chars + 1);
    std::vector<std::size_t> stops;
    const char* p = start;
    for (int i = 0; i <= chars; ++i) {
        if (attrs[static_cast<std::size_t>(i)].is_cursor_position)
            stops.push_back(static_cast<std::size_t>(p - text.c_str()));
        // Pango counts characters while callers use bytes, so p moves along with i; a two-byte
        // letter followed by "a" has the offsets 0, 2 and 3.
        if (i < chars) p = g_utf8_next_char(p);
    }
    return stops;
}

std::size_t stepChars(const std::string& text, std::size_t pos, int n) {
    for (; n > 0 && pos < text.size(); --n) pos = nextChar(text, pos);
    for (; n < 0 && pos > 0; ++n) pos = prevChar(text, pos);
    return pos;
}

}  // namespace

// UTF-8 continuation bytes have the form 10xxxxxx, so stepping back over them reaches the lead
// byte: offset 1 in a two-byte letter becomes 0.
std::size_t snapToCharacter(const std::string& text, std::size_t pos) {
    if (pos >= text.size()) return text.size();
    while (pos > 0 && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) --pos;
    return pos;
}

std::size_t nextCursorPosition(const std::string& text, std::size_t pos) {
    pos = snapToCharacter(text, pos);
    if (pos >= text.size()) return text.size();
    std::size_t from = stepChars(text, pos, -WINDOW_CHARS);
    std::size_t to = stepChars(text, pos, WINDOW_CHARS);
    // Pango sees the window's end as the end of a text, even if it cuts a cluster in two, so a
    // stop there counts only where the whole text ends.
    for (std::size_t stop : cursorStops(text, from, to))
        if (stop > pos && (stop < to || to == text.size())) return stop;
    // With no usable stop, going on by one character still guarantees progress.
    return nextChar(text, pos);
}

std::size_t previousCursorPosition(const std::string& text, std::size_t pos) {
    pos = snapToCharacter(text, pos);
    if (pos == 0) return 0;
    std::size_t from = stepChars(text, pos, -WINDOW_CHARS);
    std::size_t to = stepChars(text, pos, WINDOW_CHARS);
    std::size_t found = pos;
    // Stops come in ascending order, so the last one kept is the nearest before pos. One at the
    // window's start may be an artefact of the cut and counts only at offset 0.
    for (std::size_t stop : cursorStops(text, from, to)) {
        if (stop >= pos) break;
        if (stop > from || from == 0) found = stop;
    }
    return found < pos ? found : prevChar(text, pos);
}

// Skips what lies between words, then the word itself: in "one, two", offset 3 leads to 8.
std::size_t nextWordEnd(const std::string& text, std::size_t pos) {
    pos = snapToCharacter(text, pos);
    while (pos < text.size() && !inWord(text, pos)) pos = nextChar(text, pos);
    while (pos < text.size() && inWord(text, pos)) pos = nextChar(text, pos);
    return pos;
}

// Tests the character before pos, so a caret already at a word's start goes to the previous word:
// in "one, two", offset 5 leads to 0.
std::size_t previousWordStart(const std::string& text, std::size_t pos) {
    pos = snapToCharacter(text, pos);
    while (pos > 0 && !inWord(text, prevChar(text, pos))) pos = prevChar(text, pos);
    while (pos > 0 && inWord(text, prevChar(text, pos))) pos = prevChar(text, pos);
    return pos;
}

// Yields a whole word, a run of spaces, or else a single cluster. In "one, two", offset 1 gives
// {0, 3}, 3 gives {3, 4} and 4 gives {4, 5}.
Range wordAt(const std::string& text, std::size_t pos) {
    pos = snapToCharacter(text, pos);
    if (text.empty()) return {0, 0};
    // At the very end (or just before a line break), take the word the caret touches.
    if (pos >= text.size() || charAt(text, pos) == '\n') {
        if (pos == 0) return {pos, pos};
        std::size_t before = prevChar(text, pos);
        // Between two line breaks there is nothing to take, so the range is empty rather than
        // reaching into the paragraph above.
        if (charAt(text, before) == '\n') return {pos, pos};
        pos = before;
    }
    if (inWord(text, pos)) {
        std::size_t start = pos, end = pos;
        while (start > 0 && inWord(text, prevChar(text, start))) start = prevChar(text, start);
        while (end < text.size() && inWord(text, end)) end = nextChar(text, end);
        return {start, end};
    }
    if (isSpace(charAt(text, pos))) {
        std::size_t start = pos, end = pos;
        while (start > 0 && isSpace(charAt(text, prevChar(text, start))))
            start = prevChar(text, start);
        while (end < text.size() && isSpace(charAt(text, end))) end = nextChar(text, end);
        return {start, end};
    }
    return {pos, nextCursorPosition(text, pos)};
}

Range paragraphAt(const std::string& text, std::size_t pos) {
    pos = snapToCharacter(text, pos);
    // The search starts before pos, so a line break at pos ends this paragraph: in "ab\ncd",
    // offset 2 gives {0, 2} and 3 gives {3, 5}. At 0, pos - 1 would wrap around to a huge value.
    std::size_t start = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    start = start == std::string::npos ? 0 : start + 1;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    return {start, end};
}

}  // namespace rt::textbounds
