/*
 * Parses a restrict pattern once into an ordered list of character ranges, then tests text against
 * it. The constructor splits the pattern into code points and records each range with the accept
 * or refuse state in force at that point. accepts() lets the last matching range decide, and
 * filter() applies it to each character of a string. Without a pattern both let everything through
 * and the rules are not consulted.
 */
#include "runtime/textinput/CharacterFilter.h"

#include <glib.h>

#include "runtime/util/Log.h"

namespace rt {

namespace {

std::vector<char32_t> codePoints(const std::string& s) {
    std::vector<char32_t> out;
    const char* p = s.c_str();
    const char* end = p + s.size();
    while (p < end) {
        gunichar c = g_utf8_get_char_validated(p, end - p);
        if (c == gunichar(-1) || c == gunichar(-2)) {
            ++p;  // a stray byte is skipped; the caller validated what matters
            continue;
        }
        out.push_back(c);
        p = g_utf8_next_char(p);
    }
    return out;
}

}  // namespace

CharacterFilter::CharacterFilter(std::optional<std::string> pattern)
    : _pattern(std::move(pattern)) {
    if (!_pattern) return;
    if (!g_utf8_validate(_pattern->data(), static_cast<gssize>(_pattern->size()), nullptr))
        log::debug("text input: restrict pattern is not valid UTF-8; bad bytes are skipped");
    std::vector<char32_t> cps = codePoints(*_pattern);
    std::size_t i = 0;
    // The loop below reads the leading caret again and flips accept to false, so "^0-9" gives one
    // refusing range over an accepting default.
    _acceptByDefault = !cps.empty() && cps[0] == U'^';
    bool accept = true;
    while (i < cps.size()) {
        char32_t c = cps[i];
        if (c == U'^') {
            accept = !accept;
            ++i;
            continue;
        }
        if (c == U'\\') {
            if (i + 1 >= cps.size()) {
                log::debug("text input: restrict pattern ends in a lone backslash");
                break;
            }
            // The escaped character is taken after the caret test, so an escaped caret is a
            // literal and does not switch the state.
            c = cps[++i];
        }
        ++i;
        char32_t high = c;
        // "a-z": a dash between two characters makes a range; a dash at either end is itself.
        if (i + 1 < cps.size() && cps[i] == U'-') {
            // For "a-z", i stands on the dash and h on the "z"; the rule becomes a to z and i
            // moves past both.
            std::size_t h = i + 1;
            char32_t end = cps[h];
            if (end == U'\\' && h + 1 < cps.size()) end = cps[++h];
            if (end >= c) {
                high = end;
            } else {
                log::debug("text input: restrict range {}-{} is backwards; ignored",
                           static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(end));
                // Skips the whole range, so "z-a" adds no rule for either of its ends.
                i = h + 1;
                continue;
            }
            i = h + 1;
        }
        _rules.push_back({c, high, accept});
    }
    // "^" alone refuses nothing; a pattern of only carets accepts everything it started with.
}

bool CharacterFilter::accepts(char32_t c) const {
    if (!_pattern) return true;
    // Later rules override earlier ones: with "a-z^e" the letter "e" matches the accepting range
    // first and the refusing one last, so it is refused, while "b" passes.
    bool result = _acceptByDefault;
    for (const Rule& r : _rules)
        if (c >= r.low && c <= r.high) result = r.accept;
    return result;
}

std::string CharacterFilter::filter(const std::string& utf8) const {
    if (!_pattern) return utf8;
    std::string out;
    out.reserve(utf8.size());
    // The text must be valid UTF-8, since the GLib calls in this loop decode without checking.
    const char* p = utf8.c_str();
    const char* end = p + utf8.size();
    while (p < end) {
        const char* next = g_utf8_next_char(p);
        if (accepts(g_utf8_get_char(p))) out.append(p, static_cast<std::size_t>(next - p));
        p = next;
    }
    return out;
}

}  // namespace rt
