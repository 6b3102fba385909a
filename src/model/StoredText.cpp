/*
 * Walks JSON text from backslash to backslash and rewrites the escapes of lone surrogates. The
 * output string is created at the first such escape, so text without one is scanned but not
 * copied.
 */
#include "src/model/StoredText.h"

namespace frettle::storedtext {

namespace {

// The code unit of a \uXXXX escape starting at `at`, or -1.
int escapedUnit(std::string_view s, std::size_t at) {
    if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        char c = s[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHigh(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLow(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::optional<std::string> withLoneSurrogatesReplaced(std::string_view json) {
    std::optional<std::string> out;
    std::size_t copied = 0;
    for (std::size_t i = json.find('\\'); i != std::string_view::npos; i = json.find('\\', i)) {
        int unit = escapedUnit(json, i);
        if (unit < 0) {
            i += 2;  // any other escape, "\\" included
            continue;
        }
        // A pair spans two six-character escapes. When a high one is followed by another high one,
        // the first is replaced and the second is judged on its own.
        if (isHigh(unit) && isLow(escapedUnit(json, i + 6))) {
            i += 12;
            continue;
        }
        if (isHigh(unit) || isLow(unit)) {
            if (!out) out.emplace();
            out->append(json.substr(copied, i - copied)).append("\\ufffd");
            copied = i + 6;
        }
        i += 6;
    }
    if (out) out->append(json.substr(copied));
    return out;
}

}  // namespace frettle::storedtext
