/*
 * Strips white space from both ends of a UTF-8 text and judges from what remains whether it is
 * worth keeping. isValid relies on trimmed, which peels one space character at a time off the
 * front, then the back; its two helpers answer in bytes, so a multi-byte space goes whole.
 */
#include "src/view/addworry/WorryTextRules.h"

#include <array>
#include <cstddef>

namespace frettle::WorryTextRules {

namespace {

// UTF-8 forms of the non-ASCII white space.
constexpr std::array<std::string_view, 19> UNICODE_SPACES = {
    "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
    "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A", "\u2028",
    "\u2029", "\u202F", "\u205F", "\u3000", "\uFEFF",
};

bool asciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length of the white space that starts `text`, 0 when there is none.
std::size_t spaceAtStart(std::string_view text) {
    if (text.empty()) return 0;
    if (asciiSpace(text.front())) return 1;
    for (auto space : UNICODE_SPACES)
        if (text.substr(0, space.size()) == space) return space.size();
    return 0;
}

std::size_t spaceAtEnd(std::string_view text) {
    if (text.empty()) return 0;
    if (asciiSpace(text.back())) return 1;
    // Whole sequences are compared, since a last byte alone proves nothing: A0 ends the no-break
    // space (C2 A0) but also the letter à (C3 A0).
    for (auto space : UNICODE_SPACES)
        if (text.size() >= space.size() && text.substr(text.size() - space.size()) == space)
            return space.size();
    return 0;
}

}  // namespace

std::string trimmed(std::string_view text) {
    while (std::size_t n = spaceAtStart(text)) text.remove_prefix(n);
    while (std::size_t n = spaceAtEnd(text)) text.remove_suffix(n);
    return std::string(text);
}

// Only `text` is trimmed here, so `prompt` has to come without outer white space to be recognised.
bool isValid(std::string_view text, std::string_view prompt) {
    std::string t = trimmed(text);
    return !t.empty() && t != prompt;
}

}  // namespace frettle::WorryTextRules
