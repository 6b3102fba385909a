#include "src/toolkit/util/TextFitUtil.h"

#include <algorithm>
#include <vector>

#include "runtime/text/TextLayout.h"

namespace frettle {

namespace {

// Length of the UTF-8 sequence starting at `i`; 1 for a byte that starts no valid sequence.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    std::size_t n = 1;
    if ((lead & 0xE0) == 0xC0) {
        n = 2;
    } else if ((lead & 0xF0) == 0xE0) {
        n = 3;
    } else if ((lead & 0xF8) == 0xF0) {
        n = 4;
    }
    if (n == 1 || i + n > s.size()) return 1;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 1;
    // Overlong forms, surrogates and values past U+10FFFF are not characters either.
    unsigned char next = byte(i + 1);
    if (n == 2 && lead < 0xC2) return 1;
    if (n == 3 && ((lead == 0xE0 && next < 0xA0) || (lead == 0xED && next >= 0xA0))) return 1;
    if (n == 4 && ((lead == 0xF0 && next < 0x90) || lead > 0xF4 || (lead == 0xF4 && next >= 0x90)))
        return 1;
    return n;
}

// Byte offsets of the characters of `s`, with s.size() at the end.
std::vector<std::size_t> characterStarts(std::string_view s) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < s.size(); i += sequenceLength(s, i)) starts.push_back(i);
    starts.push_back(s.size());
    return starts;
}

// The loops' passes are candidates 1 … last, each shorter than the one before; candidate 0, the
// text itself, is known not to fit. Finds the first candidate that fits, or `last` when none
// does, starting at `guess` and galloping away from it before halving. This relies on a shorter
// candidate never needing more room than a longer one.
std::size_t firstFitting(std::size_t last, std::size_t guess,
                         const std::function<bool(std::size_t)>& fits) {
    std::size_t fail = 0;  // the longest candidate known not to fit
    std::size_t fit = 0;   // the shortest known to fit; 0 while none is known
    std::size_t k = std::clamp<std::size_t>(guess, 1, last);
    if (fits(k)) {
        fit = k;
        for (std::size_t step = 1; fit - fail > 1; step *= 2) {
            std::size_t probe = fit > fail + step ? fit - step : fail + 1;
            if (!fits(probe)) {
                fail = probe;
                break;
            }
            fit = probe;
        }
    } else {
        fail = k;
        for (std::size_t step = 1; fail < last; step *= 2) {
            std::size_t probe = std::min(last, fail + step);
            if (fits(probe)) {
                fit = probe;
                break;
            }
            fail = probe;
        }
        if (fit == 0) return last;
    }
    while (fit - fail > 1) {
        std::size_t mid = fail + (fit - fail) / 2;
        (fits(mid) ? fit : fail) = mid;
    }
    return fit;
}

std::string withEllipsis(std::string_view text, std::size_t bytes) {
    std::string s(text.substr(0, bytes));
    s += TextFitUtil::ELLIPSIS;
    return s;
}

// The character loop on `cut`, whose own measurement is `whole`.
std::string charactersFrom(std::string_view cut, const TextFitUtil::Probe& whole, int maxPasses,
                           const TextFitUtil::Measure& measure) {
    if (whole.fits || maxPasses <= 0) return std::string(cut);

    // Pass k keeps the first n − 3 − k characters (pass 1 drops four, every later pass drops the
    // previous ellipsis and one more); from n − 3 passes on only "..." is left.
    std::vector<std::size_t> starts = characterStarts(cut);
    std::size_t n = starts.size() - 1;
    auto kept = [&](std::size_t k) { return k + 3 >= n ? 0 : n - 3 - k; };
    auto candidate = [&](std::size_t k) { return withEllipsis(cut, starts[kept(k)]); };
    std::size_t last = std::min<std::size_t>(maxPasses, n > 4 ? n - 3 : 1);

    std::size_t guess = 1;
    if (whole.fitEnd != TextFitUtil::UNKNOWN) {
        // Characters that start before the end of what fits.
        std::size_t fitting =
            std::upper_bound(starts.begin(), starts.end(), whole.fitEnd) - starts.begin() - 1;
        guess = fitting + 3 >= n ? 1 : n - 3 - fitting;
    }
    return candidate(
        firstFitting(last, guess, [&](std::size_t k) { return measure(candidate(k)).fits; }));
}

