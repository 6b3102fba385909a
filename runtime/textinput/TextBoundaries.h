#pragma once

#include <cstddef>
#include <string>

namespace rt::textbounds {

// Positions in valid UTF-8 text, as byte offsets on character boundaries. Only the
// neighbourhood of the position is examined, so these cost the same in a long text.

// The next and previous places a caret may stand: between user-perceived characters, so that
// an accented letter made of two code points or an emoji sequence is stepped over as one.
std::size_t nextCursorPosition(const std::string& text, std::size_t pos);
std::size_t previousCursorPosition(const std::string& text, std::size_t pos);

// Word-wise movement: the end of the word at or after `pos`, the start of the word at or before.
std::size_t nextWordEnd(const std::string& text, std::size_t pos);
std::size_t previousWordStart(const std::string& text, std::size_t pos);

struct Range {
    std::size_t start = 0;
    std::size_t end = 0;
    bool operator==(const Range&) const = default;
};
// What a double click selects: the word under `pos` (or the run of spaces, or the one sign).
Range wordAt(const std::string& text, std::size_t pos);
// What a triple click selects: the paragraph around `pos`, without its line break.
Range paragraphAt(const std::string& text, std::size_t pos);

// Snaps a byte offset back onto the start of the character it falls in (and into the text).
std::size_t snapToCharacter(const std::string& text, std::size_t pos);

}  // namespace rt::textbounds
