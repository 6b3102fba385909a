#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/display/TextField.h"

namespace frettle {

// Shortening texts to fit their fields, ending them in "...". The results are those of the plain
// loops (drop characters or words one pass at a time, measuring after each), but found by a search
// over the cut points that measures a few times instead of once per pass. Characters are whole
// UTF-8 sequences (a stray byte of broken UTF-8 counts as one); texts are never cut inside one.
class TextFitUtil {
public:
    TextFitUtil() = delete;

    static constexpr std::string_view ELLIPSIS = "...";
    static constexpr std::size_t UNKNOWN = std::string::npos;

    // One measurement: whether the text fits, and the byte index where the fitting part of it
    // ends (UNKNOWN when the measure cannot tell). The index only guides the search.
    struct Probe {
        bool fits = false;
        std::size_t fitEnd = UNKNOWN;
    };
    using Measure = std::function<Probe(const std::string&)>;

    // The first `maxChars` characters of `text`, then, while that does not fit and at most
    // `maxPasses` times: drop its last four characters and append "..." (each pass shortens the
    // text by one character before the ellipsis).
    static std::string cutCharacters(std::string_view text, std::size_t maxChars, int maxPasses,
                                     const Measure& measure);

    // The first `maxChars` characters of `text`, then, while that does not fit and at most
    // `maxPasses` times: remove the last space and everything after it, and append "...".
    static std::string cutWords(std::string_view text, std::size_t maxChars, int maxPasses,
                                const Measure& measure);

    // A one-line text in `format` no wider than `maxWidth` (pixels of the format's space):
    // cutCharacters on a single-line measure.
    static std::string fitOneLine(std::string_view text, const rt::TextFormat& format,
                                  double maxWidth, std::size_t maxChars, int maxPasses);

    // A text for `field` (its format, box, multi-line and wrapping) that needs no more lines than
    // the field shows. The first run of non-space characters is tried alone first: when even that
    // overflows it is cut character by character, otherwise the whole text is cut word by word.
    static std::string fitLines(std::string_view text, const rt::TextField& field,
                                std::size_t maxChars, int maxPasses);

    // The first `maxChars` characters of `text`.
    static std::string_view firstCharacters(std::string_view text, std::size_t maxChars);
};

}  // namespace frettle