// The word loop on `cut`, whose own measurement is `whole`.
std::string wordsFrom(std::string_view cut, const TextFitUtil::Probe& whole, int maxPasses,
                      const TextFitUtil::Measure& measure) {
    if (whole.fits || maxPasses <= 0) return std::string(cut);

    // Pass k cuts at the k-th space from the end; with no space left only "..." remains.
    std::vector<std::size_t> spaces;
    for (std::size_t i = cut.find(' '); i != std::string_view::npos; i = cut.find(' ', i + 1))
        spaces.push_back(i);
    std::size_t m = spaces.size();
    auto candidate = [&](std::size_t k) { return withEllipsis(cut, k <= m ? spaces[m - k] : 0); };
    std::size_t last = std::min<std::size_t>(maxPasses, m + 1);

    std::size_t guess = 1;
    if (whole.fitEnd != TextFitUtil::UNKNOWN) {
        // Aim at the last space at or before the end of what fits.
        std::size_t before =
            std::upper_bound(spaces.begin(), spaces.end(), whole.fitEnd) - spaces.begin();
        guess = m + 1 - before;
    }
    return candidate(
        firstFitting(last, guess, [&](std::size_t k) { return measure(candidate(k)).fits; }));
}

}  // namespace

std::string_view TextFitUtil::firstCharacters(std::string_view text, std::size_t maxChars) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < maxChars && i < text.size(); ++n) i += sequenceLength(text, i);
    return text.substr(0, i);
}

std::string TextFitUtil::cutCharacters(std::string_view text, std::size_t maxChars, int maxPasses,
                                       const Measure& measure) {
    std::string_view cut = firstCharacters(text, maxChars);
    return charactersFrom(cut, measure(std::string(cut)), maxPasses, measure);
}

std::string TextFitUtil::cutWords(std::string_view text, std::size_t maxChars, int maxPasses,
                                  const Measure& measure) {
    std::string_view cut = firstCharacters(text, maxChars);
    return wordsFrom(cut, measure(std::string(cut)), maxPasses, measure);
}

std::string TextFitUtil::fitOneLine(std::string_view text, const rt::TextFormat& format,
                                    double maxWidth, std::size_t maxChars, int maxPasses) {
    rt::TextLayout layout;
    rt::TextLayout ellipsis;
    ellipsis.update(std::string(ELLIPSIS), format, false, 0);
    // The guide leaves room for the ellipsis that every shortened text ends in.
    double guideWidth = std::max(0.0, maxWidth - ellipsis.width());
    return cutCharacters(text, maxChars, maxPasses, [&](const std::string& s) {
        layout.update(s, format, false, 0);
        return Probe{layout.width() <= maxWidth, layout.fittingIndex(guideWidth, 1e9)};
    });
}

std::string TextFitUtil::fitLines(std::string_view text, const rt::TextField& field,
                                  std::size_t maxChars, int maxPasses) {
    auto scratch = rt::TextField::create();
    scratch->setFormat(field.format());
    scratch->setBoxSize(field.boxWidth(), field.boxHeight());
    scratch->setMultiline(field.multiline());
    scratch->setWordWrap(field.wordWrap());

    rt::TextLayout ellipsis;
    ellipsis.update(std::string(ELLIPSIS), field.format(), false, 0);
    double guideWidth =
        std::max(0.0, field.boxWidth() - 2 * rt::TextField::GUTTER - ellipsis.width());
    double height = field.boxHeight() - 2 * rt::TextField::GUTTER;
    Measure measure = [&](const std::string& s) {
        scratch->setText(s);
        return Probe{!scratch->overflows(), scratch->layout().fittingIndex(guideWidth, height)};
    };

    // The whole text is measured first: when it fits, so does its first word.
    std::string_view cut = firstCharacters(text, maxChars);
    Probe whole = measure(std::string(cut));
    if (whole.fits) return std::string(cut);

    std::size_t begin = std::min(text.find_first_not_of(' '), text.size());
    std::size_t end = std::min(text.find(' ', begin), text.size());
    std::string_view firstWord = firstCharacters(text.substr(begin, end - begin), maxChars);
    Probe word = measure(std::string(firstWord));
    if (!word.fits) return charactersFrom(firstWord, word, maxPasses, measure);
    return wordsFrom(cut, whole, maxPasses, measure);
}

}  // namespace frettle
