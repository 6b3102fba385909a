#pragma once

// The text fits as plain loops, one measurement a pass, for checking the searched ones against:
// cut characters (drop four, append "...") or words (cut at the last space, append "..."), on
// valid UTF-8.

#include <glib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace frettle_test {

inline std::vector<std::string> utf8Characters(const std::string& s) {
    std::vector<std::string> out;
    for (const char* p = s.c_str(); *p; p = g_utf8_next_char(p))
        out.emplace_back(p, g_utf8_next_char(p) - p);
    return out;
}

inline std::string firstUtf8Characters(const std::vector<std::string>& chars, std::size_t count) {
    std::string s;
    for (std::size_t i = 0; i < count && i < chars.size(); ++i) s += chars[i];
    return s;
}

template <class Fits>
std::string loopCharacters(const std::string& text, std::size_t maxChars, int maxPasses,
                           Fits fits) {
    std::string s = firstUtf8Characters(utf8Characters(text), maxChars);
    for (int pass = 0; pass < maxPasses && !fits(s); ++pass) {
        auto chars = utf8Characters(s);
        s = firstUtf8Characters(chars, chars.size() >= 4 ? chars.size() - 4 : 0) + "...";
    }
    return s;
}

template <class Fits>
std::string loopWords(const std::string& text, std::size_t maxChars, int maxPasses, Fits fits) {
    std::string s = firstUtf8Characters(utf8Characters(text), maxChars);
    for (int pass = 0; pass < maxPasses && !fits(s); ++pass) {
        std::size_t space = s.rfind(' ');
        s = s.substr(0, space == std::string::npos ? 0 : space) + "...";
    }
    return s;
}

// The page fit: the first word alone first; cut by characters when even it overflows, else the
// whole text by words.
template <class Fits>
std::string loopLines(const std::string& text, std::size_t maxChars, int maxPasses, Fits fits) {
    std::size_t begin = std::min(text.find_first_not_of(' '), text.size());
    std::string firstWord = text.substr(begin, text.find(' ', begin) - begin);
    std::string s = firstUtf8Characters(utf8Characters(firstWord), maxChars);
    if (!fits(s)) return loopCharacters(s, maxChars, maxPasses, fits);
    return loopWords(text, maxChars, maxPasses, fits);
}

}  // namespace frettle_test
